#include "platform/posix/posix_shell.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "platform/exception.h"
#include "platform/shell_link_format.h"
#include "platform/testing/forwarding_file_system.h"
#include "platform/testing/temp_prefix.h"

namespace platform {
namespace posix {
namespace {

class PosixShellTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(files().CreateFolder("C:\\Menu")); }

  FileSystem& files() { return prefix_.files(); }
  std::string ReadAll(const std::string& path) {
    auto file = files().OpenFile(path, ShareMode::kDenyWrite);
    std::string bytes(static_cast<size_t>(file->Size()), '\0');
    EXPECT_EQ(file->Read(&bytes[0], bytes.size()), bytes.size());
    return bytes;
  }
  // A link made the way the program makes one.
  bool MakeLink(Shell& shell, const std::string& name, const std::string& target, const std::string& link_path) {
    auto link = shell.CreateShellLink();
    link->SetDescription(name);
    link->SetPath(target);
    link->SetWorkingDirectory(target);
    link->SetShowCmd(5);
    return link->Save(link_path);
  }

  testing::TempPrefix prefix_;
  PosixShell shell_{prefix_.files()};
};

TEST_F(PosixShellTest, SavesTheLinkInThePrefix) {
  ASSERT_TRUE(MakeLink(shell_, "Help", "C:\\Tavra\\Help\\tavrad5.hlp", "c:\\menu\\Help.lnk"));
  EXPECT_FALSE(prefix_.HostPath("C:\\Menu\\Help.lnk").empty());
  ParsedShellLink parsed = ParseShellLink(ReadAll("C:\\Menu\\Help.lnk"));
  EXPECT_EQ(parsed.data.description, "Help");
  EXPECT_EQ(parsed.data.path, "C:\\Tavra\\Help\\tavrad5.hlp");
  EXPECT_EQ(parsed.data.working_directory, "C:\\Tavra\\Help\\tavrad5.hlp");
  EXPECT_EQ(parsed.data.show_command, 5u);
}

TEST_F(PosixShellTest, SavesOverAnExistingLink) {
  {
    auto old = files().CreateFile("C:\\Menu\\License.lnk");
    old->Write(std::string(1000, 'x').data(), 1000);
  }
  ASSERT_TRUE(MakeLink(shell_, "License", "C:\\Tavra\\license.txt", "C:\\Menu\\License.lnk"));
  const std::string bytes = ReadAll("C:\\Menu\\License.lnk");
  EXPECT_EQ(bytes, EncodeShellLink({"License", "C:\\Tavra\\license.txt", "C:\\Tavra\\license.txt", 5}));
}

TEST_F(PosixShellTest, DeclinesPathsWindowsCannotSaveTo) {
  ASSERT_TRUE(files().CreateFolder("C:\\Menu\\Folder.lnk"));
  const char* cases[] = {
      "C:\\Menu\\a|b.lnk", "C:\\Menu\\what?.lnk", "C:\\Menu\\\"q\".lnk", "C:\\Menu\\a<b>.lnk",
      "C:\\Menu\\tab\t.lnk", "C:\\Missing\\Help.lnk", "C:\\Menu\\Folder.lnk", "",
  };
  for (const char* path : cases) {
    EXPECT_FALSE(MakeLink(shell_, "Help", "C:\\x.txt", path)) << path;
  }
  FindData found;
  auto listing = files().FindFirst("C:\\Menu\\*.*", kAttrAnyFile, &found);
  ASSERT_NE(listing, nullptr);
  std::vector<std::string> names{found.name};
  while (listing->Next(&found)) names.push_back(found.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "Folder.lnk"}));  // nothing was written
}

