#include "platform/folders.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/exception.h"
#include "platform/testing/forwarding_file_system.h"
#include "platform/testing/temp_prefix.h"

namespace platform {
namespace {

TEST(Folders, ExtractFilePathAndName) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
  } cases[] = {
      {"C:\\dir\\file.txt", "C:\\dir\\", "file.txt"},
      {"C:\\dir\\", "C:\\dir\\", ""},
      {"C:file", "C:", "file"},
      {"file", "", "file"},
      {"a/b", "", "a/b"},  // '/' separates nothing here
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
    EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
  }
}

// Records the folders it is asked to create.
class RecordingFolders : public testing::ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  Status CreateFolder(const std::string& path) override {
    created.push_back(path);
    return ForwardingFileSystem::CreateFolder(path);
  }
  std::vector<std::string> created;
};

TEST(Folders, ForceDirectories) {
  struct Case {
    std::string dir;
    bool result;
    std::vector<std::string> created;
  } cases[] = {
      {"C:\\a\\b\\c\\", true, {"C:\\a", "C:\\a\\b", "C:\\a\\b\\c"}},
      {"C:\\windows\\system32", true, {}},
      {"C:\\windows\\NEW", true, {"C:\\windows\\NEW"}},
      {"C:", true, {}},
      {"C:\\", true, {}},
      {"ab", true, {}},                                // too short to look at
      {"C:\\x\\\\", true, {}},                         // its own parent after one backslash goes
      {"C:\\file\\sub\\deeper", false, {"C:\\file"}},  // stops at the first failure
      {"Q:\\x\\y", false, {"Q:\\x"}},                  // no such drive
  };
  for (const Case& c : cases) {
    testing::TempPrefix prefix;
    prefix.files().CreateFile("C:\\file");
    ASSERT_TRUE(prefix.files().FileExists("C:\\file"));
    RecordingFolders files(prefix.files());
    EXPECT_EQ(ForceDirectories(files, c.dir), c.result) << c.dir;
    EXPECT_EQ(files.created, c.created) << c.dir;
    if (c.result) {
      EXPECT_TRUE(c.dir.size() < 3 || files.created.empty() || files.FolderExists(c.dir)) << c.dir;
    }
  }
}

TEST(Folders, ForceDirectoriesRaisesForNothingToCreate) {
  testing::TempPrefix prefix;
  ASSERT_TRUE(prefix.files().SetCurrentFolder("C:\\users"));
  for (const char* dir : {"", "relative"}) {
    // A relative name of three characters or more runs out of parents and
    // ends in the empty case.
    try {
      ForceDirectories(prefix.files(), dir);
      ADD_FAILURE() << "no exception for \"" << dir << "\"";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Unable to create directory");
    }
  }
}

}  // namespace
}  // namespace platform
