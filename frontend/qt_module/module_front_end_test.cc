/*
 * Tests ModuleFrontEnd against a fake function table. The fakes append the texts and numbers they
 * receive to the global `recorded`, whose flags also make them refuse to open or deliver Cancel.
 * Control runs from a test through the front end into a fake, back through the stored callbacks to
 * Events, and out again as statuses. The tests compare the recorded values in call order and check
 * that handler errors and module failures come out as the right exceptions. Because `recorded` is
 * shared, the fixture resets it before each test.
 */
#include "frontend/qt_module/module_front_end.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/exception.h"

// A module that records what crosses the boundary and calls back the way
// the Qt module does: the start handler from its loop, Cancel from its
// message pumping.
struct SetupQtUi {
  std::string last_error;
};
// Holds the callbacks by value, since the table handed to CreateWindow is a local variable of the
// caller.
struct SetupQtWindow {
  SetupQtEvents events;
};

namespace frontend::qt_module {
namespace {

// A test sets the flags as input and reads the vectors as output. Each call that records numbers
// adds two of them.
struct Recorded {
  bool refuse_open = false;
  bool cancel_while_pumping = false;
  std::vector<std::string> texts;
  std::vector<int> numbers;
} recorded;

std::string Text(SetupQtText t) { return std::string(t.data, t.size); }

// Ignores the command line, so the tests can pass 0 and null.
SetupQtUi* Open(int, char**, char* why, size_t size) {
  if (!recorded.refuse_open) return new SetupQtUi;
  snprintf(why, size, "no display here");
  return nullptr;
}
void Close(SetupQtUi* ui) { delete ui; }
const char* LastError(SetupQtUi* ui) { return ui->last_error.c_str(); }
int SetTitle(SetupQtUi*, SetupQtText title) {
  recorded.texts.push_back(Text(title));
  return SETUP_QT_OK;
}
int Box(SetupQtUi*, int owner, SetupQtText text, SetupQtText caption, unsigned style, int* answer) {
  recorded.texts.push_back(Text(text));
  recorded.texts.push_back(Text(caption));
  recorded.numbers.insert(recorded.numbers.end(), {owner, static_cast<int>(style)});
  *answer = kIdNo;
  return SETUP_QT_OK;
}
int License(SetupQtUi*, SetupQtText caption, const SetupQtText* lines, size_t count, int* result) {
  recorded.texts.push_back(Text(caption));
  for (size_t i = 0; i < count; ++i) recorded.texts.push_back(Text(lines[i]));
  *result = 1;
  return SETUP_QT_OK;
}
int CreateWindow(SetupQtUi*, const SetupQtEvents* events, SetupQtWindow** window) {
  *window = new SetupQtWindow{*events};
  return SETUP_QT_OK;
}
void DestroyWindow(SetupQtWindow* window) { delete window; }
// Pump is given no window, so this tells it where to send Cancel. It is null outside RunLoop.
SetupQtWindow* current = nullptr;
// The whole loop is one start event. Its status is passed on untouched, which is what lets the
// front end find the error it stored.
int RunLoop(SetupQtUi*, SetupQtWindow* window) {
  current = window;
  const int status = window->events.start_install(window->events.context);
  current = nullptr;
  return status;
}
// Does something only when nested in RunLoop: OnStartInstall calls ProcessMessages, which lands
// here while `current` is set.
int Pump(SetupQtUi*) {
  if (!recorded.cancel_while_pumping || current == nullptr) return SETUP_QT_OK;
  return current->events.cancel_click(current->events.context);
}
// 99 is the one value that fails. The reason is set before the status is returned, because Check
// asks for it straight away.
int Cursor(SetupQtUi* ui, int cursor) {
  if (cursor != 99) return SETUP_QT_OK;
  ui->last_error = "no such cursor";
  return SETUP_QT_FAILED;
}
// Serves as both set_caption and set_module_name, so only the order tells their texts apart.
int WindowText(SetupQtWindow*, SetupQtText text) {
  recorded.texts.push_back(Text(text));
  return SETUP_QT_OK;
}
int Number(SetupQtWindow*, int what, int value) {
  recorded.numbers.insert(recorded.numbers.end(), {what, value});
  return SETUP_QT_OK;
}
// Records label and style as a pair through Number, which ignores its window argument.
int Style(SetupQtWindow*, int label, int style) { return Number(nullptr, label, style); }
int Nothing(SetupQtWindow*) { return SETUP_QT_OK; }

// Positional, in the member order of SetupQtModule; the last three entries are the calls that
// carry no value.
const SetupQtModule kFake = {SETUP_QT_MODULE_ABI_VERSION,
                             Open, Close, LastError, SetTitle, Box, License, CreateWindow,
                             DestroyWindow, RunLoop, Pump, Cursor, WindowText, WindowText,
                             Number, Style, Nothing, Nothing, Nothing};

// Deliberately unrelated to std::exception, so it comes back only if the boundary holds exceptions
// of any type.
struct HandlerError {
  int code;
};

class Events : public InstallWindowEvents {
 public:
  explicit Events(FrontEnd& ui) : ui_(ui) {}
  void OnStartInstall() override {
    ++starts;
    // Pumping comes before this handler's own throw, so an error from Cancel leaves here first and
    // the next line is not reached.
    ui_.ProcessMessages();
    if (start_error) throw HandlerError{start_error};
  }
  void OnCancelClick() override {
    if (cancel_error) throw HandlerError{cancel_error};
  }
  int starts = 0, start_error = 0, cancel_error = 0;

