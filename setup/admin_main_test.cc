// --list, --verify and --uninstall (RunSettings) over the fixture's payload
// and prefix, with a fake IDE of version 5: what each prints, their exit
// codes, and that an uninstall after an installation leaves the prefix's
// files as they were, except a file the user changed.
#include "setup/admin_main.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "frontend/unattended/unattended_front_end.h"
#include "platform/line_sink.h"
#include "platform/posix/posix_shell.h"
#include "platform/testing/file_contents.h"
#include "platform/testing/temp_folder.h"
#include "setup/exit_codes.h"
#include "setup/install_record.h"
#include "setup/path_routines.h"
#include "setup/testing/ide_fixture.h"
#include "setup/testing/run_fixture.h"

namespace setup {
namespace {

using testing::kRoot;

class Lines : public platform::LineSink {
 public:
  void WriteLine(const std::string& line) override { lines.push_back(line); }
  std::string Text() const {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
  }
  std::vector<std::string> lines;
};

// Every file below a host folder and its bytes.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_directory()) {
      files[entry.path().string() + "/"] = "";
    } else {
      files[entry.path().string()] = platform::testing::ReadHostFile(entry.path().string());
    }
  }
  return files;
}

class AdminRun : public testing::RunFixture {
 protected:
  // Links as real files, so that where they point can be read back; the
  // Programs menu folder there, as in every real prefix.
  AdminRun() {
    testing::InstallFakeIde(platform, 5, "C:\\IDE5");
    ForceFolder(files, testing::kPrograms);
  }

  int Do(Action action, bool unattended = true) {
    Settings settings;
    settings.action = action;
    settings.unattended = settings.accept_license = unattended;
    out.lines.clear();
    RunServices services;
    services.progress = &out;
    services.errors = &err;
    services.host_path = [](const std::string& path) { return "/host/" + path; };
    try {
      return RunSettings(linked, unattended_ui, settings, services);
    } catch (const platform::ProcessExit& exit) {
      return exit.code;
    }
  }

  platform::posix::PosixShell link_files{files};
  platform::Platform linked{files, registry, resources, profiles, link_files, process, startup};
  frontend::unattended::UnattendedFrontEnd unattended_ui;
  Lines out, err;
};

TEST_F(AdminRun, ListShowsWhatAnInstallationWouldDoAndWritesNothing) {
  const auto before = Snapshot(prefix.folder());
  const size_t writes = registry.writes().size();
  EXPECT_EQ(Do(Action::kList), kExitDone);
  EXPECT_EQ(Snapshot(prefix.folder()), before);
  EXPECT_EQ(registry.writes().size(), writes);
  const std::string text = out.Text();
  for (const std::string& line : {
           std::string("Install root: ") + kRoot + "\nInstall root on the host: /host/" + kRoot,
           std::string("Folder: ") + kRoot + "\\Help",
           std::string("  File: ") + kRoot + "\\D5\\a.pas, 7 bytes, CRC ",
           std::string("Link: C:\\users\\me\\Start Menu\\Programs\\Tavra\\Suite\\License.lnk -> ") +
               kRoot + "\\license.txt",
           std::string("Help value: HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\Help "
                       "\"tavrad4.hlp\" = \"") + kRoot + "\\Help\\\"",
           std::string("IDE file: C:\\IDE5\\Help\\Delphi5.toc, line \":LINK tavrad5.hlp\" in "
                       "front of the first top-level entry"),
           std::string("IDE file: C:\\IDE5\\Help\\Delphi5.ohc, line \":INDEX Tavra "
                       "Development=tavrad5.toc\""),
           std::string("  Licence line one"),
       }) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
}

// While another setup holds the claim on the machine, verifying and
// uninstalling refuse with exit 5 and change nothing.
TEST_F(AdminRun, VerifyAndUninstallRefuseWhileAnotherSetupRuns) {
  ASSERT_EQ(Do(Action::kInstall), kExitDone);
  process.claimed_elsewhere = true;
  const auto before = Snapshot(prefix.folder());
  for (Action action : {Action::kVerify, Action::kUninstall}) {
    err.lines.clear();
    EXPECT_EQ(Do(action), kExitSetupRunning);
    EXPECT_TRUE(out.lines.empty());
    ASSERT_EQ(err.lines.size(), 1u);
    EXPECT_EQ(err.lines[0], "setup: Another Setup is running already. Wait until it has finished, "
                            "then start Setup again.");
  }
  EXPECT_EQ(Snapshot(prefix.folder()), before);
}

