// The uninstall of the menu entries a list names: what it removes, what it
// leaves, and what it tells the log.
#include "setup/menu_entries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/posix/wine_menu_builder.h"
#include "platform/testing/recording_desktop_menu.h"
#include "platform/testing/temp_folder.h"
#include "setup/testing/run_fixture.h"

namespace setup {
namespace {

using platform::posix::HostToDriveZ;

// Lays menu entries out on the host's disk, writes a list that names them by their drive Z: paths,
// and runs RemoveMenuEntries over it. The fixture joins two views of files: host paths, where
// entries are made and looked up, and the run fixture's file system, which holds the list in this
// folder. A recording menu supplies the refusals and a line sink collects the log. The tests lay
// out files, write the list, call Remove once, then check disk and log.
constexpr char kData[] = "C:\\windows\\Installer\\Suite 1";

// Keeps the report's lines in the order they were written, so that a test can compare the whole
// log and its sequence.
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
        // An ofstream makes no folders, so without this a missing parent would leave the file
        // silently unmade.
        std::filesystem::create_directories(std::filesystem::path(host.path() + path).parent_path());
        std::ofstream(host.path() + path) << text;
      }
    }
  }
  bool There(const std::string& path) { return std::filesystem::exists(host.path() + path); }
  // Takes the same path as Lay and There, but gives the name the list and the log use for it.
  std::string Z(const std::string& path) { return HostToDriveZ(host.path() + path); }
  void List(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    // The file name is spelled out here, so it must match the one RemoveMenuEntries looks for;
    // otherwise no list is found and Remove returns false.
    files.CreateFile(std::string(kData) + "\\menu entries.txt")->Write(text.data(), text.size());
  }
  bool Remove() { return RemoveMenuEntries(platform, kData, report); }

  platform::testing::TempFolder host;
  platform::testing::RecordingDesktopMenu menu;
  // Declared before the report, which holds its address: it is constructed first and destroyed
  // last.
  Lines log;
  RunReport report{nullptr, &log, nullptr};
};

TEST_F(MenuEntriesRemoval, WhatTheMenuRefusesStaysAndEveryStepIsLogged) {
  Lay({"/apps/Suite/Help.desktop", "/home/.bashrc", "/home/empty/"});
  // The folder is empty, so only the refusal can keep it. The reason given here reappears after
  // the colon in the log.
  menu.refused = {{Z("/home/.bashrc"), "not in the menu builder's folders"},
                  {Z("/home/empty"), "not in the menu builder's folders"}};
  // The folder stands before its own file, yet can go only after it: files are handled first, in
  // list order, then folders from the last listed to the first, as the expected log shows.
  List({"D " + Z("/apps/Suite"), "F " + Z("/apps/Suite/Help.desktop"), "F " + Z("/apps/Gone.desktop"),
        "F " + Z("/home/.bashrc"), "D " + Z("/home/empty")});
  ASSERT_TRUE(Remove());
  EXPECT_FALSE(There("/apps/Suite"));
  EXPECT_TRUE(There("/home/.bashrc"));
  EXPECT_TRUE(There("/home/empty"));
  // Refused entries do not hold the list back.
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
  // Undoes what the fixture's constructor set.
  platform.menu = nullptr;
  Lay({"/apps/Suite/Help.desktop"});
  List({"D " + Z("/apps/Suite"), "F " + Z("/apps/Suite/Help.desktop")});
  // True tells that a list was there, not that an entry was removed.
  ASSERT_TRUE(Remove());
  EXPECT_TRUE(There("/apps/Suite/Help.desktop"));
  EXPECT_FALSE(FileThere(std::string(kData) + "\\menu entries.txt"));
  EXPECT_TRUE(log.lines.empty());
}

