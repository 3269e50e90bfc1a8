// Kills or fails the one save of a registry write at every write, fsync and
// rename it makes (with strace's fault injection) and checks that the hive
// then holds exactly the old or the new content.

#include <dirent.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/exception.h"
#include "platform/posix/hive_file.h"
#include "platform/posix/posix_registry.h"
#include "platform/testing/strace_run.h"
#include "platform/testing/temp_folder.h"

namespace platform {
namespace posix {
namespace {

const char kKey[] = "Software\\Target";

// A hive of some 200 KB, so that a save takes several writes.
std::string OldHive() {
  std::string text = "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n"
                     "#arch=win32\n";
  for (int i = 0; i < 3000; ++i) {
    text += "\n[Software\\\\Filler\\\\Key" + std::to_string(10000 + i) +
            "] 1695771125\n#time=1d9f0a1b2c3d4e5\n\"Value\"=\"some text to fill the file\"\n";
  }
  return text + "\n[Software\\\\Target] 1695771125\n#time=1d9f0a1b2c3d4e5\n\"V\"=\"old\"\n";
}

// The new content, its key's time lines made equal to the old ones.
std::string Normalised(const std::string& text) {
  static const std::regex stamp("\\[Software\\\\\\\\Target\\] \\d+\\n#time=[0-9a-f]+\\n");
  return std::regex_replace(text, stamp, "[Software\\\\Target] 1695771125\n#time=1d9f0a1b2c3d4e5\n");
}

std::string NewHive() {
  std::string text = OldHive();
  return text.replace(text.rfind("\"old\""), 5, "\"new\"");
}

// Run by the test below in a child process: the one save under test.
TEST(HiveSaveFaults, DISABLED_SaveOnce) {
  const char* folder = getenv("HIVE_FAULT_PREFIX");
  ASSERT_NE(folder, nullptr);
  PosixRegistry reg(folder);
  auto key = reg.OpenKey(RootKey::kLocalMachine, kKey, RegAccess::kAll);
  ASSERT_TRUE(key);
  try {
    key->SetStringValue("V", "new");
  } catch (const Exception&) {
    // The failure itself is expected; the files are what the parent checks.
  }
}

std::vector<std::string> Leftovers(const std::string& folder) {
  std::vector<std::string> out;
  DIR* dir = opendir(folder.c_str());
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name != "." && name != ".." && name != "system.reg" && name != ".registry.lock")
      out.push_back(name);
  }
  closedir(dir);
  return out;
}

class SaveRun {
 public:
  SaveRun() : folder_(temp_.path() + "/prefix") {
    mkdir(folder_.c_str(), 0755);
    std::ofstream(folder_ + "/system.reg", std::ios::binary) << OldHive();
  }
  // Runs the save under strace with `options`; returns the log.
  std::string Strace(const std::string& options) {
    return testing::StraceOwnTest("HiveSaveFaults.DISABLED_SaveOnce", "HIVE_FAULT_PREFIX", folder_,
                                  options, temp_.path() + "/strace.log");
  }
  std::string Hive() { return ReadHostFile(folder_ + "/system.reg"); }
  const std::string& folder() { return folder_; }

 private:
  testing::TempFolder temp_;
  std::string folder_;
};

TEST(HiveSaveFaults, HiveIsOldOrNewAfterAnyFault) {
  if (!testing::HaveStrace()) GTEST_SKIP() << "strace is not installed";
  std::vector<testing::Fault> faults;
  {
    SaveRun clean;
    const std::string log = clean.Strace("-e trace=write,fsync,rename");
    ASSERT_EQ(Normalised(clean.Hive()), NewHive()) << "the save itself does not work";
    faults = testing::EveryFault(log);
  }
  ASSERT_GE(testing::CallsCovered(faults, "write"), 4) << "a save of this size takes several writes";
  ASSERT_GE(testing::CallsCovered(faults, "fsync"), 2);
  ASSERT_GE(testing::CallsCovered(faults, "rename"), 1);

  int olds = 0, news = 0;
  for (const testing::Fault& fault : faults) {
    SCOPED_TRACE(fault.Describe());
    SaveRun run;
    run.Strace(fault.Option());
    std::string hive = run.Hive();
    olds += hive == OldHive();
    news += Normalised(hive) == NewHive();
    EXPECT_TRUE(hive == OldHive() || Normalised(hive) == NewHive());
    if (!fault.Kills()) {
      EXPECT_EQ(Leftovers(run.folder()), std::vector<std::string>());
    }
  }
  // The faults did land: some saves were stopped, the last fsync comes after
  // the rename.
  EXPECT_GT(olds, 0);
  EXPECT_GT(news, 0);
}

}  // namespace
}  // namespace posix
}  // namespace platform