TEST_F(PosixShellTest, DeclinesWhileTheLinkIsHeldOpen) {
  ASSERT_TRUE(MakeLink(shell_, "Help", "C:\\x.txt", "C:\\Menu\\Help.lnk"));
  const std::string before = ReadAll("C:\\Menu\\Help.lnk");
  {
    auto held = files().OpenFile("C:\\Menu\\Help.lnk", ShareMode::kExclusive);
    EXPECT_FALSE(MakeLink(shell_, "Other", "C:\\y.txt", "C:\\Menu\\Help.lnk"));
  }
  EXPECT_EQ(ReadAll("C:\\Menu\\Help.lnk"), before);
}

TEST_F(PosixShellTest, TargetBecomesAFullPath) {
  ASSERT_TRUE(files().SetCurrentFolder("C:\\windows"));
  struct Case {
    const char *given, *stored;  // null stored: declined, the previous target stays
  } cases[] = {
      {"C:\\Tavra\\x.hlp", "C:\\Tavra\\x.hlp"},
      {"\\Tavra\\x.hlp", "C:\\Tavra\\x.hlp"},
      {"x.hlp", "C:\\windows\\x.hlp"},
      {"C:\\a\\..\\b\\.\\c.txt", "C:\\b\\c.txt"},
      {"C:/fwd/slash.txt", "C:\\fwd\\slash.txt"},
      {"", ""},
      {"C:\\bad|name.txt", nullptr},
  };
  for (const Case& c : cases) {
    auto link = shell_.CreateShellLink();
    ASSERT_TRUE(link->SetPath("C:\\previous.txt"));
    EXPECT_EQ(link->SetPath(c.given), c.stored != nullptr) << c.given;
    ASSERT_TRUE(link->Save("C:\\Menu\\t.lnk"));
    EXPECT_EQ(ParseShellLink(ReadAll("C:\\Menu\\t.lnk")).data.path, c.stored ? c.stored : "C:\\previous.txt")
        << c.given;
  }
}

TEST_F(PosixShellTest, DeclinesTextsLongerThanTheShellTakes) {
  const std::string folder = "C:\\" + std::string(250, 'f');
  struct Case {
    bool (ShellLink::*set)(const std::string&);
    std::string longest, too_long;
  } cases[] = {
      {&ShellLink::SetDescription, std::string(1023, 'd'), std::string(1024, 'd')},
      {&ShellLink::SetPath, folder + "\\" + std::string(5, 'p'), folder + "\\" + std::string(6, 'p')},
      {&ShellLink::SetWorkingDirectory, std::string(259, 'w'), std::string(260, 'w')},
  };
  for (const Case& c : cases) {
    auto link = shell_.CreateShellLink();
    EXPECT_TRUE(((*link).*c.set)(c.longest));
    EXPECT_FALSE(((*link).*c.set)(c.too_long));
    ASSERT_TRUE(link->Save("C:\\Menu\\long.lnk"));
    ParsedShellLink parsed = ParseShellLink(ReadAll("C:\\Menu\\long.lnk"));
    const std::string kept = parsed.data.description + parsed.data.path + parsed.data.working_directory;
    EXPECT_EQ(kept, c.longest);
  }
}

// A disk that fills up while the link is written.
class FullDisk : public testing::ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  std::unique_ptr<File> CreateFile(const std::string& path) override {
    struct Full : testing::ForwardingFile {
      using ForwardingFile::ForwardingFile;
      void Write(const void* buffer, size_t) override {
        ForwardingFile::Write(buffer, 10);
        throw Exception("There is not enough space on the disk.");
      }
    };
    return std::make_unique<Full>(target().CreateFile(path));
  }
};

TEST_F(PosixShellTest, FailedWriteLeavesNoPartialLink) {
  FullDisk disk(files());
  PosixShell shell(disk);
  EXPECT_FALSE(MakeLink(shell, "Help", "C:\\x.txt", "C:\\Menu\\Help.lnk"));
  EXPECT_FALSE(files().FileExists("C:\\Menu\\Help.lnk"));
}

}  // namespace
}  // namespace posix
}  // namespace platform
