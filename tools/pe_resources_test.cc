// The PE resource writer, held to a reader of the tests' own (written from
// the format, sharing nothing with the writer) and to binutils' objdump; the
// stubs are laid out byte by byte.

#include "tools/pe_resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/exception.h"
#include "platform/testing/temp_folder.h"
#include "tests/test_support.h"
#include "tools/testing/pe_reader.h"

namespace {

using platform::testing::TempFolder;
using tests::ReadFile;
using tests::WriteFile;

// The stubs and the reader.
using namespace tools::testing;  // NOLINT

// Gives each test a temporary folder of its own with four payload files; the test itself writes
// the stub.
class PeResources : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(parts_ + "/setup.inf", "[General]\r\nTitle=T\r\n");
    WriteFile(parts_ + "/License.txt", "Terms \xA3");  // odd length
    // At 70003 bytes this is longer than the writer's 64 KiB chunk, so it is copied in two pieces,
    // and the distinct tail shows that the second one arrived.
    WriteFile(parts_ + "/APP.zlb", std::string(70000, '\x5A') + "end");
    WriteFile(parts_ + "/empty", "");
  }
  // The order is deliberately not the sorted one. AP begins APP, so the shorter name has to come
  // first in the tree, and as AP is empty both get the same data offset. AP comes after APP here,
  // so the writer's ordering by size at equal offsets is put to use.
  std::vector<platform::posix::ResourceInput> Inputs() const {
    return {{"SETUP", "GLOBAL", parts_ + "/setup.inf"},
            {"LICENSE", "GLOBAL", parts_ + "/License.txt"},
            {"APP", "GLOBAL", parts_ + "/APP.zlb"},
            {"AP", "GLOBAL", parts_ + "/empty"}};
  }

  // Must stay the first member: the paths below are built from it, and members are initialised in
  // the order of their declaration.
  TempFolder temp_;
  const std::string parts_ = temp_.path() + "/parts";
  const std::string stub_ = temp_.path() + "/stub.exe";
  const std::string output_ = temp_.path() + "/setup.exe";
};

TEST_F(PeResources, TheLoaderFindsEveryResourceWithItsBytes) {
  for (bool plus : {false, true}) {
    // Zero stands for a stub without a checksum. The other value need not be the stub's right sum,
    // as the writer only looks at whether it is zero.
    for (uint32_t checksum : {0u, 0x1234u}) {
      SCOPED_TRACE(std::string(plus ? "PE32+" : "PE32") + (checksum ? " with a checksum" : ""));
      StubShape shape;
      shape.pe32_plus = plus;
      shape.checksum = checksum;
      const std::string stub = MakeStub(shape);
      WriteFile(stub_, stub);
      tools::AttachPeResources(stub_, Inputs(), output_);
      const std::string out = ReadFile(output_);

      const Program before = ReadProgram(stub), after = ReadProgram(out);
      // The stub brings two sections, so index 2 is the one added.
      ASSERT_EQ(after.sections.size(), 3u);
      const Section& rsrc = after.sections[2];
      EXPECT_EQ(rsrc.name, ".rsrc");
      EXPECT_EQ(after.resource_rva, rsrc.rva);
      EXPECT_EQ(after.resource_size, rsrc.virtual_size);
      // The headers count the section's size in the file, padding included, not its virtual size.
      EXPECT_EQ(after.initialised, before.initialised + rsrc.raw_size);
      // The sum is computed afresh from the finished file; a stub without a checksum must not gain
      // one.
      EXPECT_EQ(after.checksum, checksum ? Checksum(out, after.checksum_field) : 0u);
      EXPECT_EQ(after.languages, std::vector<uint32_t>(4, 0x409));
      const std::map<std::string, std::string> expected = {
          {"SETUP", ReadFile(parts_ + "/setup.inf")},
          {"LICENSE", ReadFile(parts_ + "/License.txt")},
          {"APP", ReadFile(parts_ + "/APP.zlb")},
          {"AP", ""}};
      // Comparing the whole map also catches extra types or names, not just missing ones.
      EXPECT_EQ(after.resources, (std::map<std::string, std::map<std::string, std::string>>{
                                     {"GLOBAL", expected}}));
      // The stub's own sections keep their bytes where they were.
      EXPECT_EQ(out.substr(0x200), stub.substr(0x200) + out.substr(stub.size()));
      // The bytes from 0x40 to 0x200 are left out of both comparisons, since the headers changed
      // by the writer lie there.
      EXPECT_EQ(out.substr(0, 0x40), stub.substr(0, 0x40));

      // The same stub and payload give the same bytes; the output serves as
      // the stub of the next run, its payload replaced, not added to.
      tools::AttachPeResources(stub_, Inputs(), temp_.path() + "/again.exe");
      EXPECT_EQ(ReadFile(temp_.path() + "/again.exe"), out);
      // Stub and output are the same file here, which works because the stub is read whole before
      // the output is written.
      tools::AttachPeResources(output_, Inputs(), output_);
      EXPECT_EQ(ReadFile(output_), out);
      // The one resource left still has the type GLOBAL, so the old section is recognised and
      // replaced. Measuring the initialised size against `before` shows that the old section's
      // share was taken off as well.
      tools::AttachPeResources(output_, {Inputs()[0]}, output_);
      Program smaller = ReadProgram(ReadFile(output_));
      EXPECT_EQ(smaller.sections.size(), 3u);
      EXPECT_EQ(smaller.resources["GLOBAL"].size(), 1u);
      EXPECT_EQ(smaller.initialised, before.initialised + smaller.sections[2].raw_size);
    }
  }
}