TEST_F(AdminRun, VerifyFindsEachDifference) {
  EXPECT_EQ(Do(Action::kVerify), kExitVerifyDiffers);
  EXPECT_EQ(out.lines, (std::vector<std::string>{
                           "Suite 1 is not installed here: none of its files and links is there."}))
      << "nothing is installed yet";
  ASSERT_EQ(Do(Action::kInstall), kExitDone);
  EXPECT_EQ(Do(Action::kVerify), kExitDone) << out.Text();
  EXPECT_EQ(out.lines.back(), "All in place.");

  platform::testing::WriteWholeFile(files, std::string(kRoot) + "\\D5\\b.pas", "unit B;");
  files.DeleteFile(std::string(kRoot) + "\\license.txt");
  EXPECT_EQ(Do(Action::kVerify), kExitVerifyDiffers);
  EXPECT_EQ(out.lines.back(), "2 differences.");
  platform::testing::WriteWholeFile(files, std::string(kRoot) + "\\D5\\b.pas", "unit b;");
  EXPECT_EQ(Do(Action::kVerify), kExitVerifyDiffers);
  EXPECT_EQ(out.lines.back(), "1 difference.");
  platform::testing::WriteWholeFile(files, std::string(kRoot) + "\\D5\\b.pas", "unit B;");
  registry.SetString(platform::RootKey::kLocalMachine, "Software\\Microsoft\\Windows\\Help",
                     "tavrad3.hlp", "C:\\elsewhere\\");
  EXPECT_EQ(Do(Action::kVerify), kExitVerifyDiffers);
  EXPECT_EQ(out.lines, (std::vector<std::string>{
                           std::string("missing file: ") + kRoot + "\\license.txt",
                           std::string("changed file: ") + kRoot + "\\D5\\b.pas",
                           std::string("Help value missing or changed: tavrad3.hlp (should be \"") +
                               kRoot + "\\Help\\\")",
                           "3 differences.",
                       }));
}

TEST_F(AdminRun, UninstallPutsThePrefixBackExceptAChangedFile) {
  const auto before = Snapshot(prefix.folder());
  ASSERT_EQ(Do(Action::kInstall), kExitDone);
  const std::string changed = std::string(kRoot) + "\\D5\\b.pas";
  platform::testing::WriteWholeFile(files, changed, "unit b; // mine");

  EXPECT_EQ(Do(Action::kUninstall), kExitUninstallKept) << out.Text();
  EXPECT_NE(out.Text().find("Kept (changed since installation): " + changed), std::string::npos);
  EXPECT_EQ(out.lines.back(), "Suite 1 has been removed, except 1 file changed since installation");
  auto after = Snapshot(prefix.folder());
  // Only the changed file and the folders that hold it are left over.
  const std::string kept = prefix.folder() + "/drive_c/Program Files/Tavra/Suite/D5/b.pas";
  EXPECT_EQ(after[kept], "unit b; // mine");
  for (auto it = after.begin(); it != after.end();) {
    const bool holds_kept = it->first.back() == '/' && kept.rfind(it->first, 0) == 0;
    it = (it->first == kept || holds_kept) && !before.count(it->first) ? after.erase(it) : ++it;
  }
  EXPECT_EQ(after, before);
  for (const char* help : {"tavrad3.hlp", "tavrad4.hlp", "tavrad5.hlp"}) {
    platform::RegValue value;
    EXPECT_FALSE(registry.GetValue(platform::RootKey::kLocalMachine,
                                   "Software\\Microsoft\\Windows\\Help", help, &value))
        << help;
  }

  platform::testing::WriteWholeFile(files, changed, "unit b;");  // changed back
  EXPECT_EQ(Do(Action::kUninstall), kExitDone);
  EXPECT_EQ(Snapshot(prefix.folder()), before);
  EXPECT_EQ(Do(Action::kUninstall), kExitDone);
  EXPECT_EQ(out.lines.back(), "Nothing to uninstall: Suite 1 is not installed here");
}

