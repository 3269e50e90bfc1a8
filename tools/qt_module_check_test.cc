/*
 * Runs QtModuleProblem on real shared objects and on altered or shortened copies of them held in
 * memory. The running test binary plays the setup program, so the expected class and machine are
 * those the tests were built for. One test compares whole messages; the other asks that each
 * shortened copy be refused and, from 64 bytes on, be called cut short.
 */
#include "tools/qt_module_check.h"

#include <gtest/gtest.h>

#include <string>

#include "frontend/qt_module/module_abi.h"
#include "tests/test_support.h"

namespace tools {
namespace {

using tests::ReadFile;

// Passes just the first 64 bytes of the program, the size of a 64-bit ELF header, so the answer
// has to come from that header alone. They are read once and kept for later calls.
std::string Problem(const std::string& module) {
  static const std::string program = ReadFile("/proc/self/exe").substr(0, 64);
  return QtModuleProblem(module, program, SETUP_QT_MODULE_ENTRY);
}

// A byte of `bytes` changed.
std::string With(std::string bytes, size_t at, char value) {
  bytes[at] = value;
  return bytes;
}

TEST(QtModuleCheck, TakesAModuleAndRefusesEverythingElseSayingWhy) {
  const std::string module = ReadFile(QT_CHECK_MODULE);
  // The cases index bytes 4, 16 and 18, and With checks no bounds.
  ASSERT_GT(module.size(), 64u);
  const bool is64 = sizeof(void*) == 8;
  const struct {
    const char* what;
    std::string bytes;
    std::string problem;
  } cases[] = {
      {"the module", module, ""},
      {"another shared object", ReadFile(QT_CHECK_OTHER_OBJECT),
       "it does not export the module's entry function setup_qt_module"},
      {"a program", ReadFile("/proc/self/exe"),
       "it does not export the module's entry function setup_qt_module"},
      {"garbage", "MZ this is no module at all, just some bytes", "it is no ELF file"},
      {"nothing", "", "it is no ELF file"},
      {"the other class", With(module, 4, is64 ? 1 : 2),
       is64 ? "it is a 32-bit object; the setup program is 64-bit"
            : "it is a 64-bit object; the setup program is 32-bit"},
      {"another machine", With(module, 18, static_cast<char>(module[18] + 1)),
       "it is built for another machine (ELF machine " +
           std::to_string(static_cast<unsigned char>(module[18]) + 1) +
           ", the setup program's is " + std::to_string(static_cast<unsigned char>(module[18])) +
           ")"},
      {"a relocatable object", With(module, 16, 1), "it is no shared object"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Problem(c.bytes), c.problem) << c.what;
  }
}

// A copy cut anywhere is refused, never taken: at every length in the
// headers, then at lengths spread over the rest, the last byte included.
TEST(QtModuleCheck, RefusesTheModuleCutAtAnyLength) {
  const std::string module = ReadFile(QT_CHECK_MODULE);
  // Past 4096 the step grows with the module: 1,000,000 bytes give 1 + 1003 = 1004.
  for (size_t length = 0; length < module.size();
       length += length < 4096 ? 1 : 1 + module.size() / 997) {
    const std::string problem = Problem(module.substr(0, length));
    ASSERT_NE(problem, "") << "cut at " << length;
    if (length >= 64) {
      EXPECT_EQ(problem.rfind("it is cut short: ", 0), 0u) << length << ": " << problem;
    }
  }
  // The strides can step over this length, so it is tried by itself.
  EXPECT_NE(Problem(module.substr(0, module.size() - 1)), "");
}

}  // namespace
}  // namespace tools
