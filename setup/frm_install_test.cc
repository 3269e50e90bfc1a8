#include "setup/frm_install.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/folders.h"
#include "setup/strings.h"
#include "setup/testing/run_fixture.h"

namespace setup {
namespace testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::Not;
using frontend::FinalLabel;
using frontend::FontStyle;
using frontend::scripted::InstallWindowState;

const char kQuestion[] =
    "MessageBox(kInstallWindow, Are you sure you want to cancel the installation?, Installing "
    "Suite 1, 0x24)";
const char kTerminated[] =
    "MessageBox(kInstallWindow, Suite 1 Setup has been terminated.\r\rTo use Suite 1 you must run "
    "Setup again., Setup, 0x30)";
const char kSucceeded[] =
    "MessageBox(kApplication, Suite 1 has been successfully installed, Setup, 0x40)";

class InstallWindowTest : public RunFixture {
 protected:
  // Clicks Cancel once, at the progress report of the last entry of the
  // module with this display name.
  void ClickCancelDuringLastEntryOf(const std::string& module) {
    ui.SetProcessMessagesHook([this, module, done = false](int) mutable {
      const InstallWindowState* state = ui.Window();
      if (!done && state->module_name == module && state->module_progress == 100) {
        done = true;
        ui.ClickCancel();
      }
    });
  }
  // The log lines that show the phases' decisions, with the answers cut off.
  std::vector<std::string> Decisions() const {
    std::vector<std::string> lines;
    for (std::string line :
         ui.LogStartingWith({"Click(Cancel)", "MessageBox(kInstallWindow",
                             "MessageBox(kApplication, Suite 1 has", "SetOverallPosition", "SetCancelEnabled",
                             "SetCursor", "SetLabelStyle(CreateShortcuts", "Close", "Exit"})) {
      lines.push_back(line.substr(0, line.find(" -> ")));
    }
    return lines;
  }
  std::vector<std::string> SavedLinks() const {
    std::vector<std::string> paths;
    for (const auto& [path, link] : shell.saved()) paths.push_back(path);
    return paths;
  }
  bool Installed(const char* file) { return FileThere(std::string(kRoot) + file); }
};

struct CancelCase {
  const char* name;
  const char* module;  // the click comes during this module's last entry
  int answer;
  std::vector<std::string> decisions;
  std::vector<bool> installed;  // license.txt, D5\a.pas, Help\suite.hlp
  size_t links;
  int cursor;
};

void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

const std::string kClick = "Click(Cancel)";
const CancelCase kCancelCases[] = {
    {"FirstModuleYes", "Global Data", frontend::kIdYes,
     {kClick, "SetCursor(-11)", "SetCancelEnabled(false)", "SetOverallPosition(1)", kQuestion,
      kTerminated, "Close"},
     {true, false, false}, 0, frontend::kCursorHourGlass},
    {"MiddleModuleYes", "Components", frontend::kIdYes,
     {"SetOverallPosition(1)", kClick, "SetCursor(-11)", "SetCancelEnabled(false)",
      "SetOverallPosition(2)", kQuestion, kTerminated, "Close"},
     {true, true, false}, 0, frontend::kCursorHourGlass},
    // A question that cannot be shown gives no No: the run ends as for Yes.
    {"MiddleModuleFailedBox", "Components", frontend::kIdFailed,
     {"SetOverallPosition(1)", kClick, "SetCursor(-11)", "SetCancelEnabled(false)",
      "SetOverallPosition(2)", kQuestion, kTerminated, "Close"},
     {true, true, false}, 0, frontend::kCursorHourGlass},
    {"LastModuleFailedBox", "Help File", frontend::kIdFailed,
     {"SetOverallPosition(1)", "SetOverallPosition(2)", kClick, "SetCursor(-11)",
      "SetCancelEnabled(false)", "SetOverallPosition(3)", "SetCancelEnabled(false)",
      "SetLabelStyle(CreateShortcuts, Bold)", kQuestion, "SetLabelStyle(CreateShortcuts, Italic)",
      kSucceeded, "Close"},
     {true, true, true}, 0, frontend::kCursorHourGlass},
    {"MiddleModuleNo", "Components", frontend::kIdNo,
     {"SetOverallPosition(1)", kClick, "SetCursor(-11)", "SetCancelEnabled(false)",
      "SetOverallPosition(2)", kQuestion, "SetCancelEnabled(true)", "SetCursor(0)",
      "SetOverallPosition(3)", "SetCancelEnabled(false)", "SetLabelStyle(CreateShortcuts, Bold)",
      "SetLabelStyle(CreateShortcuts, Italic)", kSucceeded, "Close"},
     {true, true, true}, 2, frontend::kCursorDefault},
    // A click during the last module is first seen by the shortcut phase.
    {"LastModuleYes", "Help File", frontend::kIdYes,
     {"SetOverallPosition(1)", "SetOverallPosition(2)", kClick, "SetCursor(-11)",
      "SetCancelEnabled(false)", "SetOverallPosition(3)", "SetCancelEnabled(false)",
      "SetLabelStyle(CreateShortcuts, Bold)", kQuestion, "SetLabelStyle(CreateShortcuts, Italic)",
      kSucceeded, "Close"},
     {true, true, true}, 0, frontend::kCursorHourGlass},
    {"LastModuleNo", "Help File", frontend::kIdNo,
     {"SetOverallPosition(1)", "SetOverallPosition(2)", kClick, "SetCursor(-11)",
      "SetCancelEnabled(false)", "SetOverallPosition(3)", "SetCancelEnabled(false)",
      "SetLabelStyle(CreateShortcuts, Bold)", kQuestion, "SetCancelEnabled(true)", "SetCursor(0)",
      "SetLabelStyle(CreateShortcuts, Italic)", kSucceeded, "Close"},
     {true, true, true}, 2, frontend::kCursorDefault},
};

class CancelTest : public InstallWindowTest, public ::testing::WithParamInterface<CancelCase> {};

// Cancel is looked at before each module and in the shortcut phase before
// each link; No goes on with what was about to start.
TEST_P(CancelTest, QuestionComesBeforeTheNextItem) {
  const CancelCase& c = GetParam();
  AnswerToInstall();
  Answer({c.answer, frontend::kIdOk});
  ClickCancelDuringLastEntryOf(c.module);

  EXPECT_EQ(0, Run());
  EXPECT_THAT(Decisions(), ElementsAreArray(c.decisions));
  EXPECT_EQ(c.installed[0], Installed("\\license.txt"));
  EXPECT_EQ(c.installed[1], Installed("\\D5\\a.pas"));
  EXPECT_EQ(c.installed[2], Installed("\\Help\\suite.hlp"));
  EXPECT_EQ(c.links, shell.saved().size());
  EXPECT_EQ(c.cursor, ui.Cursor());
  EXPECT_FALSE(FolderThere(kWork));
}

INSTANTIATE_TEST_SUITE_P(Table, CancelTest, ::testing::ValuesIn(kCancelCases),
                         [](const auto& info) { return std::string(info.param.name); });


// The module archive with one of its three entries damaged: its data is
// overwritten and the archive sealed again, so only that entry fails.
std::string D5WithCorruptEntry(int index) {
  std::string bytes;
  archive::ZlbWriter writer([&](const void* data, size_t n) {
    bytes.append(static_cast<const char*>(data), n);
  }, archive::ZlbLayout());
  for (const char* name : {"a.pas", "b.pas", "c.dfm"}) {
    writer.AddBytes(name, "\\D5\\", std::string(200, name[0]), {});
  }
  writer.Finish();
  const archive::TZLBEntry& entry = writer.entries()[index];
  for (int i = 0; i < entry.PackedSize; ++i) bytes[entry.DataOffset + i] = '\xFF';
  archive::ResealZlb(&bytes);
  return bytes;
}

enum class Fault { kMissingResource, kEmptyResourceName, kFullDiskArchive, kBadArchiveCrc, kCorruptEntry };

struct ModuleFaultCase {
  const char* name;
  Fault fault;
  int answer;
};

void PrintTo(const ModuleFaultCase& c, std::ostream* os) { *os << c.name; }

const ModuleFaultCase kModuleFaultCases[] = {
    {"MissingResourceYes", Fault::kMissingResource, frontend::kIdYes},
    {"MissingResourceNo", Fault::kMissingResource, frontend::kIdNo},
    {"EmptyResourceNameYes", Fault::kEmptyResourceName, frontend::kIdYes},
    {"FullDiskArchiveYes", Fault::kFullDiskArchive, frontend::kIdYes},
    {"FullDiskArchiveNo", Fault::kFullDiskArchive, frontend::kIdNo},
    {"BadArchiveCrcYes", Fault::kBadArchiveCrc, frontend::kIdYes},
    {"BadArchiveCrcNo", Fault::kBadArchiveCrc, frontend::kIdNo},
    {"CorruptEntryYes", Fault::kCorruptEntry, frontend::kIdYes},
    {"CorruptEntryNo", Fault::kCorruptEntry, frontend::kIdNo},
};

class ModuleFaultTest : public InstallWindowTest,
                        public ::testing::WithParamInterface<ModuleFaultCase> {};

// Every failure of the middle module ends in one question naming it. Yes goes
// on with the next module; No cleans up and ends the process at once.
TEST_P(ModuleFaultTest, AsksWhetherToContinue) {
  const ModuleFaultCase& c = GetParam();
  std::string archive_file = std::string(kWork) + "\\d5.dat";
  switch (c.fault) {
    case Fault::kMissingResource:
      resources.Add("Setup", "GLOBAL",
                    ReplaceAll(SmallScript(), "Components=d5", "Components=absent"));
      archive_file = std::string(kWork) + "\\absent.dat";
      break;
    case Fault::kEmptyResourceName:
      resources.Add("Setup", "GLOBAL", ReplaceAll(SmallScript(), "Components=d5", "Components="));
      archive_file = std::string(kWork) + "\\.dat";
      break;
    case Fault::kFullDiskArchive:
      files.full_disk_at = archive_file;
      break;
    case Fault::kBadArchiveCrc: {
      std::string bytes = Archive({{"\\D5\\", "a.pas", "unit a;"}});
      bytes[0] ^= 1;
      resources.Add("D5", "GLOBAL", bytes);
      break;
    }
    case Fault::kCorruptEntry:
      resources.Add("D5", "GLOBAL", D5WithCorruptEntry(1));
      break;
  }
  AnswerToInstall();
  Answer({c.answer, frontend::kIdOk});
  // Deletions join the log, so their place before the question shows.
  files.on_delete = [this](const std::string& path, bool deleted) {
    ui.Record("DeleteFile(" + path + ") -> " + (deleted ? "done" : "failed"));
  };

  EXPECT_EQ(0, Run());
  const std::vector<std::string> boxes = BoxTexts();
  ASSERT_LE(2u, boxes.size());
  EXPECT_EQ(
      "An Error occured installing the module \"Components\"\r\rDo you wish to continue with the "
      "installation?",
      boxes[1]);
  EXPECT_EQ("Installing Suite 1", ui.MessageBoxes()[1].caption);
  EXPECT_EQ(frontend::kMbIconHand | frontend::kMbYesNo, ui.MessageBoxes()[1].style);
  EXPECT_EQ(frontend::Owner::kInstallWindow, ui.MessageBoxes()[1].owner);

  // The archive file is written only when the resource exists (in part when
  // the disk fills up), and is gone before the question is asked: the
  // module does not leave it to the clean-up at the end.
  const bool written = c.fault == Fault::kFullDiskArchive || c.fault == Fault::kBadArchiveCrc ||
                       c.fault == Fault::kCorruptEntry;
  EXPECT_EQ(written, std::count(files.created.begin(), files.created.end(), archive_file) == 1);
  const std::string deleted = "DeleteFile(" + archive_file + ") -> done";
  const std::vector<std::string> order = ui.LogStartingWith({deleted, "MessageBox(kInstallWindow"});
  ASSERT_FALSE(order.empty());
  if (written) {
    EXPECT_EQ(deleted, order[0]);
  } else {
    EXPECT_EQ(0u, order[0].rfind("MessageBox(kInstallWindow", 0)) << order[0];
  }
  EXPECT_FALSE(FileThere(archive_file));
  // What was extracted before the damaged entry stays.
  EXPECT_EQ(c.fault == Fault::kCorruptEntry, Installed("\\D5\\a.pas"));
  EXPECT_FALSE(Installed("\\D5\\c.dfm"));

  if (c.answer == frontend::kIdYes) {
    EXPECT_THAT(process.exits(), IsEmpty());
    EXPECT_TRUE(Installed("\\Help\\suite.hlp"));
    EXPECT_THAT(ui.LogStartingWith({"SetOverallPosition"}),
                ElementsAre("SetOverallPosition(1)", "SetOverallPosition(2)",
                            "SetOverallPosition(3)"));
    EXPECT_EQ("Suite 1 has been successfully installed", boxes.back());
    EXPECT_TRUE(ui.Window()->closed);
  } else {
    EXPECT_THAT(process.exits(), ElementsAre(0));
    EXPECT_EQ(2u, boxes.size());  // no final message
    EXPECT_FALSE(Installed("\\Help\\suite.hlp"));
    // Nothing of the window's own ending follows the exit.
    EXPECT_EQ("Exit(0)", ui.LogStartingWith({"Exit", "Close", "MessageBox", "Sleep"}).back());
    EXPECT_FALSE(ui.Window()->closed);
  }
  EXPECT_FALSE(FolderThere(kWork));
}

INSTANTIATE_TEST_SUITE_P(Table, ModuleFaultTest, ::testing::ValuesIn(kModuleFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Without modules the first name cannot be read: the default handler shows
// the list's error, nothing is created or installed, and the window stays on
// its first panel until the user closes it.
TEST_F(InstallWindowTest, EmptyCompsReachesDefaultHandler) {
  resources.Add("Setup", "GLOBAL",
                Lines({"[General]", "Title=Suite 1", "Root=C:\\Suite", "[Comps]", "[Paths]",
                       "Help=[INSTALL]\\Help\\"}));
  AnswerToInstall();
  Answer({frontend::kIdOk});

  EXPECT_EQ(0, Run());
  ASSERT_EQ(2u, ui.MessageBoxes().size());
  const frontend::scripted::MessageBoxCall& box = ui.MessageBoxes()[1];
  EXPECT_EQ("List index out of bounds (0).", box.text);
  EXPECT_EQ("Setup", box.caption);
  EXPECT_EQ(frontend::kMbIconHand | frontend::kMbOk, box.style);
  EXPECT_THAT(files.folders_created, Not(Contains("C:\\Suite")));
  EXPECT_THAT(files.created, ElementsAre(std::string(kWork) + "\\setup.inf",
                                         std::string(kWork) + "\\License.txt"));
  const InstallWindowState& window = *ui.Window();
  EXPECT_TRUE(window.left_open);
  EXPECT_EQ(InstallWindowState::Panel::kModules, window.panel);
  EXPECT_EQ("Module Name", window.module_name);
  EXPECT_FALSE(FolderThere(kWork));
}


struct LinkCase {
  const char* name;
  const char* shortcut_line;       // in [General]; null for none
  const char* entries;             // the [ShortCuts] lines
  std::vector<std::string> links;  // link path, description and target of each link
  const char* error;               // shown by the default handler, or null
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

const std::string kMenu = std::string(kPrograms) + "\\";
const char kHelpEntry[] = "Help=[INSTALL]\\Help\\h.hlp";
const char kHelpTarget[] = "C:\\Suite\\Help\\h.hlp";
const LinkCase kLinkCases[] = {
    {"FolderWithBackslash", "Shortcut=[PROGRAMS]\\Tavra\\Suite\\", kHelpEntry,
     {kMenu + "Tavra\\Suite\\Help.lnk", "Help", kHelpTarget}, nullptr},
    // Nothing is put between folder and name.
    {"FolderWithoutBackslash", "Shortcut=[PROGRAMS]\\Tavra", kHelpEntry,
     {kMenu + "TavraHelp.lnk", "Help", kHelpTarget}, nullptr},
    {"DefaultFolder", nullptr, kHelpEntry, {kMenu + "Tavra\\Help.lnk", "Help", kHelpTarget},
     nullptr},
    // Names match in any case; an entry without a value links to "".
    {"CaseAndEmptyTarget", "SHORTCUT=[PROGRAMS]\\A\\", "Help=[INSTALL]\\Help\\h.hlp\r\nLicense=",
     {kMenu + "A\\Help.lnk", "Help", kHelpTarget, kMenu + "A\\License.lnk", "License", ""},
     nullptr},
    // The link path is expanded (the fixture's [STARTUP] is empty); the
    // description keeps the raw key.
    {"MacroInKeyName", "Shortcut=[PROGRAMS]\\A\\", "Help[STARTUP]=[INSTALL]\\Help\\h.hlp",
     {kMenu + "A\\Help.lnk", "Help[STARTUP]", kHelpTarget}, nullptr},
    {"NoEntries", nullptr, "", {}, nullptr},
    // No folder part at all: the phase stops at the first entry.
    {"NoFolderPart", "Shortcut=", "Help=x\r\nLicense=y", {}, "Unable to create directory."},
};

class LinkPathTest : public InstallWindowTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkPathTest, LinkPathIsFolderNameAndExtensionExpanded) {
  const LinkCase& c = GetParam();
  std::string script = "[General]\r\nTitle=Suite 1\r\nRoot=C:\\Suite\r\n";
  if (c.shortcut_line != nullptr) script += std::string(c.shortcut_line) + "\r\n";
  script += "[Comps]\r\nGlobal Data=default\r\n[shortcuts]\r\n" + std::string(c.entries);
  resources.Add("Setup", "GLOBAL", script);
  AnswerToInstall();
  Answer({frontend::kIdOk});

  EXPECT_EQ(0, Run());
  std::vector<std::string> saved;
  for (const std::string& call : shell.calls()) {
    if (call.rfind("Save(", 0) != 0) continue;
    const std::string path = call.substr(5, call.size() - 6);
    const platform::testing::RecordingShell::SavedLink& link = shell.saved().at(path);
    saved.insert(saved.end(), {path, link.description, link.path});
    EXPECT_EQ(link.path, link.working_directory);
    EXPECT_EQ(5, link.show_command);
    EXPECT_TRUE(FolderThere(platform::ExtractFilePath(path))) << path;
  }
  EXPECT_THAT(saved, ElementsAreArray(c.links));
  EXPECT_EQ(0, shell.live_links());
  const InstallWindowState& window = *ui.Window();
  if (c.error == nullptr) {
    EXPECT_EQ(FontStyle::kItalic, window.label_styles.at(FinalLabel::kCreateShortcuts));
    EXPECT_EQ("Suite 1 has been successfully installed", BoxTexts().back());
  } else {
    // The rest of the run is skipped; the window stays on its final panel.
    EXPECT_EQ(c.error, BoxTexts().back());
    EXPECT_EQ("Setup", ui.MessageBoxes().back().caption);
    EXPECT_EQ(FontStyle::kBold, window.label_styles.at(FinalLabel::kCreateShortcuts));
    EXPECT_EQ(FontStyle::kRegular, window.label_styles.at(FinalLabel::kIntegrateHelp));
    EXPECT_EQ(InstallWindowState::Panel::kFinal, window.panel);
    EXPECT_TRUE(window.left_open);
    EXPECT_EQ(1, std::count(shell.calls().begin(), shell.calls().end(), "CreateShellLink"));
  }
  EXPECT_FALSE(FolderThere(kWork));
}

INSTANTIATE_TEST_SUITE_P(Table, LinkPathTest, ::testing::ValuesIn(kLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A link the shell declines is passed over; a shell object that cannot be
// made stops the phase and reaches the default handler with its text.
TEST_F(InstallWindowTest, DeclinedLinkIsPassedOver) {
  shell.DeclineSave(kMenu + "Tavra\\Suite\\Help.lnk");
  AnswerToInstall();
  Answer({frontend::kIdOk});
  EXPECT_EQ(0, Run());
  EXPECT_THAT(SavedLinks(), ElementsAre(kMenu + "Tavra\\Suite\\License.lnk"));
  EXPECT_EQ("Suite 1 has been successfully installed", BoxTexts().back());
}

TEST_F(InstallWindowTest, ShellObjectThatCannotBeMadeStopsThePhase) {
  shell.FailCreation("Class not registered", 1);
  AnswerToInstall();
  Answer({frontend::kIdOk});
  EXPECT_EQ(0, Run());
  EXPECT_THAT(SavedLinks(), ElementsAre(kMenu + "Tavra\\Suite\\Help.lnk"));
  EXPECT_EQ("Class not registered.", BoxTexts().back());
  EXPECT_TRUE(ui.Window()->left_open);
  EXPECT_EQ(0, shell.live_links());
}

}  // namespace
}  // namespace testing
}  // namespace setup