TEST_F(AdminRun, UninstallRemovesEveryTocLineOfRepeatedInstallationsAndNothingElse) {
  const testing::IdeHelpFiles before = testing::ReadIdeHelpFiles(files, "C:\\IDE5", 5);
  ASSERT_EQ(Do(Action::kInstall), kExitDone);
  ASSERT_EQ(Do(Action::kInstall), kExitDone);
  EXPECT_EQ(Do(Action::kUninstall), kExitDone);
  // The IDE's files are written back with CR LF, as the fixture has them.
  EXPECT_EQ(testing::ReadIdeHelpFiles(files, "C:\\IDE5", 5), before);
}

// An IDE file the user edited after the installation is the user's: only
// the line the installation added comes out of it, and it is not listed as
// kept.
TEST_F(AdminRun, UninstallTakesOnlyItsOwnLineOutOfAnIdeFileEditedSince) {
  const std::string ohi = "C:\\IDE5\\Help\\Delphi5.ohi";
  const std::string before = platform::testing::ReadWholeFile(files, ohi);
  ASSERT_EQ(Do(Action::kInstall), kExitDone);
  const std::string installed = platform::testing::ReadWholeFile(files, ohi);
  ASSERT_NE(installed, before);
  platform::testing::WriteWholeFile(files, ohi, installed + ":INCLUDE mine.toc\r\n");
  EXPECT_EQ(Do(Action::kUninstall), kExitDone) << out.Text();
  EXPECT_EQ(platform::testing::ReadWholeFile(files, ohi), before + ":INCLUDE mine.toc\r\n");
}

TEST_F(AdminRun, UninstallLeavesWhatNoLongerMatchesTheInstallation) {
  ASSERT_EQ(Do(Action::kInstall), kExitDone);
  const std::string link = "C:\\users\\me\\Start Menu\\Programs\\Tavra\\Suite\\Help.lnk";
  // The user points a link elsewhere and moves a Help value.
  std::unique_ptr<platform::ShellLink> other = link_files.CreateShellLink();
  other->SetPath("C:\\other.hlp");
  other->Save(link);
  registry.SetString(platform::RootKey::kLocalMachine, "Software\\Microsoft\\Windows\\Help",
                     "tavrad5.hlp", "C:\\mine\\");
  // The link is a file the installation wrote and the user changed since:
  // kept, and listed as such.
  EXPECT_EQ(Do(Action::kUninstall), kExitUninstallKept);
  EXPECT_TRUE(FileThere(link));
  EXPECT_EQ(registry.GetString(platform::RootKey::kLocalMachine,
                               "Software\\Microsoft\\Windows\\Help", "tavrad5.hlp"),
            "C:\\mine\\");
}

// What a change of the user's after an installation goes through: the
// machine as the tests see it.
struct Machine {
  platform::FileSystem& files;
  platform::testing::MemoryRegistry& registry;
  platform::Shell& links;
  std::string prefix;  // the host folder

  std::string Read(const std::string& path) {
    return platform::testing::ReadWholeFile(files, path);
  }
  void Write(const std::string& path, const std::string& bytes) {
    platform::testing::WriteWholeFile(files, path, bytes);
  }
};

// One change the user makes after an installation: the line --verify gives
// of it ("" when it is no difference), and whether the uninstall left the
// change as the user made it (null when the uninstall has nothing to leave).
struct AfterInstall {
  const char* name;
  std::function<void(Machine&)> change;
  std::string difference;
  std::function<bool(Machine&)> left;
};

const char kHelpKey[] = "Software\\Microsoft\\Windows\\Help";
const char kToc[] = "C:\\IDE5\\Help\\Delphi5.toc";
const char kOhc[] = "C:\\IDE5\\Help\\Delphi5.ohc";
const char kOhcLine[] = ":INDEX Tavra Development=tavrad5.toc";
const char kHelpLink[] = "C:\\users\\me\\Start Menu\\Programs\\Tavra\\Suite\\Help.lnk";
const std::string kNul(1, '\0');

