#include "setup/frm_install.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "setup/run_fixture_test_util.h"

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

std::string ModuleError(const std::string& name) {
  return "MessageBox(kInstallWindow, An Error occured installing the module \"" + name +
         "\"\r\rDo you wish to continue with the installation?, Installing Suite 1, 0x14)";
}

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

}  // namespace
}  // namespace testing
}  // namespace setup
