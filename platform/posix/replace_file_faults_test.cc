// Kills or fails one ReplaceFile of a help file that is a link at every
// write, fsync and rename it makes (with strace's fault injection) and
// checks that the file then holds exactly the old or the new content, is
// still a link to a file of its mode, and that nothing of ours is left in
// the user's way.

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>

#include "platform/exception.h"
#include "platform/posix/hive_file.h"
#include "platform/posix/posix_file_system.h"
#include "platform/testing/strace_run.h"
#include "platform/testing/temp_prefix.h"

namespace platform {
namespace posix {
namespace {

const char kPath[] = "C:\\Help\\Delphi5.ohp";

// Some 200 KB, so that a replace takes several writes.
std::string Text(const std::string& word) {
  std::ostringstream text;
  for (int i = 0; i < 5000; ++i) text << word << " line " << 10000 + i << " of the help project\r\n";
  return text.str();
}

// Run by the test below in a child process: the one replace under test.
TEST(ReplaceFileFaults, DISABLED_ReplaceOnce) {
  const char* folder = getenv("REPLACE_FAULT_PREFIX");
  ASSERT_NE(folder, nullptr);
  Prefix prefix(folder, Prefix::CurrentUser());
  PosixFileSystem files(prefix);
  try {
    files.ReplaceFile(kPath, Text("new"));
  } catch (const Exception&) {
    // The failure itself is expected; the files are what the parent checks.
  }
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> out;
  DIR* dir = opendir(folder.c_str());
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") out.push_back(name);
  }
  closedir(dir);
  std::sort(out.begin(), out.end());
  return out;
}

// A prefix whose help file is a link to a 0640 file kept outside drive_c.
class ReplaceRun {
 public:
  ReplaceRun() : shared_(prefix_.folder() + "/shared") {
    mkdir(shared_.c_str(), 0755);
    mkdir((prefix_.folder() + "/drive_c/Help").c_str(), 0755);
    const std::string file = shared_ + "/Delphi5.ohp";
    {
      std::unique_ptr<File> f = prefix_.files().CreateFile("C:\\old.txt");
      const std::string old = Text("old");
      f->Write(old.data(), old.size());
    }
    rename(prefix_.HostPath("C:\\old.txt").c_str(), file.c_str());
    chmod(file.c_str(), 0640);
    symlink("../../shared/Delphi5.ohp", (prefix_.folder() + "/drive_c/Help/Delphi5.ohp").c_str());
  }
  // Runs the replace under strace with `options`; returns the log.
  std::string Strace(const std::string& options) {
    const std::string log = prefix_.folder() + "/strace.log";
    const std::string text = testing::StraceOwnTest("ReplaceFileFaults.DISABLED_ReplaceOnce",
                                                    "REPLACE_FAULT_PREFIX", prefix_.folder(),
                                                    options, log);
    unlink(log.c_str());
    return text;
  }
  std::string Content() { return ReadHostFile(shared_ + "/Delphi5.ohp"); }
  bool StillALinkToA0640File() {
    struct stat link, file;
    return lstat(prefix_.HostPath(kPath).c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
           stat((shared_ + "/Delphi5.ohp").c_str(), &file) == 0 && (file.st_mode & 07777) == 0640;
  }
  std::vector<std::string> Shared() { return Names(shared_); }
  FileSystem& files() { return prefix_.files(); }

 private:
  testing::TempPrefix prefix_;
  std::string shared_;
};

TEST(ReplaceFileFaults, FileIsOldOrNewAfterAnyFault) {
  if (!testing::HaveStrace()) GTEST_SKIP() << "strace is not installed";
  std::vector<testing::Fault> faults;
  {
    ReplaceRun clean;
    const std::string log = clean.Strace("-e trace=write,fsync,rename,openat");
    ASSERT_EQ(clean.Content(), Text("new")) << "the replace itself does not work";
    faults = testing::EveryFault(log);
    // Every file made beside the help file is made exclusively: no name that
    // someone planted there is ever opened.
    std::regex creating("openat\\([^\\n]*/shared/[^\\n]*O_CREAT[^\\n]*");
    int made = 0;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), creating);
         it != std::sregex_iterator(); ++it, ++made) {
      EXPECT_NE(it->str().find("O_EXCL"), std::string::npos) << it->str();
    }
    EXPECT_EQ(made, 1);
  }
  ASSERT_GE(testing::CallsCovered(faults, "write"), 4) << "a replace of this size takes several writes";
  ASSERT_GE(testing::CallsCovered(faults, "fsync"), 2);
  ASSERT_GE(testing::CallsCovered(faults, "rename"), 1);

  const std::vector<std::string> alone = {"Delphi5.ohp"};
  int olds = 0, news = 0;
  for (const testing::Fault& fault : faults) {
    SCOPED_TRACE(fault.Describe());
    ReplaceRun run;
    run.Strace(fault.Option());
    const std::string content = run.Content();
    olds += content == Text("old");
    news += content == Text("new");
    EXPECT_TRUE(content == Text("old") || content == Text("new"));
    EXPECT_TRUE(run.StillALinkToA0640File());
    std::vector<std::string> names = run.Shared();
    if (!fault.Kills()) {
      EXPECT_EQ(names, alone);
    } else if (names != alone) {
      // A kill between making the new file and the rename leaves it under
      // its own unique name, which the next replace never needs.
      ASSERT_EQ(names.size(), 2u);
      EXPECT_TRUE(std::regex_match(names[1], std::regex("Delphi5\\.ohp\\.[A-Za-z0-9]{6}")))
          << names[1];
    }
    run.files().ReplaceFile(kPath, "after");
    EXPECT_EQ(run.Content(), "after");
    EXPECT_TRUE(run.StillALinkToA0640File());
  }
  // The faults did land: some replaces were stopped, the last fsync comes
  // after the rename.
  EXPECT_GT(olds, 0);
  EXPECT_GT(news, 0);
}

}  // namespace
}  // namespace posix
}  // namespace platform
