#include "setup/folder_macros.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/exception.h"
#include "setup/testing/run_fixture.h"

namespace setup {
namespace {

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

}  // namespace
}  // namespace setup
