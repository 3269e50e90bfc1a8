// The checks of a payload's script before a setup is made, over payload
// folders written for each case, and over the shipped payload.
#include "tools/mksetup_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "platform/exception.h"
#include "platform/testing/temp_folder.h"
#include "tests/test_support.h"

namespace tools {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A payload folder with `script` as setup.inf, a licence and one module "app"
// holding bin\notes.exe and Help\notes.hlp.
ScriptCheck Check(const std::string& script, const std::string& licence = "Terms\r\n") {
  // The folder has to last until CheckScript returns, because the module files are listed from
  // disk during the check and not just by ReadPayload.
  platform::testing::TempFolder temp;
  tests::WriteFile(temp.path() + "/setup.inf", script);
  tests::WriteFile(temp.path() + "/License.txt", licence);
  // Two bytes here and four in the help file make the "2 files, 6 bytes" expected of the summary.
  tests::WriteFile(temp.path() + "/modules/app/bin/notes.exe", "MZ");
  tests::WriteFile(temp.path() + "/modules/app/Help/notes.hlp", "help");
  // Takes what ReadPayload writes to its stream, so the tests below see CheckScript's warnings
  // alone.
  std::ostringstream ignored;
  return CheckScript(ReadPayload(temp.path(), ignored));
}

// Covers several lenient paths at once: Bin differs in case from the module's bin and names a
// folder, not a file, and HelpFiles leaves its first two places empty. No HelpFolder or HelpTitle
// is given, so the summary shows their defaults.
const char kGood[] =
    "[General]\r\nTitle=Acme Notes\r\nRoot=[PROGRAMFILES]\\Acme\r\nShortcut=[PROGRAMS]\\Acme\\\r\n"
    "[Comps]\r\nNotes=app\r\n[Paths]\r\nData=[INSTALL]\\Data\\\r\n"
    "[ShortCuts]\r\nNotes=[INSTALL]\\bin\\notes.exe\r\nBin=[INSTALL]\\Bin\r\n"
    "[Integration]\r\nHelpFiles=,,notes\r\nLicenseCaption=Acme Licence\r\n";

TEST(CheckScript, APublishersGoodScriptPassesAndIsSummedUp) {
  // The dash is three bytes in UTF-8 but one in Windows-1252, so finding it unchanged in the
  // summary shows the conversions agree. The second line, More, must not appear.
  const ScriptCheck check = Check(kGood, "Acme Notes \xE2\x80\x93 Licence\r\nMore\r\n");
  EXPECT_THAT(check.warnings, IsEmpty());
  // ElementsAre pins the number of lines and their order as well as their text.
  EXPECT_THAT(check.summary,
              ElementsAre("Setup of \"Acme Notes\"", "  Install root: [PROGRAMFILES]\\Acme",
                          "  Module Notes (app): 2 files, 6 bytes", "  Folder: [INSTALL]\\Data\\",
                          "  Shortcut: [PROGRAMS]\\Acme\\Notes.lnk -> [INSTALL]\\bin\\notes.exe",
                          "  Shortcut: [PROGRAMS]\\Acme\\Bin.lnk -> [INSTALL]\\Bin",
                          "  Help files: notes.hlp in [INSTALL]\\Help\\, registered with Windows "
                          "Help and added to IDE versions 3 to 5 as \"Tavra Development\"",
                          "  Licence \"Acme Licence\": Acme Notes \xE2\x80\x93 Licence"));
}

// Each mistake gets one warning that names where it is and what changes it.
TEST(CheckScript, WarnsOfWhatWouldSurpriseThePublisher) {
  const struct {
    const char* what;
    // Each script has just one thing to warn of. Most set HelpFiles=none, since the module holds
    // none of the default help files and the help phase would otherwise add a second warning.
    std::string script;
    const char* warning;
  } cases[] = {
      {"no title",
       "[General]\r\nRoot=[PROGRAMFILES]\\A\r\n[Comps]\r\nN=app\r\n[Integration]\r\nHelpFiles=none",
       "[General] has no Title"},
      {"no root", "[General]\r\nTitle=A\r\n[Comps]\r\nN=app\r\n[Integration]\r\nHelpFiles=none",
       "[General] has no Root"},
      {"a shortcut to nothing",
       "[General]\r\nTitle=A\r\nRoot=[PROGRAMFILES]\\A\r\nShortcut=[PROGRAMS]\\A\\\r\n[Comps]\r\n"
       "N=app\r\n[ShortCuts]\r\nNotes=[INSTALL]\\bin\\note.exe\r\n[Integration]\r\nHelpFiles=none",
       "line 8: [ShortCuts] Notes=[INSTALL]\\bin\\note.exe: no module installs bin\\note.exe"},
      {"the default shortcut folder",
       "[General]\r\nTitle=A\r\nRoot=[PROGRAMFILES]\\A\r\n[Comps]\r\nN=app\r\n[ShortCuts]\r\n"
       "Notes=[INSTALL]\\bin\\notes.exe\r\n[Integration]\r\nHelpFiles=none",
       "[General] has no Shortcut: the shortcuts would go to [PROGRAMS]\\Tavra\\"},
      {"a folder not under a macro",
       "[General]\r\nTitle=A\r\nRoot=[PROGRAMFILES]\\A\r\n[Comps]\r\nN=app\r\n[Paths]\r\n"
       "Data=C:\\Acme\\Data\r\n[Integration]\r\nHelpFiles=none",
       "line 7: [Paths] Data=C:\\Acme\\Data: not under a folder macro"},
      {"a shortcut folder not under a macro",
       "[General]\r\nTitle=A\r\nRoot=[PROGRAMFILES]\\A\r\nShortcut=C:\\Menu\\\r\n[Comps]\r\nN=app\r\n"
       "[Integration]\r\nHelpFiles=none",
       "line 4: [General] Shortcut=C:\\Menu\\: not under a folder macro"},
      {"the suite's help by default",
       "[General]\r\nTitle=A\r\nRoot=[PROGRAMFILES]\\A\r\n[Comps]\r\nN=app\r\n",
       "would register tavrad3.hlp, tavrad4.hlp, tavrad5.hlp in [INSTALL]\\Help\\"},
      {"named help files none of which is there",
       "[General]\r\nTitle=A\r\nRoot=[PROGRAMFILES]\\A\r\n[Comps]\r\nN=app\r\n[Integration]\r\n"
       "HelpFiles=notes,notes,notes\r\nHelpFolder=[INSTALL]\\Docs",
       "set [Integration] HelpFiles=none to leave the phase out, or name your own with "
       "HelpFiles=, HelpFolder= and HelpTitle="},
  };
  // In the last case, HelpFolder has no closing backslash, so the check looks for Docs\notes.hlp.
  // The module has notes.hlp under Help, and since the folder is under [INSTALL] the matching name
  // alone does not count.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ScriptCheck check = Check(c.script);
    // Exactly one, so a mistake that sets off a second warning fails here. It is an ASSERT because
    // the next line reads element 0.
    ASSERT_EQ(check.warnings.size(), 1u) << ::testing::PrintToString(check.warnings);
    EXPECT_THAT(check.warnings[0], HasSubstr(c.warning));
  }
}

