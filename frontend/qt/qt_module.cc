// The Qt front end as a module the program loads at run time: the C
// boundary of frontend/qt_module/module_abi.h over QtFrontEnd. Exceptions
// are caught at each entry; a program callback's failure travels through
// the Qt code as ProgramError, as the program's own exception did when
// both were one binary.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontend/qt/display_probe.h"
#include "frontend/qt/qt_front_end.h"
#include "frontend/qt_module/module_abi.h"

// Members are destroyed in reverse order, so front_end goes first, while argc, argv and the
// strings they point into still exist.
struct SetupQtUi {
  // The command line Qt is made with; it keeps referring to it.
  int argc = 0;
  // argv points into these strings, so the vector must not change once Open has filled argv; a
  // reallocation would leave Qt with dangling pointers.
  std::vector<std::string> arguments;
  std::vector<char*> argv;
  std::unique_ptr<frontend::qt::QtFrontEnd> front_end;
  // Kept in the handle so that the pointer LastError returns stays valid until the next failure
  // overwrites it or the handle is closed.
  std::string last_error;
};

namespace {

// A program callback failed; the program holds its error.
struct ProgramError {};

// Turns the program's C callbacks back into the C++ event interface. The function table is copied;
// the context inside it still belongs to the program.
class ProgramEvents : public frontend::InstallWindowEvents {
 public:
  explicit ProgramEvents(const SetupQtEvents& events) : events_(events) {}
  void OnStartInstall() override { Check(events_.start_install(events_.context)); }
  void OnCancelClick() override { Check(events_.cancel_click(events_.context)); }

 private:
  // Every status but SETUP_QT_OK becomes the same throw, which unwinds the code between the event
  // and the enclosing Guard.
  static void Check(int status) {
    if (status != SETUP_QT_OK) throw ProgramError();
  }
  SetupQtEvents events_;
};

}  // namespace

// The window is declared after the events object it holds a reference to, so it is destroyed
// before it. ui is not owned; it only tells Guard where to put an error text.
struct SetupQtWindow {
  SetupQtUi* ui;
  ProgramEvents events;
  std::unique_ptr<frontend::InstallWindow> window;
};

