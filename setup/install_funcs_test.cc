#include "setup/install_funcs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/exception.h"
#include "setup/run_fixture_test_util.h"

namespace setup {
namespace {

TEST(PathRoutinesTest, AddBackslash) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "\\"}, {"C:\\a", "C:\\a\\"}, {"C:\\a\\", "C:\\a\\"}, {"C:\\a\\\\", "C:\\a\\\\"}, {"C:", "C:\\"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(expected, AddBackslash(text)) << text;
}

TEST(PathRoutinesTest, StripBrackets) {
  const std::pair<const char*, const char*> cases[] = {
      {"[APPDATA]", "APPDATA"}, {"[ProgramFilesDir]", "ProgramFilesDir"},
      {"[]", ""},               {"[", ""},
      {"", ""},                 {"abc", "b"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(expected, StripBrackets(text)) << text;
}

// Values as a 64-bit prefix holds them, with the shipped install root.
FolderMacros ShippedMacros() {
  FolderMacros macros;
  macros.Set(FolderMacros::kWindows, "C:\\windows\\");
  macros.Set(FolderMacros::kSystem, "C:\\windows\\system32\\");
  macros.Set(FolderMacros::kInstall, "[PROGRAMFILES]\\Tavra\\Component Suite");
  macros.Set(FolderMacros::kAppData, "C:\\users\\me\\AppData\\Roaming");
  macros.Set(FolderMacros::kDesktop, "C:\\users\\me\\Desktop");
  macros.Set(FolderMacros::kPersonal, "C:\\users\\me\\Documents");
  macros.Set(FolderMacros::kPrograms, "C:\\users\\me\\Start Menu\\Programs");
  macros.Set(FolderMacros::kStartMenu, "C:\\users\\me\\Start Menu");
  macros.Set(FolderMacros::kStartup, "C:\\users\\me\\Start Menu\\Programs\\StartUp");
  macros.Set(FolderMacros::kProgramFiles, "C:\\Program Files");
  return macros;
}

TEST(ExpandMacrosTest, ReplacesEveryMacroOnce) {
  const FolderMacros macros = ShippedMacros();
  const std::pair<const char*, const char*> cases[] = {
      {"[INSTALL]\\Help\\", "C:\\Program Files\\Tavra\\Component Suite\\Help\\"},
      {"[PROGRAMS]\\Tavra\\Component Suite\\Help.lnk",
       "C:\\users\\me\\Start Menu\\Programs\\Tavra\\Component Suite\\Help.lnk"},
      // The system folders carry their own backslash: a script's one doubles it.
      {"[WINDOWS]\\help", "C:\\windows\\\\help"},
      {"[SYSTEM]x[SYSTEM]", "C:\\windows\\system32\\xC:\\windows\\system32\\"},
      {"[START MENU]|[STARTUP]|[DESKTOP]|[APPDATA]|[PERSONAL]",
       "C:\\users\\me\\Start Menu|C:\\users\\me\\Start Menu\\Programs\\StartUp|"
       "C:\\users\\me\\Desktop|C:\\users\\me\\AppData\\Roaming|C:\\users\\me\\Documents"},
      // Matched byte for byte; unknown bracketed words stay.
      {"[programs]\\x", "[programs]\\x"},
      {"[FOO]\\[Install]", "[FOO]\\[Install]"},
      {"", ""},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(expected, macros.ExpandMacros(text)) << text;
}

// Text one pass inserts is searched by the later passes only, so the order of
// the passes decides what a macro inside a value becomes.
TEST(ExpandMacrosTest, OrderDecidesWhatValuesHoldingMacrosBecome) {
  struct Case {
    const char* token;
    const char* value;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      // Inside the install root, macros after [INSTALL] expand...
      {FolderMacros::kInstall, "[APPDATA]\\Suite", "[INSTALL]\\x", "C:\\users\\me\\AppData\\Roaming\\Suite\\x"},
      // ...while [WINDOWS], [SYSTEM] and [INSTALL] itself stay as written.
      {FolderMacros::kInstall, "[SYSTEM]Suite", "[INSTALL]\\x", "[SYSTEM]Suite\\x"},
      {FolderMacros::kInstall, "[WINDOWS]Suite", "[INSTALL]\\x", "[WINDOWS]Suite\\x"},
      {FolderMacros::kInstall, "[INSTALL]\\a", "[INSTALL]\\x", "[INSTALL]\\a\\x"},
      // The last macro's value is searched by no pass.
      {FolderMacros::kProgramFiles, "[APPDATA]\\PF", "[PROGRAMFILES]", "[APPDATA]\\PF"},
      {FolderMacros::kWindows, "[PROGRAMFILES]\\W\\", "[WINDOWS]", "C:\\Program Files\\W\\"},
      // An empty value removes the token: a missing shell folder lands at the
      // root of the current drive.
      {FolderMacros::kPrograms, "", "[PROGRAMS]\\Tavra\\", "\\Tavra\\"},
  };
  for (const Case& c : cases) {
    FolderMacros macros = ShippedMacros();
    macros.Set(c.token, c.value);
    EXPECT_EQ(c.expected, macros.ExpandMacros(c.text)) << c.token << "=" << c.value;
  }
}

TEST(ExpandMacrosTest, AllValuesStartEmpty) {
  EXPECT_EQ("\\\\Tavra\\", FolderMacros().ExpandMacros("[WINDOWS]\\[INSTALL][PROGRAMS]\\Tavra\\"));
  EXPECT_THROW(FolderMacros().Set("[programs]", "x"), platform::Exception);
}


using ::testing::ElementsAre;
using platform::RootKey;

const char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char kVersionKey[] = "Software\\Microsoft\\Windows\\CurrentVersion";

class FolderMacrosTest : public testing::RunFixture {};

TEST_F(FolderMacrosTest, LoadsSystemFoldersAndShellFolders) {
  registry.SetString(RootKey::kCurrentUser, kShellFolders, "AppData", "C:\\users\\me\\AppData");
  registry.SetString(RootKey::kCurrentUser, kShellFolders, "personal", "C:\\users\\me\\Documents");
  registry.SetString(RootKey::kCurrentUser, kShellFolders, "Start Menu", "%USERPROFILE%\\SM",
                     platform::kRegExpandSz);
  registry.SetValue(RootKey::kCurrentUser, kShellFolders, "Startup", platform::kRegSz,
                    std::string("C:\\SU\0junk\0", 11));
  registry.SetDword(RootKey::kCurrentUser, kShellFolders, "Desktop", 7);

  const FolderMacros macros = LoadFolderMacros(platform);
  EXPECT_EQ("C:\\windows\\", macros.Value(FolderMacros::kWindows));
  EXPECT_EQ("C:\\windows\\system32\\", macros.Value(FolderMacros::kSystem));
  EXPECT_EQ("", macros.Value(FolderMacros::kInstall));
  EXPECT_EQ("C:\\users\\me\\AppData", macros.Value(FolderMacros::kAppData));
  EXPECT_EQ("", macros.Value(FolderMacros::kDesktop));  // not a string
  EXPECT_EQ("C:\\users\\me\\Documents", macros.Value(FolderMacros::kPersonal));
  EXPECT_EQ(testing::kPrograms, macros.Value(FolderMacros::kPrograms));
  EXPECT_EQ("%USERPROFILE%\\SM", macros.Value(FolderMacros::kStartMenu));  // not expanded
  EXPECT_EQ("C:\\SU", macros.Value(FolderMacros::kStartup));               // up to the zero
  EXPECT_EQ(testing::kProgramFiles, macros.Value(FolderMacros::kProgramFiles));
}

// Keys are opened with full access: a hive the user cannot write leaves its
// macros empty, as a missing key does.
TEST_F(FolderMacrosTest, KeysThatDoNotOpenLeaveTheirMacrosEmpty) {
  platform::testing::MemoryRegistry empty;
  platform::Platform bare{files, empty, resources, profiles, shell, process, startup};
  const FolderMacros missing = LoadFolderMacros(bare);
  EXPECT_EQ("", missing.Value(FolderMacros::kPrograms));
  EXPECT_EQ("", missing.Value(FolderMacros::kProgramFiles));
  EXPECT_EQ("\\Tavra\\", missing.ExpandMacros("[PROGRAMS]\\Tavra\\"));

  registry.SetReadOnly(RootKey::kLocalMachine, true);
  const FolderMacros locked = LoadFolderMacros(platform);
  EXPECT_EQ("", locked.Value(FolderMacros::kProgramFiles));
  EXPECT_EQ(testing::kPrograms, locked.Value(FolderMacros::kPrograms));
}

TEST_F(FolderMacrosTest, ReadRegStringGivesDefaultOnlyForUnreadableValues) {
  registry.SetString(RootKey::kLocalMachine, kVersionKey, "Text", "value");
  registry.SetDword(RootKey::kLocalMachine, kVersionKey, "Number", 1);
  auto key = registry.OpenKey(RootKey::kLocalMachine, kVersionKey, platform::RegAccess::kAll);
  ASSERT_NE(nullptr, key);
  EXPECT_EQ("value", ReadRegString(*key, "[Text]", "default"));
  EXPECT_EQ("", ReadRegString(*key, "[Missing]", "default"));
  EXPECT_EQ("default", ReadRegString(*key, "[Number]", "default"));
}

class RunRoutinesTest : public testing::RunFixture {
 protected:
  SetupRun run{platform, ui};
};

TEST_F(RunRoutinesTest, WorkFolderGetsBackslashBeforeItsName) {
  struct TempWithoutBackslash : platform::testing::ForwardingFileSystem {
    using ForwardingFileSystem::ForwardingFileSystem;
    std::string TempPath() override { return "C:\\TEMP"; }
  } temp(files);
  EXPECT_EQ("C:\\TEMP\\_TavraSetup.dir", GetWorkFolder(temp));
  EXPECT_EQ(testing::kWork, GetWorkFolder(files));
}

// The install root is the script's raw text; without one it is the default,
// whose trailing backslash doubles the one a path writes after the macro.
TEST_F(RunRoutinesTest, InitSetupKeepsTheRawInstallRoot) {
  const std::pair<std::string, const char*> cases[] = {
      {testing::SmallScript(), "[PROGRAMFILES]\\Tavra\\Suite"},
      {testing::Lines({"[general]", "ROOT=[SYSTEM]x"}), "[SYSTEM]x"},
      {testing::Lines({"[General]", "Title=T"}), "c:\\program files\\tavra\\"},
  };
  for (const auto& [script, install] : cases) {
    resources.Add("Setup", "GLOBAL", script);
    ui.QueueMessageBoxAnswer(frontend::kIdYes);
    EXPECT_TRUE(run.InitSetup());
    EXPECT_EQ(install, run.macros.Value(FolderMacros::kInstall));
    EXPECT_TRUE(run.CleanupSetup());
  }
  EXPECT_EQ("c:\\program files\\tavra\\\\Help\\", run.ExpandMacros("[INSTALL]\\Help\\"));
}

// A work folder that cannot be written stops InitSetup with the system's
// reason, before the question; the clean-up still succeeds.
TEST_F(RunRoutinesTest, InitSetupRaisesWhenTheWorkFolderCannotBeWritten) {
  struct NoCreate : platform::testing::ForwardingFileSystem {
    using ForwardingFileSystem::ForwardingFileSystem;
    std::unique_ptr<platform::File> CreateFile(const std::string& path) override {
      throw platform::Exception("Cannot create file \"" + path + "\". Access is denied.");
    }
  } read_only(files);
  platform::Platform locked{read_only, registry, resources, profiles, shell, process, startup};
  SetupRun locked_run(locked, ui);
  try {
    locked_run.InitSetup();
    ADD_FAILURE() << "InitSetup did not raise";
  } catch (const platform::Exception& error) {
    EXPECT_EQ(std::string("Cannot create file \"") + testing::kWork +
                  "\\setup.inf\". Access is denied.",
              error.Message());
  }
  EXPECT_TRUE(ui.MessageBoxes().empty());
  EXPECT_EQ(nullptr, locked_run.SetupIni);
  EXPECT_TRUE(locked_run.CleanupSetup());
}

// [Paths] values are expanded and given a backslash; an empty one creates
// nothing, and missing parents are made on the way.
TEST_F(RunRoutinesTest, CreatePathsMakesEveryFolderWithItsParents) {
  resources.Add("Setup", "GLOBAL",
                testing::Lines({"[General]", "Root=C:\\Suite", "[Paths]", "Deep=[INSTALL]\\a\\b\\c",
                                "Empty=", "Same=[INSTALL]\\a\\"}));
  ui.QueueMessageBoxAnswer(frontend::kIdYes);
  ASSERT_TRUE(run.InitSetup());
  files.folders_created.clear();
  EXPECT_TRUE(run.CreatePaths());
  EXPECT_THAT(files.folders_created,
              ElementsAre("C:\\Suite", "C:\\Suite\\a", "C:\\Suite\\a\\b", "C:\\Suite\\a\\b\\c"));
  run.CleanupSetup();
}

// Leftovers of an earlier run are emptied with this run's files; a sub-folder
// survives, and then so does the work folder.
TEST_F(RunRoutinesTest, CleanupDeletesTopLevelFilesAndLeavesSubFolders) {
  ASSERT_TRUE(ForceFolder(files, std::string(testing::kWork) + "\\sub\\"));
  files.CreateFile(std::string(testing::kWork) + "\\old.dat");
  files.CreateFile(std::string(testing::kWork) + "\\sub\\kept.txt");
  ui.QueueMessageBoxAnswer(frontend::kIdYes);
  ASSERT_TRUE(run.InitSetup());

  EXPECT_TRUE(run.CleanupSetup());
  EXPECT_EQ(nullptr, run.SetupIni);
  EXPECT_FALSE(FileThere(std::string(testing::kWork) + "\\old.dat"));
  EXPECT_FALSE(FileThere(std::string(testing::kWork) + "\\setup.inf"));
  EXPECT_FALSE(FileThere(std::string(testing::kWork) + "\\License.txt"));
  EXPECT_TRUE(FileThere(std::string(testing::kWork) + "\\sub\\kept.txt"));
  EXPECT_TRUE(FolderThere(testing::kWork));
}

TEST(DefaultHandlerTest, EndsTheTextWithAFullStop) {
  const std::pair<const char*, const char*> cases[] = {
      {"Unable to create directory", "Unable to create directory."},
      {"List index out of bounds (0)", "List index out of bounds (0)."},
      {"Already ends.", "Already ends."},
      {"", "."},
  };
  for (const auto& [message, shown] : cases) {
    frontend::scripted::ScriptedFrontEnd ui;
    ui.SetApplicationTitle("Setup");
    ShowException(ui, message);
    ASSERT_EQ(1u, ui.MessageBoxes().size());
    EXPECT_EQ(shown, ui.MessageBoxes()[0].text);
    EXPECT_EQ("Setup", ui.MessageBoxes()[0].caption);
    EXPECT_EQ(frontend::kMbIconHand | frontend::kMbOk, ui.MessageBoxes()[0].style);
  }
}

}  // namespace
}  // namespace setup
