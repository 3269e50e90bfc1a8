// The zlb command as a publisher runs it: help and version, and failures
// that start with the program's name and name the file they are about.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/temp_folder.h"
#include "tests/test_support.h"

namespace {

// Puts the path of the built program in front, so each test lists only what a user would type
// after the command's name.
tests::RunResult Zlb(std::vector<std::string> args) {
  args.insert(args.begin(), tests::BuildDir() + "/bin/zlb");
  return tests::Run(args, "", {});
}

TEST(ZlbCommand, HelpAndVersion) {
  tests::RunResult help = Zlb({"--help"});
  EXPECT_EQ(0, help.exit_code);
  EXPECT_NE(std::string::npos, help.out.find("usage: zlb create")) << help.out;
  EXPECT_NE(std::string::npos, help.out.find("Exit codes: 0 done")) << help.out;
  EXPECT_EQ("", help.err);
  EXPECT_EQ(0, Zlb({"-h"}).exit_code);

  tests::RunResult version = Zlb({"--version"});
  EXPECT_EQ(0, version.exit_code);
  EXPECT_EQ("zlb 1.0\n", version.out);

  tests::RunResult wrong = Zlb({"frob"});
  EXPECT_EQ(2, wrong.exit_code);
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // the error text begins with this. The rest of the usage text may change without breaking the
  // test.
  EXPECT_EQ(0u, wrong.err.rfind("zlb: unknown command frob\nusage: zlb", 0)) << wrong.err;
}

TEST(ZlbCommand, FailuresNameTheProgramAndTheFile) {
  platform::testing::TempFolder temp;
  const std::string dir = temp.path();
  tests::WriteFile(dir + "/in/a.txt", "a");
  // A file of 32 zero bytes is there to be opened but is no archive, which keeps the corrupted
  // case apart from the not-found case.
  tests::WriteFile(dir + "/short.zlb", std::string(32, '\0'));
  // With a plain file at blocker, no folder blocker/sub can be made below it.
  tests::WriteFile(dir + "/blocker", "a file where a folder should be");
  // An ASSERT, because the extract case below needs a readable archive to get as far as its
  // destination.
  ASSERT_EQ(0, Zlb({"create", dir + "/good.zlb", dir + "/in"}).exit_code);
  struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"test", dir + "/nosuch.zlb"}, dir + "/nosuch.zlb: Archive file not found"},
      {{"list", dir + "/nosuch.zlb"}, dir + "/nosuch.zlb: Archive file not found"},
      {{"list", dir + "/short.zlb"}, dir + "/short.zlb: The archive file appears to be corrupted"},
      {{"extract", dir + "/short.zlb", dir + "/out"},
       dir + "/short.zlb: The archive file appears to be corrupted"},
      {{"extract", dir + "/good.zlb", dir + "/blocker/sub"},
       dir + "/blocker/sub: Unable to create destination path"},
      {{"create", dir + "/new.zlb", dir + "/nosuch"}, dir + "/nosuch: Folder not found"},
  };
  for (const auto& c : cases) {
    tests::RunResult r = Zlb(c.args);
    EXPECT_EQ(1, r.exit_code) << c.err;
    // Compares the whole of standard error, so an extra line fails as well as a wrong one.
    EXPECT_EQ("zlb: " + c.err + "\n", r.err);
  }
  // The create that failed for want of its source folder must leave no archive behind.
  EXPECT_FALSE(tests::Exists(dir + "/new.zlb"));
}

}  // namespace