TEST(CheckScript, RefusesWhatTheSetupCouldNotUse) {
  const struct {
    const char* what;
    std::string line;  // put in the script's fourth line
    // A part of the message, since the full text goes on with the list of macros or keys.
    const char* message;
  } cases[] = {
      {"a misspelt macro", "Root=[PROGRAMFILE]\\Acme",
       "setup.inf line 4: [General] Root=[PROGRAMFILE]\\Acme: unknown folder macro [PROGRAMFILE]"},
      {"a macro in lower case", "Shortcut=[programs]\\Acme\\",
       "line 4: [General] Shortcut=[programs]\\Acme\\: unknown folder macro [programs]"},
      {"an unknown key of [Integration]", "[Integration]\r\nHelpFile=none",
       "line 5: [Integration] HelpFile=none: no key of the setup's"},
      {"four help files", "[Integration]\r\nHelpFiles=a,b,c,d",
       "HelpFiles takes three names"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      Check("[General]\r\nTitle=A\r\nSetup=S\r\n" + c.line + "\r\n[Comps]\r\nN=app\r\n");
      // Reached only when Check returns, that is, when nothing was thrown.
      ADD_FAILURE() << "not refused";
    } catch (const platform::Exception& e) {
      EXPECT_THAT(e.Message(), HasSubstr(c.message));
      // Asked of every case, because not every expected message above includes the script's name.
      EXPECT_THAT(e.Message(), HasSubstr("setup.inf"));
    }
  }
}

// Runs the payload from the source tree through the same two steps, so an edit to it that brings a
// warning or a refusal fails here.
TEST(CheckScript, TheShippedPayloadPassesWithoutAWarning) {
  std::ostringstream warnings;
  const ScriptCheck check = CheckScript(ReadPayload(tests::SourceDir() + "/payload", warnings));
  // ReadPayload reports through the stream and CheckScript through its result; both have to be
  // empty.
  EXPECT_EQ(warnings.str(), "");
  EXPECT_THAT(check.warnings, IsEmpty());
  // The title line is pushed first and without condition, so element 0 is there whatever the
  // script holds.
  EXPECT_EQ(check.summary[0], "Setup of \"Tavra Component Suite v1.3 (Delphi 5)\"");
}

}  // namespace
}  // namespace tools
