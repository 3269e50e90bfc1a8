/*
 * Reruns the test program under strace so that chosen system calls fail or kill it. EveryFault
 * counts the calls in a clean run's log and lists the faults to try. Each fault's Option text fits
 * the options of StraceOwnTest, which returns the new run's log.
 */
#include "platform/testing/strace_run.h"
#include "platform/testing/temp_folder.h"

#include <stdlib.h>
#include <unistd.h>

#include <iterator>
#include <regex>
#include <utility>

namespace platform {
namespace testing {

bool HaveStrace() { return system("strace -V >/dev/null 2>&1") == 0; }

std::string StraceOwnTest(const std::string& test, const std::string& variable,
                          const std::string& value, const std::string& options,
                          const std::string& log) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  // readlink adds no terminating zero, hence the byte kept free above; a failed call leaves an
  // empty path.
  self[n < 0 ? 0 : n] = 0;
  const std::string command = variable + "='" + value + "' strace -f -qq -o '" + log + "' " +
                              options + " '" + self +
                              "' --gtest_also_run_disabled_tests --gtest_filter=" + test +
                              " >/dev/null 2>&1";
  const int status = system(command.c_str());
  (void)status;  // the run may well be killed: its files are what counts
  return ReadHostFile(log);
}

std::string Fault::Option() const {
  return "-e inject=" + call + ":" + action + ":when=" + std::to_string(when);
}

std::string Fault::Describe() const {
  return call + " " + action + " at call " + std::to_string(when);
}

std::vector<Fault> EveryFault(const std::string& clean_log) {
  const std::pair<std::string, std::string> kinds[] = {
      {"write", "error=ENOSPC"}, {"write", "signal=KILL"}, {"fsync", "error=EIO"},
      {"fsync", "signal=KILL"},  {"rename", "error=EIO"},  {"rename", "signal=KILL"},
  };
  std::vector<Fault> faults;
  for (const auto& kind : kinds) {
    // With -f and -o, strace starts each line with a process id. A "<... write resumed>" line does
    // not match, so a call split over two lines counts once.
    const std::regex line("(^|\\n)\\d+ +" + kind.first + "\\(");
    const auto calls =
        std::distance(std::sregex_iterator(clean_log.begin(), clean_log.end(), line),
                      std::sregex_iterator());
    for (int n = 1; n <= calls; ++n) faults.push_back({kind.first, kind.second, n});
  }
  return faults;
}

int CallsCovered(const std::vector<Fault>& faults, const std::string& call) {
  int covered = 0;
  for (const Fault& fault : faults) covered += fault.call == call;
  // Three writes give six faults, an error and a kill for each, so 6 / 2 = 3.
  return covered / 2;
}

}  // namespace testing
}  // namespace platform
