// The uninstall of the menu entries a list names: what it removes, what it
// leaves, and what it tells the log.
#include "setup/menu_entries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/posix/wine_menu_builder.h"
#include "platform/testing/recording_desktop_menu.h"
#include "platform/testing/temp_folder.h"
#include "setup/testing/run_fixture.h"

namespace setup {
namespace {

using platform::posix::HostToDriveZ;

constexpr char kData[] = "C:\\windows\\Installer\\Suite 1";

class Lines : public platform::LineSink {
 public:
  void WriteLine(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

class MenuEntriesRemoval : public testing::RunFixture {
 protected:
  MenuEntriesRemoval() {
    platform.menu = &menu;
    files.CreateFolder("C:\\windows\\Installer");
    files.CreateFolder(kData);
  }
  // Lays `paths` out below the host folder (a trailing '/' for a folder),
  // each file holding `text`.
  void Lay(const std::vector<std::string>& paths, const std::string& text = "x\n") {
    for (const std::string& path : paths) {
      if (path.back() == '/') {
        std::filesystem::create_directories(host.path() + path);
      } else {
        std::filesystem::create_directories(std::filesystem::path(host.path() + path).parent_path());
        std::ofstream(host.path() + path) << text;
      }
    }
  }
  bool There(const std::string& path) { return std::filesystem::exists(host.path() + path); }
  std::string Z(const std::string& path) { return HostToDriveZ(host.path() + path); }
  void List(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    files.CreateFile(std::string(kData) + "\\menu entries.txt")->Write(text.data(), text.size());
  }
  bool Remove() { return RemoveMenuEntries(platform, kData, report); }

  platform::testing::TempFolder host;
  platform::testing::RecordingDesktopMenu menu;
  Lines log;
  RunReport report{nullptr, &log, nullptr};
};

TEST_F(MenuEntriesRemoval, WhatTheMenuRefusesStaysAndEveryStepIsLogged) {
  Lay({"/apps/Suite/Help.desktop", "/home/.bashrc", "/home/empty/"});
  menu.refused = {{Z("/home/.bashrc"), "not in the menu builder's folders"},
                  {Z("/home/empty"), "not in the menu builder's folders"}};
  List({"D " + Z("/apps/Suite"), "F " + Z("/apps/Suite/Help.desktop"), "F " + Z("/apps/Gone.desktop"),
        "F " + Z("/home/.bashrc"), "D " + Z("/home/empty")});
  ASSERT_TRUE(Remove());
  EXPECT_FALSE(There("/apps/Suite"));
  EXPECT_TRUE(There("/home/.bashrc"));
  EXPECT_TRUE(There("/home/empty"));
  EXPECT_FALSE(FileThere(std::string(kData) + "\\menu entries.txt"));
  // What was already gone says nothing.
  EXPECT_EQ(log.lines, (std::vector<std::string>{
                           "menu file removed: " + Z("/apps/Suite/Help.desktop"),
                           "menu entry passed over: " + Z("/home/.bashrc") +
                               ": not in the menu builder's folders",
                           "menu entry passed over: " + Z("/home/empty") +
                               ": not in the menu builder's folders",
                           "menu folder removed: " + Z("/apps/Suite"),
                       }));
}

// The Windows program has no menu builder to judge the Linux program's
// list: the files stay for their values to find.
TEST_F(MenuEntriesRemoval, WithoutAMenuBuilderOnlyTheListGoes) {
  platform.menu = nullptr;
  Lay({"/apps/Suite/Help.desktop"});
  List({"D " + Z("/apps/Suite"), "F " + Z("/apps/Suite/Help.desktop")});
  ASSERT_TRUE(Remove());
  EXPECT_TRUE(There("/apps/Suite/Help.desktop"));
  EXPECT_FALSE(FileThere(std::string(kData) + "\\menu entries.txt"));
  EXPECT_TRUE(log.lines.empty());
}

}  // namespace
}  // namespace setup