 private:
  FrontEnd& ui_;
};

class ModuleFrontEndTest : public ::testing::Test {
 protected:
  ModuleFrontEndTest() { recorded = Recorded(); }
};

TEST_F(ModuleFrontEndTest, TextsNumbersAndAnswersCrossUnchanged) {
  ModuleFrontEnd ui(kFake, 0, nullptr);
  // The length is explicit because a plain literal would end at the NUL; 24 bytes reach past it
  // into the last word.
  const std::string text("Line\rnext \xA3 and a \0 inside", 24);
  ui.SetApplicationTitle("Title \x80");
  EXPECT_EQ(ui.ApplicationTitle(), "Title \x80");
  EXPECT_EQ(ui.MessageBox(Owner::kInstallWindow, text, "Caption", kMbYesNo | kMbIconQuestion), kIdNo);
  EXPECT_EQ(ui.ShowLicenseDialog("Licence \xA9", {"first", "", "\xE9t\xE9"}), 1);
  Events events(ui);
  std::unique_ptr<InstallWindow> window = ui.CreateInstallWindow(events);
  window->SetCaption("Installing \xA9");
  EXPECT_EQ(window->Caption(), "Installing \xA9");
  window->SetModuleName("Help");
  window->SetModuleProgress(40);
  window->SetOverallMax(4);
  window->SetOverallPosition(2);
  window->SetCancelEnabled(false);
  window->SetLabelStyle(FinalLabel::kSetupComplete, FontStyle::kBold);
  window->HideLabel(FinalLabel::kIntegrateHelp);
  EXPECT_EQ(recorded.texts, (std::vector<std::string>{"Title \x80", text, "Caption",
                                                      "Licence \xA9", "first", "",
                                                      "\xE9t\xE9", "Installing \xA9", "Help"}));
  // Pairs in call order: owner 1 with the combined style flags 0x24, then each window number with
  // its value. The 2, 1 comes from SetLabelStyle as label and style, and the final pair hides
  // label 1.
  EXPECT_EQ(recorded.numbers,
            (std::vector<int>{1, 0x24, SETUP_QT_MODULE_PROGRESS, 40, SETUP_QT_OVERALL_MAX, 4,
                              SETUP_QT_OVERALL_POSITION, 2, SETUP_QT_CANCEL_ENABLED, 0, 2, 1,
                              SETUP_QT_LABEL_HIDDEN, 1}));
}

// What a handler raises is held while the module unwinds and raised again,
// the same exception, where the program called into the module; from a
// nested call (Cancel while the installation pumps messages) as well.
TEST_F(ModuleFrontEndTest, AnErrorOfAnEventHandlerComesBackAsItWasRaised) {
  ModuleFrontEnd ui(kFake, 0, nullptr);
  Events events(ui);
  std::unique_ptr<InstallWindow> window = ui.CreateInstallWindow(events);
  // In the second row Cancel throws 8, ProcessMessages raises it again inside OnStartInstall, that
  // handler's exception is stored in turn, and RunMessageLoop raises it to the test. In the third
  // row the error is set but pumping is off, so Cancel is not called.
  const struct {
    const char* what;
    int start_error, cancel_error;
    bool cancel_while_pumping;
    int expected;
  } cases[] = {
      {"from the start handler", 7, 0, false, 7},
      {"from Cancel while pumping", 0, 8, true, 8},
      {"nothing raised", 0, 8, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    events.start_error = c.start_error;
    events.cancel_error = c.cancel_error;
    recorded.cancel_while_pumping = c.cancel_while_pumping;
    // 0 stands for no HandlerError; an exception of another type is not caught here and fails the
    // test.
    int raised = 0;
    try {
      ui.RunMessageLoop(*window);
    } catch (const HandlerError& e) {
      raised = e.code;
    }
    EXPECT_EQ(raised, c.expected);
  }
  // One start for each row, including those that raised, since the count goes up before anything
  // can throw.
  EXPECT_EQ(events.starts, 3);
}

TEST_F(ModuleFrontEndTest, TheModulesFailuresCarryItsReason) {
  {
    ModuleFrontEnd ui(kFake, 0, nullptr);
    try {
      ui.SetCursor(99);
      ADD_FAILURE() << "no failure";
    } catch (const platform::Exception& e) {
      EXPECT_EQ(e.Message(), "no such cursor");
    }
    // Must pass although the fake still holds the old reason: the status alone decides whether
    // Check throws.
    ui.SetCursor(kCursorHourGlass);
  }
  // Set only after the first part, which needs an open front end. From here the constructor itself
  // throws.
  recorded.refuse_open = true;
  try {
    ModuleFrontEnd ui(kFake, 0, nullptr);
    ADD_FAILURE() << "opened";
  } catch (const platform::Exception& e) {
    EXPECT_EQ(e.Message(), "no display here");
  }
}

}  // namespace
}  // namespace frontend::qt_module