namespace {

// Copies by length, so a NUL byte inside the text survives.
std::string Text(SetupQtText text) { return std::string(text.data, text.size); }

// Runs one call and turns the way it ended into a status. ProgramError has its own handler so that
// it leaves last_error alone; without it, catch (...) would report it as a failure of the module.
// The other two handlers store a text and fall through to SETUP_QT_FAILED.
template <typename Action>
int Guard(SetupQtUi* ui, Action&& action) {
  try {
    action();
    return SETUP_QT_OK;
  } catch (const ProgramError&) {
    return SETUP_QT_PROGRAM_ERROR;
  } catch (const std::exception& e) {
    ui->last_error = e.what();
  } catch (...) {
    ui->last_error = "unknown failure in the Qt front end";
  }
  return SETUP_QT_FAILED;
}

// Cuts the reason to what fits and terminates it: with why_size 4, "display" becomes "dis" and a
// NUL.
void CopyReason(const std::string& reason, char* why, size_t why_size) {
  // With size 0 there is no room even for the NUL, and why_size - 1 would wrap to the largest
  // size_t.
  if (why_size == 0) return;
  const size_t n = std::min(reason.size(), why_size - 1);
  std::memcpy(why, reason.data(), n);
  why[n] = '\0';
}

// No handle exists yet to keep an error in, so failures leave through `why` and a null return
// instead of Guard. Until release, the unique_ptr frees the half-built object if a step throws;
// afterwards the caller owns it and ends it with Close.
SetupQtUi* Open(int argc, char** argv, char* why, size_t why_size) {
  try {
    const frontend::qt::DisplayChoice display = frontend::qt::ChooseDisplay();
    if (!display.why_not.empty()) {
      CopyReason(display.why_not, why, why_size);
      return nullptr;
    }
    // The platforms that can open go to Qt on its command line, which wins
    // over QT_QPA_PLATFORM; the programs the setup starts keep the
    // session's environment.
    auto ui = std::make_unique<SetupQtUi>();
    ui->arguments.assign(argv, argv + argc);
    // The insertion at begin() + 1 needs an element in front of it, and Qt expects the program
    // name at index 0.
    if (ui->arguments.empty()) ui->arguments.push_back("setup");
    // For example {"setup", "-x"} becomes {"setup", "-platform", platforms, "-x"}.
    ui->arguments.insert(ui->arguments.begin() + 1, {"-platform", display.platforms});
    // The pointers are taken only after the last insertion, since inserting can move the strings.
    for (std::string& argument : ui->arguments) ui->argv.push_back(argument.data());
    ui->argv.push_back(nullptr);
    ui->argc = static_cast<int>(ui->arguments.size());
    // The members are passed rather than the parameters because they live as long as the front end
    // does.
    ui->front_end = std::make_unique<frontend::qt::QtFrontEnd>(ui->argc, ui->argv.data());
    return ui.release();
  } catch (const std::exception& e) {
    CopyReason(e.what(), why, why_size);
  } catch (...) {
    CopyReason("unknown failure in the Qt front end", why, why_size);
  }
  return nullptr;
}

// Windows keep a raw pointer to ui, so none of them may be used after this.
void Close(SetupQtUi* ui) { delete ui; }

const char* LastError(SetupQtUi* ui) { return ui->last_error.c_str(); }

int SetApplicationTitle(SetupQtUi* ui, SetupQtText title) {
  return Guard(ui, [&] { ui->front_end->SetApplicationTitle(Text(title)); });
}

// The answer is written only on success; after a failure the caller's own initial value is still
// there.
int MessageBox(SetupQtUi* ui, int owner, SetupQtText text, SetupQtText caption, unsigned style,
               int* answer) {
  return Guard(ui, [&] {
    *answer = ui->front_end->MessageBox(static_cast<frontend::Owner>(owner), Text(text),
                                        Text(caption), style);
  });
}

int LicenseDialog(SetupQtUi* ui, SetupQtText caption, const SetupQtText* lines, size_t count,
                  int* result) {
  return Guard(ui, [&] {
    std::vector<std::string> text;
    text.reserve(count);
    for (size_t i = 0; i < count; ++i) text.push_back(Text(lines[i]));
    *result = ui->front_end->ShowLicenseDialog(Text(caption), text);
  });
}

// The holder is allocated first with a null window, because the Qt window needs a reference to the
// events object at its final address. If making the window throws, the unique_ptr frees the holder
// and *window stays untouched.
int CreateInstallWindow(SetupQtUi* ui, const SetupQtEvents* events, SetupQtWindow** window) {
  return Guard(ui, [&] {
    auto made = std::unique_ptr<SetupQtWindow>(new SetupQtWindow{ui, ProgramEvents(*events), nullptr});
    made->window = ui->front_end->CreateInstallWindow(made->events);
    *window = made.release();
  });
}

void DestroyInstallWindow(SetupQtWindow* window) { delete window; }

// A ProgramError that a handler throws inside the loop ends in this Guard. A ProcessMessages call
// nested in that handler has a Guard of its own, so each level reports separately.
int RunMessageLoop(SetupQtUi* ui, SetupQtWindow* window) {
  return Guard(ui, [&] { ui->front_end->RunMessageLoop(*window->window); });
}

int ProcessMessages(SetupQtUi* ui) {
  return Guard(ui, [&] { ui->front_end->ProcessMessages(); });
}

int SetCursor(SetupQtUi* ui, int cursor) {
  return Guard(ui, [&] { ui->front_end->SetCursor(cursor); });
}

// The window calls get no ui argument; errors go to the ui stored when the window was made.
int SetCaption(SetupQtWindow* w, SetupQtText caption) {
  return Guard(w->ui, [&] { w->window->SetCaption(Text(caption)); });
}

int SetModuleName(SetupQtWindow* w, SetupQtText name) {
  return Guard(w->ui, [&] { w->window->SetModuleName(Text(name)); });
}

// The meaning of `value` depends on `what`: a position, a maximum, a flag that is true for any
// non-zero number, or a label.
int SetNumber(SetupQtWindow* w, int what, int value) {
  return Guard(w->ui, [&] {
    switch (what) {
      case SETUP_QT_MODULE_PROGRESS: w->window->SetModuleProgress(value); break;
      case SETUP_QT_OVERALL_MAX: w->window->SetOverallMax(value); break;
      case SETUP_QT_OVERALL_POSITION: w->window->SetOverallPosition(value); break;
      case SETUP_QT_CANCEL_ENABLED: w->window->SetCancelEnabled(value != 0); break;
      case SETUP_QT_LABEL_HIDDEN: w->window->HideLabel(static_cast<frontend::FinalLabel>(value)); break;
      // Guard catches this, so a `what` of 9 returns SETUP_QT_FAILED with "unknown window number
      // 9" as the last error.
      default: throw std::invalid_argument("unknown window number " + std::to_string(what));
    }
  });
}

// Both sides must number the labels and styles alike, since the casts carry the integers over as
// they are.
int SetLabelStyle(SetupQtWindow* w, int label, int style) {
  return Guard(w->ui, [&] {
    w->window->SetLabelStyle(static_cast<frontend::FinalLabel>(label),
                             static_cast<frontend::FontStyle>(style));
  });
}

int ShowFinalPanel(SetupQtWindow* w) {
  return Guard(w->ui, [&] { w->window->ShowFinalPanel(); });
}

int PostStartInstall(SetupQtWindow* w) {
  return Guard(w->ui, [&] { w->window->PostStartInstall(); });
}

int CloseWindow(SetupQtWindow* w) {
  return Guard(w->ui, [&] { w->window->Close(); });
}

// The entries are positional and must follow the member order of SetupQtModule. Several share a
// signature, such as SetCaption and SetModuleName, so swapping them would still compile.
const SetupQtModule kModule = {
    SETUP_QT_MODULE_ABI_VERSION,
    Open,
    Close,
    LastError,
    SetApplicationTitle,
    MessageBox,
    LicenseDialog,
    CreateInstallWindow,
    DestroyInstallWindow,
    RunMessageLoop,
    ProcessMessages,
    SetCursor,
    SetCaption,
    SetModuleName,
    SetNumber,
    SetLabelStyle,
    ShowFinalPanel,
    PostStartInstall,
    CloseWindow,
};

}  // namespace

// C linkage keeps the symbol name unmangled, as SETUP_QT_MODULE_ENTRY spells it, and the attribute
// exports it even when the build hides symbols by default.
extern "C" __attribute__((visibility("default"))) const SetupQtModule* setup_qt_module() {
  return &kModule;
}