const AfterInstall kAfterInstall[] = {
    {"MissingFile", [](Machine& m) { m.files.DeleteFile(std::string(kRoot) + "\\license.txt"); },
     std::string("missing file: ") + kRoot + "\\license.txt", nullptr},
    {"ChangedFile", [](Machine& m) { m.Write(std::string(kRoot) + "\\D5\\b.pas", "unit B;"); },
     std::string("changed file: ") + kRoot + "\\D5\\b.pas",
     [](Machine& m) { return m.Read(std::string(kRoot) + "\\D5\\b.pas") == "unit B;"; }},
    // A file is read to its planned size and a byte beyond: a byte more, a
    // byte less or one byte other is a change.
    {"FileOneByteLonger",
     [](Machine& m) {
       const std::string b = std::string(kRoot) + "\\D5\\b.pas";
       m.Write(b, m.Read(b) + "\n");
     },
     std::string("changed file: ") + kRoot + "\\D5\\b.pas",
     [](Machine& m) { return m.files.FileExists(std::string(kRoot) + "\\D5\\b.pas"); }},
    {"FileOneByteShorter",
     [](Machine& m) {
       const std::string b = std::string(kRoot) + "\\D5\\b.pas";
       const std::string bytes = m.Read(b);
       m.Write(b, bytes.substr(0, bytes.size() - 1));
     },
     std::string("changed file: ") + kRoot + "\\D5\\b.pas",
     [](Machine& m) { return m.files.FileExists(std::string(kRoot) + "\\D5\\b.pas"); }},
    {"FileLastByteOther",
     [](Machine& m) {
       const std::string b = std::string(kRoot) + "\\D5\\b.pas";
       std::string bytes = m.Read(b);
       bytes.back() ^= 0x01;
       m.Write(b, bytes);
     },
     std::string("changed file: ") + kRoot + "\\D5\\b.pas",
     [](Machine& m) { return m.files.FileExists(std::string(kRoot) + "\\D5\\b.pas"); }},
    // What stands at an installed file's name is not that file, even when
    // it leads to the same bytes.
    {"FileReplacedByALink",
     [](Machine& m) {
       const std::string host = m.prefix + "/drive_c/Program Files/Tavra/Suite/D5/b.pas";
       std::filesystem::copy_file(host, m.prefix + "/b.pas");
       std::filesystem::remove(host);
       std::filesystem::create_symlink(m.prefix + "/b.pas", host);
     },
     std::string("changed file: ") + kRoot + "\\D5\\b.pas",
     [](Machine& m) { return std::filesystem::exists(m.prefix + "/b.pas"); }},
    // A pipe is neither read (it would wait for a writer) nor removed.
    {"FileReplacedByAPipe",
     [](Machine& m) {
       const std::string host = m.prefix + "/drive_c/Program Files/Tavra/Suite/D5/b.pas";
       std::filesystem::remove(host);
       ASSERT_EQ(mkfifo(host.c_str(), 0600), 0);
     },
     std::string("changed file: ") + kRoot + "\\D5\\b.pas",
     [](Machine& m) {
       return std::filesystem::is_fifo(m.prefix + "/drive_c/Program Files/Tavra/Suite/D5/b.pas");
     }},
    {"MissingFolder",
     [](Machine& m) {
       std::filesystem::remove_all(m.prefix + "/drive_c/Program Files/Tavra/Suite/Help");
     },
     std::string("missing folder: ") + kRoot + "\\Help", nullptr},
    {"LinkPointingElsewhere",
     [](Machine& m) {
       std::unique_ptr<platform::ShellLink> other = m.links.CreateShellLink();
       other->SetPath("C:\\other.hlp");
       other->Save(kHelpLink);
     },
     std::string("link missing or pointing elsewhere: ") + kHelpLink + " (should point to " +
         kRoot + "\\Help\\suite.hlp)",
     [](Machine& m) { return m.files.FileExists(kHelpLink); }},
    {"ChangedHelpValue",
     [](Machine& m) {
       m.registry.SetString(platform::RootKey::kLocalMachine, kHelpKey, "tavrad5.hlp", "C:\\mine\\");
     },
     std::string("Help value missing or changed: tavrad5.hlp (should be \"") + kRoot + "\\Help\\\")",
     [](Machine& m) {
       return m.registry.GetString(platform::RootKey::kLocalMachine, kHelpKey, "tavrad5.hlp") ==
              "C:\\mine\\";
     }},
    // The same text, no longer a plain string: the user's now.
    {"HelpValueNoLongerAString",
     [](Machine& m) {
       m.registry.SetValue(platform::RootKey::kLocalMachine, kHelpKey, "tavrad5.hlp",
                           platform::kRegExpandSz, std::string(kRoot) + "\\Help\\" + kNul);
     },
     "",
     [](Machine& m) {
       platform::RegValue value;
       return m.registry.GetValue(platform::RootKey::kLocalMachine, kHelpKey, "tavrad5.hlp",
                                  &value) &&
              value.type == platform::kRegExpandSz;
     }},
    {"MissingIdeFile", [](Machine& m) { m.files.DeleteFile(kOhc); },
     std::string("IDE file missing: ") + kOhc, nullptr},
    {"MissingIdeLine",
     [](Machine& m) {
       std::string text = m.Read(kOhc);
       const size_t at = text.find(kOhcLine);
       m.Write(kOhc, text.erase(at, text.find('\n', at) + 1 - at));
     },
     std::string("IDE line missing: ") + kOhc + ": \"" + kOhcLine + "\"", nullptr},
    {"IdeFileReplacedByAPipe",
     [](Machine& m) {
       const std::string host = m.prefix + "/drive_c/IDE5/Help/Delphi5.ohc";
       std::filesystem::remove(host);
       ASSERT_EQ(mkfifo(host.c_str(), 0600), 0);
     },
     std::string("IDE file missing: ") + kOhc,
     [](Machine& m) { return std::filesystem::is_fifo(m.prefix + "/drive_c/IDE5/Help/Delphi5.ohc"); }},
    // Written back, the file would end at the NUL: it stays whole, the
    // installation's line in it.
    {"IdeFileCutShortAtANul",
     [](Machine& m) { m.Write(kToc, m.Read(kToc) + kNul + "the end\r\n"); }, "",
     [](Machine& m) {
       const std::string text = m.Read(kToc);
       return text.find(kNul + "the end\r\n") != std::string::npos &&
              text.find(":LINK tavrad5.hlp") != std::string::npos;
     }},
};

