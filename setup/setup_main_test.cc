#include "setup/setup_main.h"

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/testing/temp_folder.h"
#include "setup/exit_codes.h"
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/exception.h"
#include "setup/frm_main.h"
#include "setup/path_routines.h"
#include "setup/testing/run_fixture.h"

namespace setup {
namespace testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SetupMainTest : public RunFixture {};

TEST_F(SetupMainTest, WholeRunInOrder) {
  AnswerToInstall();
  Answer({frontend::kIdOk});
  EXPECT_EQ(0, Run());

  EXPECT_THAT(
      ui.Log(),
      ElementsAre(
          "SetApplicationTitle(Setup)",
          "MessageBox(kApplication, This will install Suite 1\r\rDo you wish to continue, Setup, "
          "0x44) -> 6",
          "ShowLicenseDialog(2 lines) -> 1", "CreateInstallWindow",
          "SetCaption(Installing Suite 1)", "PostStartInstall", "RunMessageLoop", "OnStartInstall",
          "ProcessMessages",                                             // WMStartInstall
          "SetModuleName(Global Data)", "ProcessMessages",               // first name shown
          "SetOverallMax(3)",                                            // after the folders
          "Sleep(500)", "ProcessMessages",                               // module 1
          "SetModuleProgress(0)", "SetModuleName(Global Data)",          //
          "SetModuleProgress(100)", "ProcessMessages", "Sleep(40)",      // its one entry
          "SetOverallPosition(1)",                                       //
          "Sleep(500)", "ProcessMessages",                               // module 2
          "SetModuleProgress(0)", "SetModuleName(Components)",           //
          "SetModuleProgress(0)", "ProcessMessages", "Sleep(40)",        // three entries
          "SetModuleProgress(50)", "ProcessMessages", "Sleep(40)",       //
          "SetModuleProgress(100)", "ProcessMessages", "Sleep(40)",      //
          "SetOverallPosition(2)",                                       //
          "Sleep(500)", "ProcessMessages",                               // module 3
          "SetModuleProgress(0)", "SetModuleName(Help File)",            //
          "SetModuleProgress(100)", "ProcessMessages", "Sleep(40)",      //
          "SetOverallPosition(3)",                                       //
          "ShowFinalPanel", "SetCancelEnabled(false)", "ProcessMessages",
          "SetLabelStyle(CreateShortcuts, Bold)", "ProcessMessages",
          "SetLabelStyle(CreateShortcuts, Italic)", "Sleep(150)",
          "SetLabelStyle(IntegrateHelp, Bold)", "ProcessMessages", "Sleep(100)", "Sleep(100)",
          "Sleep(100)", "SetLabelStyle(IntegrateHelp, Italic)", "ProcessMessages", "Sleep(150)",
          "SetLabelStyle(SetupComplete, Bold)",
          "MessageBox(kApplication, Suite 1 has been successfully installed, Setup, 0x40) -> 1",
          "Close", "DestroyInstallWindow"));

  EXPECT_THAT(ui.LicenseLines(), ElementsAre("Licence line one", "line two"));
  EXPECT_EQ("unit b;", Read(std::string(kRoot) + "\\D5\\b.pas"));
  EXPECT_EQ("Licence text", Read(std::string(kRoot) + "\\license.txt"));
  EXPECT_EQ("help", Read(std::string(kRoot) + "\\Help\\suite.hlp"));
  EXPECT_THAT(shell.calls(),
              ElementsAre("CreateShellLink", "SetDescription(Help)",
                          "SetPath(C:\\Program Files\\Tavra\\Suite\\Help\\suite.hlp)",
                          "SetWorkingDirectory(C:\\Program Files\\Tavra\\Suite\\Help\\suite.hlp)",
                          "SetShowCmd(5)",
                          "Save(C:\\users\\me\\Start Menu\\Programs\\Tavra\\Suite\\Help.lnk)",
                          "Release", "CreateShellLink", "SetDescription(License)",
                          "SetPath(C:\\Program Files\\Tavra\\Suite\\license.txt)",
                          "SetWorkingDirectory(C:\\Program Files\\Tavra\\Suite\\license.txt)",
                          "SetShowCmd(5)",
                          "Save(C:\\users\\me\\Start Menu\\Programs\\Tavra\\Suite\\License.lnk)",
                          "Release"));
  EXPECT_TRUE(FolderThere(std::string(kPrograms) + "\\Tavra\\Suite"));
  // The help phase registered the help folder with Windows Help.
  EXPECT_EQ(std::string(kRoot) + "\\Help\\",
            registry.GetString(platform::RootKey::kLocalMachine,
                               "Software\\Microsoft\\Windows\\Help", "tavrad5.hlp"));
  // Every module archive went through the work folder and was removed again,
  // and so was the folder.
  for (const char* module : {"default", "d5", "help"}) {
    const std::string archive = std::string(kWork) + "\\" + module + ".dat";
    EXPECT_THAT(files.deleted, ::testing::Contains(archive));
  }
  EXPECT_FALSE(FolderThere(kWork));
  EXPECT_EQ(3 * 500u + 5 * 40u + 2 * 150u + 3 * 100u, process.slept());
  EXPECT_THAT(process.exits(), IsEmpty());
}

// Every way out before the installation window leaves no work folder
// behind. The answers to the question and the licence (a box that cannot
// be shown gives no Yes either) end in silence with code 0; every failure
// shows its reason and ends with code 1.
TEST_F(SetupMainTest, EarlyExitsCleanUp) {
  const std::string kDamaged =
      "\r\rThis setup file is damaged or incomplete. Please get the setup file again.";
  struct Case {
    const char* name;
    bool drop_script;
    bool drop_license;
    int answer;          // to the confirmation question
    int license_result;  // 0: the dialog is not expected
    int exit_code;
    const char* error;   // the text of the last box, when the run failed
  };
  const Case cases[] = {
      {"No", false, false, frontend::kIdNo, 0, 0, nullptr},
      {"licence declined", false, false, frontend::kIdYes, frontend::kIdCancel, 0, nullptr},
      {"box cannot be shown", false, false, frontend::kIdFailed, 0, 0, nullptr},
      {"no script resource", true, false, frontend::kIdYes, 0, 1, "Resource Setup not found."},
      {"no licence resource", false, true, frontend::kIdYes, 0, 1, "Resource License not found."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::testing::MemoryResources payload;
    if (!c.drop_script) payload.Add("Setup", "GLOBAL", SmallScript());
    if (!c.drop_license) payload.Add("License", "GLOBAL", "text");
    frontend::scripted::ScriptedFrontEnd front_end;
    platform::testing::RecordingProcess quiet;
    platform::Platform run_platform{files, registry, payload, profiles, shell, quiet, startup};
    if (!c.drop_script) front_end.QueueMessageBoxAnswer(c.answer);
    if (c.license_result != 0) front_end.QueueLicenseResult(c.license_result);
    if (c.error) front_end.QueueMessageBoxAnswer(frontend::kIdOk);

    EXPECT_EQ(c.exit_code, SetupMain(run_platform, front_end));
    ASSERT_FALSE(front_end.MessageBoxes().empty());
    const frontend::scripted::MessageBoxCall& last = front_end.MessageBoxes().back();
    if (c.error) {
      const bool own_resource = std::string(c.error).rfind("Resource", 0) == 0;
      EXPECT_EQ(std::string(c.error) + (own_resource ? kDamaged : ""), last.text);
      EXPECT_EQ(frontend::kMbIconHand | frontend::kMbOk, last.style);
    } else {
      EXPECT_EQ(1u, front_end.MessageBoxes().size());
    }
    EXPECT_EQ(c.license_result != 0, !front_end.LicenseLines().empty());
    EXPECT_EQ(nullptr, front_end.Window());
    EXPECT_FALSE(FolderThere(kWork));
    EXPECT_THAT(quiet.exits(), IsEmpty());
    // The removal at a signal was armed for the work folder, and disarmed.
    EXPECT_EQ("", quiet.signal_cleanup.folder);
  }
}

// A damaged setup file (here a resource block that does not hold together)
// is told apart from other failures in words a user can act on.
TEST_F(SetupMainTest, DamagedSetupFileSaysSo) {
  class DamagedPayload : public platform::Resources {
   public:
    std::unique_ptr<platform::Resource> Find(const std::string&, const std::string&) override {
      throw platform::Exception("The resource block of \"setup\" is damaged: its checksum does not match.");
    }
  } damaged;
  platform::Platform run_platform{files, registry, damaged, profiles, shell, process, startup};
  Answer({frontend::kIdOk});
  EXPECT_EQ(1, SetupMain(run_platform, ui));
  EXPECT_THAT(BoxTexts(),
              ElementsAre("The resource block of \"setup\" is damaged: its checksum does not "
                          "match.\r\rThis setup file is damaged or incomplete. Please get the "
                          "setup file again."));
  EXPECT_FALSE(FolderThere(kWork));
}

// A failure to write the work folder's files shows the system's reason.
TEST_F(SetupMainTest, UnwritableWorkFolderShowsTheReason) {
  ASSERT_TRUE(ForceFolder(files, kWork));
  ASSERT_TRUE(files.CreateFolder(std::string(kWork) + "\\setup.inf"));  // in the script's way
  Answer({frontend::kIdOk});
  EXPECT_EQ(1, Run());
  EXPECT_THAT(BoxTexts(), ElementsAre("Cannot create file \"" + std::string(kWork) +
                                      "\\setup.inf\". Access is denied."));
  EXPECT_EQ(nullptr, ui.Window());
}

// Whatever stands in the work folder's place that is not a folder of the
// user's own is refused before anything is written, and left as it was; so
// is everything a link there leads to.
TEST_F(SetupMainTest, WorkFolderThatIsNotOursIsRefused) {
  const std::string host = prefix.HostPath(kWork);
  const std::string elsewhere = prefix.folder() + "/elsewhere";
  ASSERT_EQ(0, mkdir(elsewhere.c_str(), 0755));
  std::ofstream(elsewhere + "/keep.txt") << "mine";
  struct Case {
    const char* name;
    std::function<void()> plant;
  } cases[] = {
      {"link to a folder", [&] { ASSERT_EQ(0, symlink(elsewhere.c_str(), host.c_str())); }},
      {"dangling link", [&] { ASSERT_EQ(0, symlink((elsewhere + "/none").c_str(), host.c_str())); }},
      {"plain file", [&] { std::ofstream(host) << "a file"; }},
      {"folder anyone may write",
       [&] {
         ASSERT_EQ(0, mkdir(host.c_str(), 0777));
         ASSERT_EQ(0, chmod(host.c_str(), 0777));
       }},
  };
  ASSERT_TRUE(ForceFolder(files, "C:\\users\\me\\Temp"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.plant();
    frontend::scripted::ScriptedFrontEnd front_end;
    front_end.QueueMessageBoxAnswer(frontend::kIdOk);
    platform::Platform run_platform{files, registry, resources, profiles, shell, process, startup};
    files.created.clear();
    EXPECT_EQ(1, SetupMain(run_platform, front_end));
    ASSERT_EQ(1u, front_end.MessageBoxes().size());
    EXPECT_NE(std::string::npos, front_end.MessageBoxes()[0].text.find(kWork));
    EXPECT_THAT(files.created, IsEmpty());
    std::ifstream kept(elsewhere + "/keep.txt");
    EXPECT_EQ("mine", std::string(std::istreambuf_iterator<char>(kept), {}));
    struct stat st;
    EXPECT_EQ(0, lstat(host.c_str(), &st));  // still there, as it was
    std::filesystem::remove_all(host);
  }
}

// Files planted in a real work folder of the user's as links are never
// written through; the run stops with the reason, and the clean-up removes
// the link alone.
TEST_F(SetupMainTest, LinksInTheWorkFolderAreNotWrittenThrough) {
  const std::string host = prefix.HostPath(kWork);
  const std::string victim = prefix.folder() + "/victim";
  std::ofstream(victim) << "precious";
  ASSERT_TRUE(ForceFolder(files, kWork));
  for (const char* name : {"setup.inf", "License.txt"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(0, symlink(victim.c_str(), (host + "/" + name).c_str()));
    frontend::scripted::ScriptedFrontEnd front_end;
    front_end.QueueMessageBoxAnswer(frontend::kIdNo);
    front_end.QueueMessageBoxAnswer(frontend::kIdOk);
    platform::Platform run_platform{files, registry, resources, profiles, shell, process, startup};
    EXPECT_EQ(1, SetupMain(run_platform, front_end));
    EXPECT_NE(std::string::npos, front_end.MessageBoxes().back().text.find(name));
    std::ifstream in(victim);
    EXPECT_EQ("precious", std::string(std::istreambuf_iterator<char>(in), {}));
    EXPECT_FALSE(FolderThere(kWork));
    ASSERT_TRUE(ForceFolder(files, kWork));
  }
}

// A second setup while one holds the claim says so, exits with its own code
// and touches nothing: not even the first one's work folder.
TEST_F(SetupMainTest, SecondSetupRefusesAndChangesNothing) {
  ASSERT_TRUE(ForceFolder(files, kWork));
  files.CreateFile(std::string(kWork) + "\\setup.inf");
  files.created.clear();
  process.claimed_elsewhere = true;
  Answer({frontend::kIdOk});
  EXPECT_EQ(5, Run());
  EXPECT_THAT(BoxTexts(), ElementsAre("Another Setup is running already. Wait until it has "
                                      "finished, then start Setup again."));
  EXPECT_THAT(files.created, IsEmpty());
  EXPECT_THAT(files.deleted, IsEmpty());
  EXPECT_TRUE(FileThere(std::string(kWork) + "\\setup.inf"));
  EXPECT_EQ("", process.signal_cleanup.folder);
}

// The answer No comes after the licence text was written: the clean-up
// removes it with the script.
TEST_F(SetupMainTest, NoRemovesTheLicenceWrittenAfterTheQuestion) {
  Answer({frontend::kIdNo});
  EXPECT_EQ(0, Run());
  EXPECT_THAT(files.created, ElementsAre(std::string(kWork) + "\\setup.inf",
                                         std::string(kWork) + "\\License.txt"));
  EXPECT_FALSE(FolderThere(kWork));
}

// An error while the licence is loaded escapes the main routine: the default
// handler shows it, the exit code is 1, and the work folder is removed.
TEST_F(SetupMainTest, LicenceErrorReachesDefaultHandlerWithExitCodeOne) {
  resources.Add("License", "GLOBAL", std::string(TfrmLicense::kMemoCapacity, 'x'));
  Answer({frontend::kIdYes, frontend::kIdOk});
  EXPECT_EQ(1, Run());
  ASSERT_EQ(2u, ui.MessageBoxes().size());
  const frontend::scripted::MessageBoxCall& box = ui.MessageBoxes()[1];
  EXPECT_EQ("Text exceeds memo capacity.", box.text);
  EXPECT_EQ("Setup", box.caption);
  EXPECT_EQ(frontend::kMbIconHand | frontend::kMbOk, box.style);
  EXPECT_EQ(frontend::Owner::kApplication, box.owner);
  EXPECT_EQ(nullptr, ui.Window());
  EXPECT_FALSE(FolderThere(kWork));
}

// The question's text and caption come from the script, whatever the letter
// case of its section and key names.
TEST_F(SetupMainTest, QuestionTakesTitleAndCaptionFromScript) {
  struct Case {
    std::string script;
    const char* text;
    const char* caption;
  };
  const Case cases[] = {
      {Lines({"[General]", "Title=Suite 1"}), "This will install Suite 1\r\rDo you wish to continue",
       "Setup"},
      {Lines({"[GENERAL]", "TITLE=Suite 2", "setup=My Setup"}),
       "This will install Suite 2\r\rDo you wish to continue", "My Setup"},
      {Lines({"[general]", "Setup="}), "This will install \r\rDo you wish to continue", ""},
      {"", "This will install \r\rDo you wish to continue", "Setup"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    resources.Add("Setup", "GLOBAL", c.script);
    frontend::scripted::ScriptedFrontEnd front_end;
    front_end.QueueMessageBoxAnswer(frontend::kIdNo);
    platform::Platform run_platform{files, registry, resources, profiles, shell, process, startup};
    EXPECT_EQ(0, SetupMain(run_platform, front_end));
    ASSERT_EQ(1u, front_end.MessageBoxes().size());
    EXPECT_EQ(c.text, front_end.MessageBoxes()[0].text);
    EXPECT_EQ(c.caption, front_end.MessageBoxes()[0].caption);
    EXPECT_EQ(frontend::kMbIconInformation | frontend::kMbYesNo, front_end.MessageBoxes()[0].style);
  }
}

// A machine that cannot be readied (a Wine server holding the prefix's
// registry, a hive that cannot be read) stops the run before its first write:
// the reason in an error box, exit code 1, nothing made or written.
TEST_F(SetupMainTest, RefusedStartupShowsWhyAndChangesNothing) {
  startup.refusal = "A Wine server is running for the prefix /p. Nothing has been changed.";
  Answer({frontend::kIdOk});
  EXPECT_EQ(kExitCouldNotStart, Run());
  EXPECT_EQ(1, startup.checked);
  EXPECT_EQ(0, startup.prepared);
  EXPECT_THAT(ui.Log(), ElementsAre("SetApplicationTitle(Setup)",
                                    "MessageBox(kApplication, " + startup.refusal +
                                        ", Setup, 0x10) -> 1"));
  EXPECT_THAT(files.created, IsEmpty());
  EXPECT_THAT(files.folders_created, IsEmpty());
  EXPECT_THAT(registry.writes(), IsEmpty());
  EXPECT_THAT(shell.calls(), IsEmpty());
}

// With "[PROGRAMFILES]" empty the shipped Root is root-relative. It lands on
// the system drive, whatever folder the process was started in (here the
// root of a drive D: outside the prefix, as the host's current folder would
// be on drive Z:; D: keeps a failure of this test off the host's root).
TEST_F(SetupMainTest, RootRelativePathsLandOnTheSystemDrive) {
  registry.SetString(platform::RootKey::kLocalMachine,
                     "Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir", "");
  platform::testing::TempFolder elsewhere;
  ASSERT_EQ(symlink(elsewhere.path().c_str(), prefix.prefix().DriveLink('d').c_str()), 0);
  ASSERT_TRUE(files.SetCurrentFolder("D:\\"));
  AnswerToInstall();
  Answer({frontend::kIdOk});
  EXPECT_EQ(0, Run());
  EXPECT_EQ("unit b;", Read("C:\\Tavra\\Suite\\D5\\b.pas"));
  EXPECT_FALSE(FolderThere("D:\\Tavra"));
}

}  // namespace
}  // namespace testing
}  // namespace setup
