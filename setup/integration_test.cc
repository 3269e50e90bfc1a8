/*
 * Checks the [Integration] section at two levels: as ReadIntegration parses it from a script in
 * memory, and through whole installations of another publisher's script. The run tests start from
 * a fake IDE 5 whose help files are noted beforehand, and replace the setup script before Run().
 * Afterwards they compare the window's log, the Help key, the IDE's files and the time slept with
 * what the section asks for.
 */
#include "setup/integration.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ini_profile.h"
#include "setup/testing/ide_fixture.h"
#include "setup/testing/run_fixture.h"

namespace setup {
namespace testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The section follows a minimal [General], so an empty argument gives a script without
// [Integration].
Integration ReadFrom(const std::string& section) {
  platform::IniProfile script("[General]\r\nTitle=T\r\n" + section);
  return ReadIntegration(script);
}

TEST(ReadIntegration, WithoutTheSectionTheSuitesOwn) {
  const Integration suite = ReadFrom("");
  EXPECT_EQ(suite.license_caption, "Tavra Development License");
  EXPECT_EQ(suite.help_title, "Tavra Development");
  EXPECT_EQ(suite.help_folder, "[INSTALL]\\Help\\");
  EXPECT_THAT(suite.help_names, ElementsAre("tavrad3", "tavrad4", "tavrad5"));
  EXPECT_TRUE(suite.HelpPhase());
  // Index 2 is major version 5. The folder needs its trailing backslash, since the name is
  // appended directly.
  const HelpFiles five = HelpFilesFor(suite, "C:\\S\\Help\\", 2);
  EXPECT_EQ(five.help_file, "C:\\S\\Help\\tavrad5.hlp");
  EXPECT_EQ(five.contents_file, "C:\\S\\Help\\tavrad5.toc");
}

TEST(ReadIntegration, HelpFilesNamesEachVersionOrNone) {
  const struct {
    const char* value;
    std::array<std::string, 3> names;
  } cases[] = {
      {"none", {"", "", ""}},
      {" None ", {"", "", ""}},
      {"", {"", "", ""}},
      {"acme3,acme4,acme5", {"acme3", "acme4", "acme5"}},
      {" a , b ,c ", {"a", "b", "c"}},
      {",,acme5", {"", "", "acme5"}},
      {"only3", {"only3", "", ""}},
      {"a,b,c,d", {"a", "b", "c"}},
  };
  // A key that is present but empty counts as empty names and does not fall back to the suite's;
  // only a missing key does. The lower-case spelling shows that letter case does not matter in
  // section and key names.
  for (const auto& c : cases) {
    const Integration read = ReadFrom(std::string("[integration]\r\nhelpfiles=") + c.value + "\r\n");
    EXPECT_EQ(read.help_names, c.names) << c.value;
    // The three names joined are empty only when each of them is, which is when the help phase is
    // left out.
    EXPECT_EQ(read.HelpPhase(), !(c.names[0] + c.names[1] + c.names[2]).empty()) << c.value;
    EXPECT_EQ(read.license_caption, "Tavra Development License") << "the other keys keep theirs";
  }
  const Integration partial = ReadFrom("[Integration]\r\nHelpFiles=,,acme5\r\n");
  // A version without a name gives an empty path, not "C:\H\.hlp".
  EXPECT_EQ(HelpFilesFor(partial, "C:\\H\\", 0).help_file, "");
  EXPECT_EQ(HelpFilesFor(partial, "C:\\H\\", 2).contents_file, "C:\\H\\acme5.toc");
}

// Another publisher's script: its own caption and no help phase.
class PublisherRun : public RunFixture {
 protected:
  PublisherRun() {
    InstallFakeIde(platform, 5, "C:\\IDE5");
    // Noted before any run, as the state that the IDE's files are compared with afterwards.
    ide_before = ReadIdeHelpFiles(files, "C:\\IDE5", 5);
  }
  void UseScript(const std::string& integration) {
    resources.Add("SETUP", "GLOBAL",
                  Lines({"[General]", "Title=Acme Notes 2.0", "Root=[PROGRAMFILES]\\Acme\\Notes",
                         "Shortcut=[PROGRAMS]\\Acme Notes\\", "[Comps]", "Notes=d5",
                         "[ShortCuts]", "Notes=[INSTALL]\\D5\\a.pas"}) +
                      "\r\n" + integration);
  }
  // Everything the run wrote to the machine's Help key.
  std::vector<std::string> HelpWrites() const {
    std::vector<std::string> writes;
    for (const std::string& write : registry.writes()) {
      if (write.find("Windows\\Help") != std::string::npos) writes.push_back(write);
    }
    return writes;
  }
  IdeHelpFiles ide_before;
};

TEST_F(PublisherRun, HelpFilesNoneLeavesTheWholePhaseOut) {
  UseScript(Lines({"[Integration]", "LicenseCaption=Acme Licence \xA9 2024", "HelpFiles=none"}));
  AnswerToInstall();
  Answer({frontend::kIdOk});
  ASSERT_EQ(0, Run());

  EXPECT_EQ(ui.LicenseCaption(), "Acme Licence \xA9 2024");
  EXPECT_THAT(ui.Log(), Contains("HideLabel(IntegrateHelp)"));
  // The comma picks out calls that pass the label a further argument, such as
  // SetLabelStyle(IntegrateHelp, Bold); the HideLabel entry closes its bracket right after the
  // name and does not match.
  for (const std::string& entry : ui.Log()) EXPECT_THAT(entry, Not(HasSubstr("IntegrateHelp,")));
  EXPECT_TRUE(ui.Window()->hidden_labels.count(frontend::FinalLabel::kIntegrateHelp));
  EXPECT_THAT(HelpWrites(), IsEmpty());
  EXPECT_FALSE(registry.HasKey(platform::RootKey::kLocalMachine,
                               "Software\\Microsoft\\Windows\\Help"));
  EXPECT_EQ(ReadIdeHelpFiles(files, "C:\\IDE5", 5), ide_before);
  // No help pauses: the module, its entries and the shortcut phase's pause.
  EXPECT_EQ(500u + 3 * 40u + 150u, process.slept());
  EXPECT_EQ("unit a;", Read("C:\\Program Files\\Acme\\Notes\\D5\\a.pas"));
}

// The counterpart with a help phase for one version. Its pauses come to 1020 ms against 770 in the
// run without help: 150 more for the phase and 100 for the version.
TEST_F(PublisherRun, NamedHelpFilesTitleAndFolderReachTheRegistryAndTheIde) {
  UseScript(Lines({"[Integration]", "HelpFiles=,,acme5", "HelpTitle=Acme Notes",
                   "HelpFolder=[INSTALL]\\Docs"}));
  AnswerToInstall();
  Answer({frontend::kIdOk});
  ASSERT_EQ(0, Run());

  // The section is there but lacks LicenseCaption, so that key alone takes its default.
  EXPECT_EQ(ui.LicenseCaption(), "Tavra Development License");
  EXPECT_THAT(ui.Log(), Contains("SetLabelStyle(IntegrateHelp, Bold)"));
  EXPECT_THAT(ui.Log(), Not(Contains("HideLabel(IntegrateHelp)")));
  // Exactly one write: the two empty names before "acme5" put nothing in the registry.
  EXPECT_THAT(HelpWrites(), ElementsAre(HasSubstr("acme5.hlp")));
  // The script gives the folder without a trailing backslash; the registered path has one.
  EXPECT_EQ(registry.GetString(platform::RootKey::kLocalMachine,
                               "Software\\Microsoft\\Windows\\Help", "acme5.hlp"),
            "C:\\Program Files\\Acme\\Notes\\Docs\\");
  const IdeHelpFiles ide = ReadIdeHelpFiles(files, "C:\\IDE5", 5);
  // Comparing the whole text shows that the line was added at the end and that the rest was left
  // as it was.
  EXPECT_EQ(ide.ohc, ide_before.ohc + ":INDEX Acme Notes=acme5.toc\r\n");
  EXPECT_EQ(ide.ohl, ide_before.ohl + ":LINK acme5.hlp\r\n");
  // One version's call: one pause of 100 ms.
  EXPECT_EQ(500u + 3 * 40u + 2 * 150u + 100u, process.slept());
}

}  // namespace
}  // namespace testing
}  // namespace setup
