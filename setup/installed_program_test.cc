// The entry with the installed programs and the copy of the setup file: what
// an installation writes, and that the uninstall takes exactly that away.
#include "setup/installed_program.h"

#include <gtest/gtest.h>

#include "frontend/unattended/unattended_front_end.h"
#include "setup/admin_main.h"
#include "setup/exit_codes.h"
#include <array>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/posix/wine_menu_builder.h"
#include "platform/testing/recording_desktop_menu.h"
#include "platform/testing/temp_folder.h"
#include "setup/install_record.h"
#include "setup/path_routines.h"
#include "setup/testing/run_fixture.h"

namespace setup {
namespace {

using platform::RootKey;

// Installs and uninstalls a small suite on the fixture's test platform and checks what each run
// leaves in the registry and the file system. A test sets up its platform first, calls
// AnswerToInstall and then Run. Uninstall works on the same registry and files, so it meets what
// that installation left. Tests on menu entries lay down another program's or the user's things
// beside the suite's own and check that only the suite's go. Those that watch the menu builder
// hang a recording one into the platform before Run.
constexpr char kKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Suite 1";
constexpr char kCopy[] = "C:\\windows\\Installer\\Suite 1\\setup.exe";

class InstalledProgramRun : public testing::RunFixture {
 protected:
  // Registry writes the run had made when the menu builder was called. It is filled in by an
  // on_add callback and stays 0 if that is not called.
  size_t menu_writes = 0;
  // Goes through RunSettings as the real entries do, but with empty RunServices: no progress, log
  // or stop signal is handed over. Returns the exit code.
  int Uninstall(bool unattended) {
    Settings settings;
    settings.action = Action::kUninstall;
    settings.unattended = unattended;
    frontend::unattended::UnattendedFrontEnd quiet;
    // The cast makes the choice a reference to the base class, so the chosen front end itself is
    // passed on.
    return RunSettings(platform, unattended ? static_cast<frontend::FrontEnd&>(quiet) : ui,
                       settings, RunServices{});
  }
  // Reads a number from the suite's entry. A missing value, or one that is not four bytes long,
  // gives 0xFFFFFFFF, which none of the expected sizes and flags equals, so the comparison fails
  // instead of passing by chance.
  uint32_t Dword(const std::string& name) {
    platform::RegValue value;
    if (!registry.GetValue(RootKey::kLocalMachine, kKey, name, &value) || value.data.size() != 4)
      return 0xFFFFFFFF;
    uint32_t number = 0;
    // The bytes lie lowest first, so the loop starts at the last: 03 00 00 00 gives 0, 0, 0 and
    // then 3. Without the cast a byte from 0x80 up could be extended with its sign and overwrite
    // the higher bytes.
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
  // The quotes belong to the value: the path has a blank in "Suite 1", and without them a command
  // line would be split there.
  EXPECT_EQ(text("UninstallString"), std::string("\"") + kCopy + "\" --uninstall");
  EXPECT_EQ(text("QuietUninstallString"), std::string("\"") + kCopy + "\" --uninstall --unattended");
  // 12 + 22 + 4 bytes of payload: one KB begun.
  EXPECT_EQ(Dword("EstimatedSize"), 1u);
  // With these two values at 1, Windows' list of programs offers no change and no repair, only the
  // removal.
  EXPECT_EQ(Dword("NoModify"), 1u);
  EXPECT_EQ(Dword("NoRepair"), 1u);
}

// The added HELP archive takes the place of the 4-byte one, while the other 34 bytes (12 + 22)
// stay. Its file has 2048 - 34 + 1 = 2015 bytes, and 2015 + 34 = 2049 is one byte more than two
// KB. Rounding down or to the nearest KB would give 2, so only rounding up gives 3.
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
  // This value lies in the suite's own key. It can survive only if the uninstall deletes its
  // values by name and leaves a key that still holds something.
  registry.SetString(RootKey::kLocalMachine, kKey, "Comments", "the user's note");
  AnswerToInstall();
  ASSERT_EQ(Run(), kExitDone);
  EXPECT_EQ(Uninstall(true), kExitDone);
  EXPECT_FALSE(FileThere(kCopy));
  EXPECT_FALSE(FolderThere("C:\\windows\\Installer\\Suite 1"));
  // The values the installation is seen to write in the first test; a value added to the entry
  // belongs in both places.
  for (const char* name : {"DisplayName", "InstallLocation", "EstimatedSize", "UninstallString",
                           "QuietUninstallString", "NoModify", "NoRepair"}) {
    platform::RegValue value;
    EXPECT_FALSE(registry.GetValue(RootKey::kLocalMachine, kKey, name, &value)) << name;
  }
  EXPECT_EQ(registry.GetString(RootKey::kLocalMachine, kKey, "Comments"), "the user's note");
  EXPECT_EQ(registry.GetString(RootKey::kLocalMachine, other, "DisplayName"), "Other");
}

TEST_F(InstalledProgramRun, TheCopyRunningTheUninstallGoesWithItsFoldersOnceItHasEnded) {
  AnswerToInstall();
  ASSERT_EQ(Run(), kExitDone);
  // The list started the copy, which Windows keeps while it runs.
  files.running_program = kCopy;
  EXPECT_EQ(Uninstall(true), kExitDone);
  // The uninstall succeeds although the file is still there: the deletion is put off, not failed.
  EXPECT_TRUE(FileThere(kCopy));
  // One request with three paths, in the order they must go: the file first, then its folder, then
  // the one above, since a folder can be removed only once it is empty.
  ASSERT_EQ(process.removals_when_ended,
            (std::vector<std::vector<std::string>>{
                {kCopy, "C:\\windows\\Installer\\Suite 1\\", "C:\\windows\\Installer\\"}}));
  // Only the copy is left for the end: the record went with the uninstall.
  EXPECT_FALSE(FileThere(RecordFile(InstallationDataFolder(files, "Suite 1"))));
  // The program has to count as ended before the put-off removal runs, or the copy would still be
  // held.
  files.running_program.clear();
  process.End();
  EXPECT_FALSE(FolderThere("C:\\windows\\Installer"));
  EXPECT_TRUE(FolderThere("C:\\windows"));
}

TEST_F(InstalledProgramRun, UninstallDeletesNoFileButTheCopyWhateverTheEntryNames) {
  // The entry's command, changed after the installation, names a file of the
  // user's, a name leading out of the copy's folder, or the folder itself.
  const std::string mine = "C:\\Users\\me\\notes.txt";
  const std::string folder = "C:\\windows\\Installer\\Suite 1\\";
  // From the copy's folder, three steps up lead to C:\, so the second name reaches the same
  // notes.txt as the first. The third is C:\windows\Installer.
  for (const std::string& named : {mine, folder + "..\\..\\..\\Users\\me\\notes.txt",
                                   folder + "..", folder}) {
    SCOPED_TRACE(named);
    // Each pass installs again, so the entry is written afresh before its command is changed.
    AnswerToInstall();
    ASSERT_EQ(Run(), kExitDone);
    ForceFolder(files, "C:\\Users\\me");
    platform::testing::WriteWholeFile(files, mine, "mine");
    registry.SetString(RootKey::kLocalMachine, kKey, "UninstallString",
                       "\"" + named + "\" --uninstall");
    EXPECT_EQ(Uninstall(true), kExitDone);
    EXPECT_EQ(Read(mine), "mine");
    EXPECT_TRUE(FolderThere("C:\\windows"));
  }
}

// The installation's other files in the copy's folder are no copy to
// delete, whatever the entry's command names.
TEST_F(InstalledProgramRun, TheEntryNamesACopyOnlyByTheCopysOwnName) {
  AnswerToInstall();
  ASSERT_EQ(Run(), kExitDone);
  const std::string folder = "C:\\windows\\Installer\\Suite 1\\";
  // The control: with the command as installed, the copy is found. The empty results below
  // therefore come from the changed name alone.
  EXPECT_EQ(InstalledProgramCopy(platform, "Suite 1"), folder + "setup.exe");
  // Names in both letter cases, so that a check for particular spellings would not do.
  for (const char* name : {"record.txt", "RECORD.TXT", "1.old", "12.OLD", "menu entries.txt"}) {
    SCOPED_TRACE(name);
    registry.SetString(RootKey::kLocalMachine, kKey, "UninstallString",
                       "\"" + folder + name + "\" --uninstall");
    EXPECT_EQ(InstalledProgramCopy(platform, "Suite 1"), "");
  }
}

// A backslash separates registry keys: left as it is, this title would give a key "B v1" below a
// key "A". It becomes a hyphen.
TEST_F(InstalledProgramRun, ABackslashInTheTitleMakesNoKeyBelow) {
  EXPECT_EQ(UninstallKeyPath("A\\B v1"),
            "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\A-B v1");
}

TEST_F(InstalledProgramRun, ACopyThatCannotBeWrittenFailsTheRunBeforeTheEntry) {
  // A file where the copy's folder would be.
  ForceFolder(files, "C:\\windows\\Installer");
  // A folder cannot be made where a file of that name stands, so the copy has no place to go.
  platform::testing::WriteWholeFile(files, "C:\\windows\\Installer\\Suite 1", "in the way");
  AnswerToInstall();
  Run();
  // The copy comes before the entry, so a failure here leaves no listed program whose uninstall
  // command leads nowhere.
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
  // Taken after the test's own SetString, so that only the writes of the run are counted.
  const size_t writes_before = registry.writes().size();
  // Notes the count at the moment of the call. One more write afterwards would make the final
  // count larger and fail the last check.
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
  // The user's file lies one folder above the suite's, so the suite's folder can go while its
  // parent must stay.
  std::ofstream(xdg.path() + "/wine/Programs/mine.desktop") << "the user's\n";
  platform::testing::RecordingDesktopMenu menu;
  platform.menu = &menu;
  menu.made.folders = {platform::posix::HostToDriveZ(xdg.path() + "/wine/Programs/Suite")};
  menu.made.files = {platform::posix::HostToDriveZ(made_folder + "/Help.desktop")};
  const std::string ours = "\\\\?\\" + menu.made.files[0];
  // The second name is never written to the registry. MakeMenuEntries keeps only the names it
  // finds there, so this one is dropped.
  menu.made.values = {ours, "\\\\?\\unix\\not\\written"};
  // The value appears during the call, as the menu builder would write it; MakeMenuEntries looks
  // for the values only after AddEntries has returned.
  menu.on_add = [&] {
    registry.SetString(RootKey::kCurrentUser, platform::kMenuFilesKey, ours, "C:\\x.lnk");
  };
  registry.SetString(RootKey::kCurrentUser, platform::kMenuFilesKey, "\\\\?\\Z:\\mine", "C:\\m.lnk");
  AnswerToInstall();
  ASSERT_EQ(Run(), kExitDone);
  // Files go before folders, so the suite's folder is empty when its turn comes.
  EXPECT_EQ(Uninstall(true), kExitDone);
  EXPECT_FALSE(std::filesystem::exists(made_folder));
  EXPECT_TRUE(std::filesystem::exists(xdg.path() + "/wine/Programs/mine.desktop"));
  platform::RegValue value;
  EXPECT_FALSE(registry.GetValue(RootKey::kCurrentUser, platform::kMenuFilesKey, ours, &value));
  EXPECT_EQ(registry.GetString(RootKey::kCurrentUser, platform::kMenuFilesKey, "\\\\?\\Z:\\mine"),
            "C:\\m.lnk");
  // The list of menu entries is kept with the copy, so it has to be deleted as well before this
  // folder can go.
  EXPECT_FALSE(FolderThere("C:\\windows\\Installer\\Suite 1"));
}

// What Wine's shell made as setup.exe saved its links, the way the Windows
// program meets it at uninstall: no list of its own, only the menu builder's
// values naming the links. Another program's entries share the upper menu
// folders and an icon.
TEST_F(InstalledProgramRun, UninstallTakesWhatWinesShellMadeForItsLinksOnly) {
  platform::testing::TempFolder xdg;
  const std::string data = xdg.path() + "/data", menus = xdg.path() + "/config/menus/applications-merged";
  const std::string apps = data + "/applications/wine/Programs", dirs = data + "/desktop-directories";
  const std::string icons = data + "/icons/hicolor";
  for (const std::string& folder : {apps + "/Tavra/Suite", apps + "/Other", dirs, menus,
                                    icons + "/16x16/apps", icons + "/32x32/apps"}) {
    std::filesystem::create_directories(folder);
  }
  const auto write = [](const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
  };
  // Puts each Directory element on a line of its own, since the uninstall's reader takes at most
  // one from a line. The menus stand side by side, not nested, which makes no difference to a
  // reader that goes line by line.
  const auto menu = [](std::vector<std::string> names) {
    std::string text = "<Menu>\n  <Name>Applications</Name>\n";
    for (const std::string& name : names) {
      text += "  <Menu>\n    <Name>" + name + "</Name>\n    <Directory>" + name + ".directory</Directory>\n";
    }
    return text + "</Menu>\n";
  };
  // One link below is spelled LICENSE.LNK on purpose: links are compared in upper case, so its
  // value still counts as the suite's.
  const std::string suite = std::string(testing::kPrograms) + "\\Tavra\\Suite\\";
  // File, its text, the link its value names ("" for none).
  const std::vector<std::array<std::string, 3>> laid = {
      {apps + "/Tavra/Suite/Help.desktop", "[Desktop Entry]\nIcon=E68F_help.0\n", suite + "Help.lnk"},
      {apps + "/Tavra/Suite/License.desktop", "[Desktop Entry]\nIcon=1A2B_note.0\n",
       suite + "LICENSE.LNK"},
      {apps + "/Other/Tool.desktop", "[Desktop Entry]\nIcon=1A2B_note.0\n", "C:\\Other\\Tool.lnk"},
      {menus + "/wine-Programs-Tavra-Suite-Help.menu",
       menu({"wine-Programs", "wine-Programs-Tavra", "wine-Programs-Tavra-Suite"}), suite + "Help.lnk"},
      {menus + "/wine-Programs-Tavra-Suite-License.menu",
       menu({"wine-Programs", "wine-Programs-Tavra", "wine-Programs-Tavra-Suite"}),
       suite + "License.lnk"},
      {menus + "/wine-Programs-Other-Tool.menu", menu({"wine-Programs", "wine-Programs-Other"}),
       "C:\\Other\\Tool.lnk"},
      // A value of ours naming no menu file: the value goes, the file stays.
      {xdg.path() + "/notes.txt", "the user's", suite + "Help.lnk"},
      {dirs + "/wine-Programs.directory", "", ""},
      {dirs + "/wine-Programs-Tavra.directory", "", ""},
      {dirs + "/wine-Programs-Tavra-Suite.directory", "", ""},
      {dirs + "/wine-Programs-Other.directory", "", ""},
      {icons + "/16x16/apps/E68F_help.0.png", "png", ""},
      {icons + "/32x32/apps/E68F_help.0.png", "png", ""},
      {icons + "/16x16/apps/1A2B_note.0.png", "png", ""},
  };
  shell.WriteLinkFiles();
  AnswerToInstall();
  ASSERT_EQ(Run(), kExitDone);
  // Laid down after the installation, which therefore knows nothing of these files: the uninstall
  // can find them only through the registry values.
  for (const auto& [path, text, link] : laid) {
    write(path, text);
    // The posix file system reaches the host through drive Z:; Wine names
    // the files "\\?\unix\...", which the Windows program opens as they are.
    if (!link.empty()) {
      registry.SetString(RootKey::kCurrentUser, platform::kMenuFilesKey,
                         platform::posix::HostToDriveZ(path), link);
    }
  }
  EXPECT_EQ(Uninstall(true), kExitDone);
  // The help icon is named by the suite alone and goes in both sizes, which empties 32x32 but not
  // 16x16. The note icon stays because Tool.desktop names it too, and wine-Programs.directory
  // because the other program's menu file does.
  const std::set<std::string> gone = {
      apps + "/Tavra", dirs + "/wine-Programs-Tavra.directory",
      dirs + "/wine-Programs-Tavra-Suite.directory", menus + "/wine-Programs-Tavra-Suite-Help.menu",
      menus + "/wine-Programs-Tavra-Suite-License.menu", icons + "/32x32",
      icons + "/16x16/apps/E68F_help.0.png"};
  for (const std::string& path : gone) EXPECT_FALSE(std::filesystem::exists(path)) << path;
  for (const auto& [path, text, link] : laid) {
    bool below_gone = false;
    // True when the path begins with one of the removed paths, so "/Tavra" covers both .desktop
    // files below it.
    for (const std::string& g : gone) below_gone |= path.compare(0, g.size(), g) == 0;
    if (below_gone) continue;
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
    platform::RegValue value;
    // Of the files that stay, only Tool's two still have a value. For notes.txt the value is gone
    // although the file remains; the others never had one.
    EXPECT_EQ(registry.GetValue(RootKey::kCurrentUser, platform::kMenuFilesKey,
                                platform::posix::HostToDriveZ(path), &value),
              link == "C:\\Other\\Tool.lnk")
        << path;
  }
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
  // The only link goes to the desktop. With no Start menu link the builder is not called at all,
  // rather than called with an empty list.
  EXPECT_TRUE(menu.calls.empty());
}

// A key the registry refuses is named with the registry's reason.
TEST_F(InstalledProgramRun, AnEntryThatCannotBeMadeSaysWhy) {
  registry.SetReadOnly(RootKey::kLocalMachine, true);
  InstalledProgram program;
  program.title = "Suite 1";
  program.root = testing::kRoot;
  try {
    // Called directly, not through a run, so that the exception itself reaches the test. The last
    // argument is the copy's folder, not the file.
    RegisterInstalledProgram(platform, program, "C:\\windows\\Installer\\Suite 1");
    FAIL() << "no exception";
  } catch (const platform::Exception& e) {
    EXPECT_EQ(std::string(e.what()), std::string("Cannot create registry key \"HKLM\\") + kKey +
                                         "\". Access is denied.");
  }
}

}  // namespace
}  // namespace setup