// Another program's entries made after ours name two of the .directory
// files and an icon our list has: its menu builder found them there.
TEST_F(MenuEntriesRemoval, DirectoryFilesAndIconsAnotherProgramsEntriesNameStay) {
  const std::string apps = "/data/applications/wine/Programs", dirs = "/data/desktop-directories/";
  const std::string menus = "/config/menus/applications-merged/", icons = "/data/icons/hicolor/16x16/apps/";
  // Hides the fixture's member of the same name, which refuses nothing in this test. The name
  // "wine-wine" yields a Directory element holding "wine-wine.directory", matching a file laid out
  // below.
  const auto menu = [](std::vector<std::string> names) {
    std::string text = "<Menu>\n";
    for (const std::string& name : names) {
      text += "  <Menu>\n    <Name>" + name + "</Name>\n    <Directory>" + name +
              ".directory</Directory>\n";
    }
    return text + "</Menu>\n";
  };
  Lay({apps + "/Tavra/Suite/Help.desktop"}, "[Desktop Entry]\nIcon=E68F_help.0\n");
  Lay({apps + "/Tavra/Suite/License.desktop"}, "[Desktop Entry]\nIcon=1A2B_note.0\n");
  // Shares its icon with License.desktop. The Icon value has no folder or extension: "1A2B_note.0"
  // stands for 1A2B_note.0.png.
  Lay({apps + "/Other/Tool.desktop"}, "[Desktop Entry]\nIcon=1A2B_note.0\n");
  Lay({menus + "wine-Programs-Tavra-Suite-Help.menu"},
      menu({"wine-wine", "wine-Programs", "wine-Programs-Tavra", "wine-Programs-Tavra-Suite"}));
  // The first two names are also in our menu file, so their .directory files must outlive it.
  Lay({menus + "wine-Programs-Other-Tool.menu"},
      menu({"wine-wine", "wine-Programs", "wine-Programs-Other"}));
  Lay({dirs + "wine-wine.directory", dirs + "wine-Programs.directory",
       dirs + "wine-Programs-Tavra.directory", dirs + "wine-Programs-Tavra-Suite.directory",
       dirs + "wine-Programs-Other.directory", icons + "E68F_help.0.png", icons + "1A2B_note.0.png"});
  const std::vector<std::string> ours = {
      menus + "wine-Programs-Tavra-Suite-Help.menu", apps + "/Tavra/Suite/Help.desktop",
      apps + "/Tavra/Suite/License.desktop", dirs + "wine-wine.directory",
      dirs + "wine-Programs.directory", dirs + "wine-Programs-Tavra.directory",
      dirs + "wine-Programs-Tavra-Suite.directory", icons + "E68F_help.0.png",
      icons + "1A2B_note.0.png"};
  // Parent first again: Suite has to go before Tavra can be empty.
  std::vector<std::string> lines = {"D " + Z(apps + "/Tavra"), "D " + Z(apps + "/Tavra/Suite")};
  for (const std::string& file : ours) lines.push_back("F " + Z(file));
  List(lines);
  ASSERT_TRUE(Remove());
  for (const std::string& kept : {dirs + "wine-wine.directory", dirs + "wine-Programs.directory",
                                  icons + "1A2B_note.0.png"}) {
    EXPECT_TRUE(There(kept)) << kept;
    // Exactly one line for each kept file, so a repeated message fails too.
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(),
                         "menu entry passed over: " + Z(kept) + ": another menu entry names it"),
              1)
        << kept;
  }
  // Tavra being gone covers its Suite folder and both .desktop files.
  for (const std::string& gone : {menus + "wine-Programs-Tavra-Suite-Help.menu", apps + "/Tavra",
                                  dirs + "wine-Programs-Tavra.directory",
                                  dirs + "wine-Programs-Tavra-Suite.directory",
                                  icons + "E68F_help.0.png"}) {
    EXPECT_FALSE(There(gone)) << gone;
  }
  EXPECT_TRUE(There(apps + "/Other/Tool.desktop"));
}

}  // namespace
}  // namespace setup
