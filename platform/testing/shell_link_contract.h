#ifndef PLATFORM_TESTING_SHELL_LINK_CONTRACT_H_
#define PLATFORM_TESTING_SHELL_LINK_CONTRACT_H_

// What every Shell must do, as one suite that runs against the real one and
// against the recording double, so that a test cannot pass against a link
// the real shell would not save. Include this in one test file per
// implementation and instantiate it there:
//
//   using platform::testing::ShellLinkContract;
//   INSTANTIATE_TEST_SUITE_P(Posix, ShellLinkContract, ::testing::Values(&MakePosixShell));
//
// The suite speaks through the Shell interface; only reading a saved link
// back is the implementation's own business.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "platform/file_system.h"
#include "platform/shell_link.h"
#include "platform/shell_link_format.h"
#include "platform/status.h"

namespace platform {
namespace testing {

// A shell to test, the file system it saves into, and a way to read back
// what it saved.
class ShellUnderTest {
 public:
  virtual ~ShellUnderTest() = default;
  virtual Shell& shell() = 0;
  virtual FileSystem& files() = 0;
  // The fields of the link saved at `link_path`; false when none was saved.
  virtual bool Saved(const std::string& link_path, ShellLinkData* out) = 0;
};

using ShellFactory = std::unique_ptr<ShellUnderTest> (*)();

class ShellLinkContract : public ::testing::TestWithParam<ShellFactory> {
 protected:
  void SetUp() override {
    under_test_ = GetParam()();
    ASSERT_TRUE(files().CreateFolder(kMenu));
  }

  Shell& shell() { return under_test_->shell(); }
  FileSystem& files() { return under_test_->files(); }
  ShellLinkData Saved(const std::string& link_path) {
    ShellLinkData data;
    EXPECT_TRUE(under_test_->Saved(link_path, &data)) << link_path;
    return data;
  }
  bool AnySaved(const std::string& link_path) {
    ShellLinkData data;
    return under_test_->Saved(link_path, &data);
  }

  // A link made the way the program makes one.
  Status MakeLink(const std::string& name, const std::string& target, const std::string& link_path) {
    std::unique_ptr<ShellLink> link = shell().CreateShellLink();
    link->SetDescription(name);
    link->SetPath(target);
    link->SetWorkingDirectory(target);
    link->SetShowCmd(5);
    return link->Save(link_path);
  }

  static constexpr const char* kMenu = "C:\\Menu";

 private:
  std::unique_ptr<ShellUnderTest> under_test_;
};

TEST_P(ShellLinkContract, SavesTheFieldsSetAndALaterSaveReplacesThem) {
  ASSERT_TRUE(MakeLink("Help", "C:\\Tavra\\Help\\tavrad5.hlp", "C:\\Menu\\Help.lnk"));
  ShellLinkData saved = Saved("C:\\Menu\\Help.lnk");
  EXPECT_EQ(saved.description, "Help");
  EXPECT_EQ(saved.path, "C:\\Tavra\\Help\\tavrad5.hlp");
  EXPECT_EQ(saved.working_directory, "C:\\Tavra\\Help\\tavrad5.hlp");
  EXPECT_EQ(saved.show_command, 5u);

  ASSERT_TRUE(MakeLink("Other", "C:\\Tavra\\x.txt", "C:\\Menu\\Help.lnk"));
  saved = Saved("C:\\Menu\\Help.lnk");
  EXPECT_EQ(saved.description, "Other");
  EXPECT_EQ(saved.path, "C:\\Tavra\\x.txt");
}

TEST_P(ShellLinkContract, TargetBecomesAFullPath) {
  ASSERT_TRUE(files().SetCurrentFolder("C:\\Menu"));
  struct Case {
    const char *given, *stored;  // null stored: declined, the previous target stays
  } cases[] = {
      {"C:\\Tavra\\x.hlp", "C:\\Tavra\\x.hlp"},
      {"\\Tavra\\x.hlp", "C:\\Tavra\\x.hlp"},
      {"x.hlp", "C:\\Menu\\x.hlp"},
      {"C:\\a\\..\\b\\.\\c.txt", "C:\\b\\c.txt"},
      {"C:/fwd/slash.txt", "C:\\fwd\\slash.txt"},
      {"", ""},
      {"C:\\bad|name.txt", nullptr},
  };
  for (const Case& c : cases) {
    std::unique_ptr<ShellLink> link = shell().CreateShellLink();
    ASSERT_TRUE(link->SetPath("C:\\previous.txt"));
    EXPECT_EQ(link->SetPath(c.given), c.stored != nullptr) << c.given;
    ASSERT_TRUE(link->Save("C:\\Menu\\t.lnk"));
    EXPECT_EQ(Saved("C:\\Menu\\t.lnk").path, c.stored ? c.stored : "C:\\previous.txt") << c.given;
  }
}

TEST_P(ShellLinkContract, DeclinesTextsLongerThanTheShellTakes) {
  const std::string folder = "C:\\" + std::string(250, 'f');
  struct Case {
    bool (ShellLink::*set)(const std::string&);
    std::string longest, too_long;
  } cases[] = {
      {&ShellLink::SetDescription, std::string(1023, 'd'), std::string(1024, 'd')},
      {&ShellLink::SetPath, folder + "\\" + std::string(5, 'p'),
       folder + "\\" + std::string(6, 'p')},
      {&ShellLink::SetWorkingDirectory, std::string(259, 'w'), std::string(260, 'w')},
  };
  for (const Case& c : cases) {
    std::unique_ptr<ShellLink> link = shell().CreateShellLink();
    EXPECT_TRUE(((*link).*c.set)(c.longest));
    EXPECT_FALSE(((*link).*c.set)(c.too_long));
    ASSERT_TRUE(link->Save("C:\\Menu\\long.lnk"));
    const ShellLinkData saved = Saved("C:\\Menu\\long.lnk");
    EXPECT_EQ(saved.description + saved.path + saved.working_directory, c.longest);
  }
}

TEST_P(ShellLinkContract, DeclinesPathsWindowsCannotSaveTo) {
  ASSERT_TRUE(files().CreateFolder("C:\\Menu\\Folder.lnk"));
  const char* cases[] = {
      "C:\\Menu\\a|b.lnk", "C:\\Menu\\what?.lnk", "C:\\Menu\\\"q\".lnk", "C:\\Menu\\a<b>.lnk",
      "C:\\Menu\\tab\t.lnk", "C:\\Missing\\Help.lnk", "C:\\Menu\\Folder.lnk", "",
  };
  for (const char* path : cases) {
    std::unique_ptr<ShellLink> link = shell().CreateShellLink();
    link->SetPath("C:\\x.txt");
    const Status saved = link->Save(path);
    EXPECT_FALSE(saved) << path;
    EXPECT_NE(saved.reason(), "") << path << ": a refusal says why";
    EXPECT_FALSE(AnySaved(path)) << path;
  }
  FindData found;
  std::unique_ptr<FindHandle> listing = files().FindFirst("C:\\Menu\\*.*", kAttrAnyFile, &found);
  ASSERT_NE(listing, nullptr);
  std::set<std::string> names{found.name};
  while (listing->Next(&found)) names.insert(found.name);
  EXPECT_EQ(names, (std::set<std::string>{".", "..", "Folder.lnk"}));  // nothing was written
}

}  // namespace testing
}  // namespace platform

#endif  // PLATFORM_TESTING_SHELL_LINK_CONTRACT_H_