TEST_F(PeResources, ObjdumpReadsTheResourceSection) {
  WriteFile(stub_, MakeStub());
  tools::AttachPeResources(stub_, Inputs(), output_);
  const tests::RunResult r = tests::Run({"/usr/bin/objdump", "-p", output_}, "", {});
  // Exit code 127 is the usual sign of a command that was not found, so a machine without the tool
  // skips the test instead of failing it.
  if (r.exit_code == 127) GTEST_SKIP() << "no objdump";
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("Resource Directory [.rsrc]"), std::string::npos) << r.out;
  // The colon and comma around each name keep AP from being found inside APP.
  for (const char* name : {": GLOBAL,", ": SETUP,", ": LICENSE,", ": APP,", ": AP,"})
    EXPECT_NE(r.out.find(name), std::string::npos) << name << "\n" << r.out;
  EXPECT_NE(r.out.find("Size: 0x011173"), std::string::npos) << r.out;  // APP: 70003 bytes
  // Complaints about a malformed file would show up here even with an exit code of 0.
  EXPECT_EQ(r.err, "");
}

TEST_F(PeResources, RefusesAStubThatCouldNotCarryThePayload) {
  // Each case starts from a fresh good stub and makes one change, so the refusal can be put down
  // to that change.
  auto shaped = [](auto change) {
    std::string b = MakeStub();
    change(b);
    return b;
  };
  // Section headers take 40 bytes: table + 40 + 20 is the second section's file offset, and table
  // + 80 is where a third header would go. Data directory entries take 8 bytes, so + 16 below is
  // the address in entry 2 (resources) and + 36 the size in entry 4 (security).
  const size_t table = SectionTableAt(false);
  const struct {
    const char* what;
    std::string stub;
    const char* message;
  } cases[] = {
      {"a text file", "root:x:0:0:root:/root:/bin/bash\n", "not a Windows program"},
      {"a Linux program", std::string("\x7F" "ELF\x01\x01\x01", 7) + std::string(200, '\0'),
       "not a Windows program"},
      {"cut short", MakeStub().substr(0, 0x300), "headers are damaged"},
      {"another processor", shaped([](std::string& b) { Set16(b, kCoff, 0x1C4); }),
       "not a 32-bit or 64-bit x86 Windows program"},
      {"a library", shaped([](std::string& b) { Set16(b, kCoff + 18, 0x2102); }), "library"},
      {"a console program", shaped([](std::string& b) { Set16(b, kOptional + 68, 3); }),
       "not a Windows GUI program"},
      {"no resource lookup", MakeStub(StubShape{false, 0, "FindResourceW"}), "not a setup stub"},
      {"data appended", MakeStub() + "more", "data after its last section"},
      {"a symbol table", shaped([](std::string& b) { Set32(b, kCoff + 8, 0x600); }), "symbol table"},
      {"signed", shaped([](std::string& b) { Set32(b, DirectoriesAt(false) + 36, 8); }), "signed"},
      {"overlapping sections", shaped([&](std::string& b) { Set32(b, table + 40 + 20, 0x200); }),
       "overlap"},
      {"headers without room", shaped([&](std::string& b) { b[table + 80] = 'x'; }),
       "no room for one more section"},
      {"resources of its own", shaped([](std::string& b) { Set32(b, DirectoriesAt(false) + 16, 0x2000); }),
       "carries resources of its own"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(stub_, c.stub);
    try {
      tools::AttachPeResources(stub_, Inputs(), output_);
      ADD_FAILURE() << "accepted";
    } catch (const platform::Exception& e) {
      // rfind from position 0 can match only at the start, so the message has to begin with the
      // stub's path.
      EXPECT_EQ(e.Message().rfind(stub_ + ": ", 0), 0u) << e.Message();
      EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
    }
    EXPECT_FALSE(tests::Exists(output_));
  }
  // The listing is compared after all the cases, so a partial or temporary output left by one of
  // them would show up here.
  EXPECT_EQ(tests::FilesBelow(temp_.path()),
            (std::vector<std::string>{"parts/APP.zlb", "parts/License.txt", "parts/empty",
                                      "parts/setup.inf", "stub.exe"}));
}

}  // namespace