// Each change after an installation, and then the uninstall from the
// installation's record, or by the payload's rule where the record is gone.
class AdminRunAfterInstall
    : public AdminRun,
      public ::testing::WithParamInterface<std::tuple<const AfterInstall*, bool>> {
 protected:
  Machine machine{files, registry, link_files, prefix.folder()};
};

TEST_P(AdminRunAfterInstall, VerifyTellsTheDifferenceAndUninstallLeavesTheUsersChange) {
  const AfterInstall& after = *std::get<0>(GetParam());
  const bool from_record = std::get<1>(GetParam());
  ASSERT_EQ(Do(Action::kInstall), kExitDone);
  after.change(machine);
  if (!after.difference.empty()) {
    EXPECT_EQ(Do(Action::kVerify), kExitVerifyDiffers);
    EXPECT_NE(std::find(out.lines.begin(), out.lines.end(), after.difference), out.lines.end())
        << after.difference << "\n" << out.Text();
  }
  const std::string record = RecordFile(InstallationDataFolder(files, "Suite 1"));
  ASSERT_TRUE(FileThere(record));
  if (!from_record) {
    ASSERT_TRUE(files.DeleteFile(record));
  }
  const int code = Do(Action::kUninstall);
  EXPECT_TRUE(code == kExitDone || code == kExitUninstallKept) << code << "\n" << out.Text();
  EXPECT_TRUE(err.lines.empty()) << err.Text();
  if (after.left) {
    EXPECT_TRUE(after.left(machine));
  }
  EXPECT_FALSE(FileThere(std::string(kRoot) + "\\D5\\a.pas")) << "the rest is removed";
}

INSTANTIATE_TEST_SUITE_P(
    EachChange, AdminRunAfterInstall,
    ::testing::Combine(::testing::Range(kAfterInstall, kAfterInstall + std::size(kAfterInstall)),
                       ::testing::Bool()),
    [](const ::testing::TestParamInfo<AdminRunAfterInstall::ParamType>& info) {
      return std::string(std::get<0>(info.param)->name) +
             (std::get<1>(info.param) ? "FromTheRecord" : "ByThePayloadRule");
    });

// A file of the installation that cannot be removed (read-only here) is
// kept and listed by the record's removal, which goes on; by the payload's
// rule it stops the uninstall with its name and the system's reason. Once
// it can be removed, the uninstall finishes.
TEST_F(AdminRun, AFileThatCannotBeRemovedIsNamedWithTheReason) {
  const std::string path = std::string(kRoot) + "\\D5\\a.pas";
  const std::string host = prefix.HostPath(path);
  for (const bool from_record : {true, false}) {
    ASSERT_EQ(Do(Action::kInstall), kExitDone);
    if (!from_record) {
      ASSERT_TRUE(files.DeleteFile(RecordFile(InstallationDataFolder(files, "Suite 1"))));
    }
    ASSERT_EQ(chmod(host.c_str(), 0444), 0);
    err.lines.clear();
    if (from_record) {
      // The record's removal keeps it, lists it and goes on.
      EXPECT_EQ(Do(Action::kUninstall), kExitUninstallKept);
      EXPECT_TRUE(err.lines.empty()) << err.Text();
    } else {
      EXPECT_EQ(Do(Action::kUninstall), kExitCouldNotStart);
      EXPECT_EQ(err.lines, std::vector<std::string>{"setup: Cannot remove file \"" + path +
                                                    "\". Access is denied."});
    }
    ASSERT_EQ(chmod(host.c_str(), 0644), 0);
    err.lines.clear();
    EXPECT_EQ(Do(Action::kUninstall), kExitDone) << from_record << err.Text();
    EXPECT_FALSE(FileThere(path));
  }
}

