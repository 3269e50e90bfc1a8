#include "platform/posix/staged_file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/exception.h"
#include "platform/folders.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/prefix.h"
#include "platform/testing/temp_folder.h"

namespace platform {
namespace posix {
namespace {

const char kWork[] = "C:\\users\\jo\\Temp\\_TavraSetup.dir";

bool HostThere(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::string ReadAll(FileSystem& files, const std::string& path) {
  std::unique_ptr<File> in = files.OpenFile(path, ShareMode::kDenyWrite);
  std::string bytes(static_cast<size_t>(in->Size()), '\0');
  in->Read(&bytes[0], bytes.size());
  return bytes;
}

std::vector<std::string> Listed(FileSystem& files, const std::string& pattern) {
  std::vector<std::string> names;
  FindData found;
  if (auto listing = files.FindFirst(pattern, kAttrAnyFile, &found)) {
    do {
      names.push_back(found.name);
    } while (listing->Next(&found));
  }
  return names;
}

class StagedFileSystemTest : public ::testing::Test {
 protected:
  testing::TempFolder temp_;
  Prefix prefix_{temp_.path() + "/prefix", "jo"};
  PosixFileSystem disk_{prefix_};
  StagedFileSystem files_{disk_};
};

// A run's work folder, written, read, listed and removed before anything is
// agreed to, never reaches the disk: the prefix is not even made.
TEST_F(StagedFileSystemTest, WhatIsNotCommittedNeverReachesTheDisk) {
  ASSERT_TRUE(ForceDirectories(files_, std::string(kWork) + "\\"));
  EXPECT_TRUE(files_.FolderExists(kWork));
  EXPECT_TRUE(files_.IsPrivateFolder(kWork));
  files_.CreateFile(std::string(kWork) + "\\setup.inf")->Write("[General]", 9);
  files_.CreateFile(std::string(kWork) + "\\License.txt")->Write("text", 4);
  EXPECT_EQ(ReadAll(files_, std::string(kWork) + "\\SETUP.INF"), "[General]");
  EXPECT_EQ(Listed(files_, std::string(kWork) + "\\*.*"),
            (std::vector<std::string>{"License.txt", "setup.inf"}));
  EXPECT_FALSE(files_.RemoveFolder(kWork)) << "not empty";
  for (const char* name : {"\\setup.inf", "\\License.txt"}) {
    EXPECT_TRUE(files_.DeleteFile(std::string(kWork) + name));
  }
  EXPECT_TRUE(files_.RemoveFolder(kWork));
  EXPECT_FALSE(files_.FolderExists(kWork));
  EXPECT_THROW(files_.OpenFile(std::string(kWork) + "\\setup.inf", ShareMode::kDenyNone),
               Exception);
  EXPECT_FALSE(HostThere(prefix_.folder()));
}

// Folder changes to what is held fail with the reasons the disk would give.
TEST_F(StagedFileSystemTest, HeldFolderChangesGiveTheDisksReasons) {
  const std::string work = kWork;
  ASSERT_TRUE(ForceDirectories(files_, work + "\\"));
  files_.CreateFile(work + "\\setup.inf")->Write("[General]", 9);
  const struct {
    const char* change;
    Status status;
    std::string reason;
  } cases[] = {
      {"create an existing folder", files_.CreateFolder(work),
       "Cannot create a file when that file already exists."},
      {"create below a missing folder", files_.CreateFolder(work + "\\none\\x"),
       "The system cannot find the path specified."},
      {"remove a folder that is not empty", files_.RemoveFolder(work),
       "The directory is not empty."},
      {"remove a file", files_.RemoveFolder(work + "\\setup.inf"),
       "The directory name is invalid."},
      {"remove a missing folder", files_.RemoveFolder(work + "\\none"),
       "The system cannot find the file specified."},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(c.status) << c.change;
    EXPECT_EQ(c.status.reason(), c.reason) << c.change;
  }
  EXPECT_EQ(ReadAll(files_, work + "\\setup.inf"), "[General]");
  EXPECT_FALSE(HostThere(prefix_.folder()));
}

// Committed, what was held lands on the disk, and from then on every call
// goes there; a file of the disk deleted before stays until then.
TEST_F(StagedFileSystemTest, CommitWritesWhatWasHeldAndDeletesWhatWasDeleted) {
  prefix_.EnsureLayout();
  const std::string old = prefix_.folder() + "/drive_c/users/jo/Temp/old.txt";
  std::ofstream(old) << "left by an earlier run";
  ASSERT_TRUE(ForceDirectories(files_, std::string(kWork) + "\\"));
  files_.CreateFile(std::string(kWork) + "\\setup.inf")->Write("[General]", 9);
  EXPECT_TRUE(files_.DeleteFile("C:\\users\\jo\\Temp\\old.txt"));
  EXPECT_FALSE(files_.FileExists("C:\\users\\jo\\Temp\\old.txt"));
  EXPECT_EQ(Listed(files_, "C:\\users\\jo\\Temp\\*.*"),
            (std::vector<std::string>{".", "..", "_TavraSetup.dir"}));
  EXPECT_TRUE(HostThere(old));
  EXPECT_FALSE(HostThere(prefix_.folder() + "/drive_c/users/jo/Temp/_TavraSetup.dir"));

  files_.Commit();
  EXPECT_FALSE(HostThere(old));
  EXPECT_EQ(ReadAll(disk_, std::string(kWork) + "\\setup.inf"), "[General]");
  files_.CreateFile("C:\\now.txt")->Write("x", 1);
  EXPECT_TRUE(HostThere(prefix_.folder() + "/drive_c/now.txt"));
}

// A destination checked before the prefix is made is judged by the drives
// the start-up will make: Z: is the host's root, C: the prefix's own.
TEST_F(StagedFileSystemTest, DrivesOfAPrefixStillToBeMadeLeadWhereTheyWillLead) {
  EXPECT_TRUE(files_.LeavesSystem("Z:\\etc\\app"));
  EXPECT_FALSE(files_.LeavesSystem("C:\\Program Files\\app"));
  EXPECT_FALSE(HostThere(prefix_.folder()));
  prefix_.EnsureLayout();
  files_.Commit();
  EXPECT_TRUE(files_.LeavesSystem("Z:\\etc\\app"));
  EXPECT_FALSE(files_.LeavesSystem("C:\\Program Files\\app"));
}

// Before the prefix is made its Windows folder can be the current folder,
// so a root-relative path is judged on drive C: as it will be written.
TEST_F(StagedFileSystemTest, TheWindowsFolderStillToBeMadeCanBeTheCurrentFolder) {
  EXPECT_FALSE(files_.SetCurrentFolder("C:\\elsewhere"));
  ASSERT_TRUE(files_.SetCurrentFolder(files_.WindowsFolder()));
  EXPECT_EQ(files_.CurrentFolder(), "C:\\windows");
  ASSERT_TRUE(ForceDirectories(files_, "\\Tavra\\"));
  EXPECT_TRUE(files_.FolderExists("C:\\Tavra"));
  EXPECT_FALSE(files_.LeavesSystem("\\Tavra"));
  EXPECT_FALSE(HostThere(prefix_.folder()));
}

}  // namespace
}  // namespace posix
}  // namespace platform
