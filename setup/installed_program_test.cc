// The entry with the installed programs and the copy of the setup file: what
// an installation writes, and that the uninstall takes exactly that away.
#include "setup/installed_program.h"

#include <gtest/gtest.h>

#include "frontend/unattended/unattended_front_end.h"
#include "setup/admin_main.h"
#include "setup/exit_codes.h"
#include <filesystem>
#include <fstream>

#include "platform/posix/wine_menu_builder.h"
#include "platform/testing/recording_desktop_menu.h"
#include "platform/testing/temp_folder.h"
#include "setup/path_routines.h"
#include "setup/run_fixture_test_util.h"

namespace setup {
namespace {

using platform::RootKey;

constexpr char kKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Suite 1";
constexpr char kCopy[] = "C:\\windows\\Installer\\Suite 1\\setup.exe";

class InstalledProgramRun : public testing::RunFixture {
 protected:
  size_t menu_writes = 0;
  int Uninstall(bool unattended) {
    Settings settings;
    settings.action = Action::kUninstall;
    settings.unattended = unattended;
    frontend::unattended::UnattendedFrontEnd quiet;
    return RunSettings(platform, unattended ? static_cast<frontend::FrontEnd&>(quiet) : ui,
                       settings, RunServices{});
  }
  uint32_t Dword(const std::string& name) {
    platform::RegValue value;
    if (!registry.GetValue(RootKey::kLocalMachine, kKey, name, &value) || value.data.size() != 4)
      return 0xFFFFFFFF;
    uint32_t number = 0;
    for (int i = 3; i >= 0; --i) number = number << 8 | static_cast<unsigned char>(value.data[i]);
    return number;
  }
};

TEST_F(InstalledProgramRun, AnInstallationIsListedWithACopyToRemoveIt) {
  AnswerToInstall();
  ASSERT_EQ(Run(), kExitDone);
  EXPECT_EQ(Read(kCopy), platform::testing::RecordingProcess::kProgramBytes);
  const auto text = [&](const char* name) {
    return registry.GetString(RootKey::kLocalMachine, kKey, name);
  };
  EXPECT_EQ(text("DisplayName"), "Suite 1");
  EXPECT_EQ(text("InstallLocation"), testing::kRoot);
  EXPECT_EQ(text("UninstallString"), std::string("\"") + kCopy + "\" --uninstall");
  EXPECT_EQ(text("QuietUninstallString"), std::string("\"") + kCopy + "\" --uninstall --unattended");
  // 12 + 22 + 4 bytes of payload: one KB begun.
  EXPECT_EQ(Dword("EstimatedSize"), 1u);
  EXPECT_EQ(Dword("NoModify"), 1u);
  EXPECT_EQ(Dword("NoRepair"), 1u);
}

TEST_F(InstalledProgramRun, TheSizeCountsEveryKilobyteBegun) {
  // 2049 bytes in all.
  resources.Add("HELP", "GLOBAL",
                testing::Archive({{"\\Help\\", "suite.hlp", std::string(2048 - 34 + 1, 'h')}}));
  AnswerToInstall();
  ASSERT_EQ(Run(), kExitDone);
  EXPECT_EQ(Dword("EstimatedSize"), 3u);
}

TEST_F(InstalledProgramRun, UninstallTakesTheEntryAndTheCopyAndLeavesOtherEntries) {
  const std::string other = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other";
  registry.SetString(RootKey::kLocalMachine, other, "DisplayName", "Other");
  registry.SetString(RootKey::kLocalMachine, kKey, "Comments", "the user's note");
  AnswerToInstall();
  ASSERT_EQ(Run(), kExitDone);
  EXPECT_EQ(Uninstall(true), kExitDone);
  EXPECT_FALSE(FileThere(kCopy));
  EXPECT_FALSE(FolderThere("C:\\windows\\Installer\\Suite 1"));
  for (const char* name : {"DisplayName", "InstallLocation", "EstimatedSize", "UninstallString",
                           "QuietUninstallString", "NoModify", "NoRepair"}) {
    platform::RegValue value;
    EXPECT_FALSE(registry.GetValue(RootKey::kLocalMachine, kKey, name, &value)) << name;
  }
  EXPECT_EQ(registry.GetString(RootKey::kLocalMachine, kKey, "Comments"), "the user's note");
  EXPECT_EQ(registry.GetString(RootKey::kLocalMachine, other, "DisplayName"), "Other");
}

TEST_F(InstalledProgramRun, ABackslashInTheTitleMakesNoKeyBelow) {
  EXPECT_EQ(UninstallKeyPath("A\\B v1"),
            "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\A-B v1");
}

TEST_F(InstalledProgramRun, ACopyThatCannotBeWrittenFailsTheRunBeforeTheEntry) {
  // A file where the copy's folder would be.
  ForceFolder(files, "C:\\windows\\Installer");
  platform::testing::WriteWholeFile(files, "C:\\windows\\Installer\\Suite 1", "in the way");
  AnswerToInstall();
  Run();
  EXPECT_FALSE(registry.HasKey(RootKey::kLocalMachine, kKey));
}

TEST_F(InstalledProgramRun, MenuEntriesComeLastForTheStartMenuLinks) {
  platform::testing::RecordingDesktopMenu menu;
  platform.menu = &menu;
  menu.made.files = {"Z:\\home\\me\\.local\\share\\applications\\wine\\Help.desktop"};
  menu.made.values = {"\\\\?\\Z:\\home\\me\\Help.desktop", "\\\\?\\unix\\home\\me\\Help.desktop"};
  // The menu builder notes its file in one of the two forms.
  registry.SetString(RootKey::kCurrentUser, platform::kMenuFilesKey, menu.made.values[1],
                     std::string(testing::kPrograms) + "\\Tavra\\Suite\\Help.lnk");
  const size_t writes_before = registry.writes().size();
  menu.on_add = [&] { menu_writes = registry.writes().size() - writes_before; };
  AnswerToInstall();
  ASSERT_EQ(Run(), kExitDone);
  ASSERT_EQ(menu.calls.size(), 1u);
  EXPECT_EQ(menu.calls[0], (std::vector<std::string>{
                               std::string(testing::kPrograms) + "\\Tavra\\Suite\\Help.lnk",
                               std::string(testing::kPrograms) + "\\Tavra\\Suite\\License.lnk",
                           }));
  // Every registry write of the run came before it: the menu builder's Wine
  // server would save its own registry over a later one.
  EXPECT_EQ(menu_writes, registry.writes().size() - writes_before);
}

TEST_F(InstalledProgramRun, UninstallTakesExactlyTheMenuEntriesMade) {
  // A desktop folder on the host, reached through drive Z: as Wine names it.
  platform::testing::TempFolder xdg;
  const std::string made_folder = xdg.path() + "/wine/Programs/Suite";
  std::filesystem::create_directories(made_folder);
  std::ofstream(made_folder + "/Help.desktop") << "[Desktop Entry]\n";
  std::ofstream(xdg.path() + "/wine/Programs/mine.desktop") << "the user's\n";
  platform::testing::RecordingDesktopMenu menu;
  platform.menu = &menu;
  menu.made.folders = {platform::posix::HostToDriveZ(xdg.path() + "/wine/Programs/Suite")};
  menu.made.files = {platform::posix::HostToDriveZ(made_folder + "/Help.desktop")};
  const std::string ours = "\\\\?\\" + menu.made.files[0];
  menu.made.values = {ours, "\\\\?\\unix\\not\\written"};
  menu.on_add = [&] {
    registry.SetString(RootKey::kCurrentUser, platform::kMenuFilesKey, ours, "C:\\x.lnk");
  };
  registry.SetString(RootKey::kCurrentUser, platform::kMenuFilesKey, "\\\\?\\Z:\\mine", "C:\\m.lnk");
  AnswerToInstall();
  ASSERT_EQ(Run(), kExitDone);
  EXPECT_EQ(Uninstall(true), kExitDone);
  EXPECT_FALSE(std::filesystem::exists(made_folder));
  EXPECT_TRUE(std::filesystem::exists(xdg.path() + "/wine/Programs/mine.desktop"));
  platform::RegValue value;
  EXPECT_FALSE(registry.GetValue(RootKey::kCurrentUser, platform::kMenuFilesKey, ours, &value));
  EXPECT_EQ(registry.GetString(RootKey::kCurrentUser, platform::kMenuFilesKey, "\\\\?\\Z:\\mine"),
            "C:\\m.lnk");
  EXPECT_FALSE(FolderThere("C:\\windows\\Installer\\Suite 1"));
}

TEST_F(InstalledProgramRun, LinksOutsideTheStartMenuGetNoMenuEntry) {
  platform::testing::RecordingDesktopMenu menu;
  platform.menu = &menu;
  resources.Add("SETUP", "GLOBAL",
                testing::Lines({"[General]", "Title=Suite 1", "Root=[PROGRAMFILES]\\Tavra\\Suite",
                                "Shortcut=[DESKTOP]\\", "[Comps]", "Global Data=default",
                                "[ShortCuts]", "License=[INSTALL]\\license.txt"}));
  AnswerToInstall();
  ASSERT_EQ(Run(), kExitDone);
  EXPECT_TRUE(menu.calls.empty());
}

}  // namespace
}  // namespace setup