// Where the machine itself is not made there is nothing to uninstall: the
// run refuses before it asks, with the platform's reason, and readies
// nothing.
TEST_F(AdminRun, UninstallWhereNoMachineIsMadeRefusesBeforeAsking) {
  startup.made = false;
  startup.not_made = "There is no Wine prefix here.";
  EXPECT_EQ(Do(Action::kUninstall), kExitCouldNotStart);
  EXPECT_EQ(err.Text(), "setup: There is no Wine prefix here.\n");
  // Asked in a window, the question never comes.
  Settings settings;
  settings.action = Action::kUninstall;
  RunServices services;
  services.errors = &err;
  err.lines.clear();
  EXPECT_EQ(RunSettings(linked, ui, settings, services), kExitCouldNotStart);
  EXPECT_EQ(err.Text(), "setup: There is no Wine prefix here.\n");
  EXPECT_TRUE(ui.MessageBoxes().empty());
  EXPECT_EQ(startup.prepared, 0);
}

TEST_F(AdminRun, InteractiveUninstallAsksOnceAndNoChangesNothing) {
  ASSERT_EQ(Do(Action::kInstall), kExitDone);
  Settings settings;
  settings.action = Action::kUninstall;
  ui.QueueMessageBoxAnswer(frontend::kIdNo);
  EXPECT_EQ(RunSettings(linked, ui, settings, RunServices{}), kExitDone);
  EXPECT_TRUE(FileThere(std::string(kRoot) + "\\D5\\a.pas"));
  ASSERT_EQ(ui.MessageBoxes().size(), 1u);
  EXPECT_EQ(ui.MessageBoxes()[0].text, "This will remove Suite 1\r\rDo you wish to continue");
}

// A publisher's script without the suite's help: --list names no help file,
// and --verify and --uninstall neither look for nor touch any, with an IDE
// installed.
TEST_F(AdminRun, WithoutAHelpPhaseNoCommandLooksForTheSuitesHelp) {
  resources.Add("SETUP", "GLOBAL",
                testing::SmallScript() +
                    "\r\n[Integration]\r\nHelpFiles=none\r\nLicenseCaption=Acme Licence");
  const auto before = Snapshot(prefix.folder());
  EXPECT_EQ(Do(Action::kList), kExitDone);
  const std::string list = out.Text();
  EXPECT_NE(list.find("\nHelp files: none\n"), std::string::npos) << list;
  EXPECT_NE(list.find("\nLicence caption: Acme Licence\n"), std::string::npos) << list;
  for (const char* absent : {"Help value", "IDE file", "tavrad"}) {
    EXPECT_EQ(list.find(absent), std::string::npos) << absent;
  }
  ASSERT_EQ(Do(Action::kInstall), kExitDone);
  EXPECT_FALSE(registry.HasKey(platform::RootKey::kLocalMachine,
                               "Software\\Microsoft\\Windows\\Help"));
  EXPECT_EQ(Do(Action::kVerify), kExitDone) << out.Text();
  EXPECT_EQ(out.lines.back(), "All in place.");
  EXPECT_EQ(Do(Action::kUninstall), kExitDone) << out.Text();
  EXPECT_EQ(Snapshot(prefix.folder()), before);
}

TEST_F(AdminRun, ADamagedPayloadIsReportedWithExitOne) {
  resources.Add("D5", "GLOBAL", "damaged");
  for (Action action : {Action::kList, Action::kVerify, Action::kUninstall}) {
    err.lines.clear();
    EXPECT_EQ(Do(action), kExitCouldNotStart);
    ASSERT_EQ(err.lines.size(), 1u);
  }
}

}  // namespace
}  // namespace setup
