#include "setup/install_funcs.h"

#include <gtest/gtest.h>

#include "platform/exception.h"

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

TEST(PathRoutinesTest, FolderPart) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\a\\b.lnk", "C:\\a\\"}, {"C:b.lnk", "C:"}, {"\\b.lnk", "\\"},
      {"b.lnk", ""},               {"C:\\a\\", "C:\\a\\"},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(expected, FolderPart(path)) << path;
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

}  // namespace
}  // namespace setup
