/*
 * Plays both screen and user without any event queue: the message loop calls the program's start
 * handler directly, and the program's own ProcessMessages calls are where scheduled clicks and the
 * hook get in. The front end and its current window point at each other, and whichever is
 * destroyed first clears the link, so either order works. What a window shows lives in a state
 * object that both share. Queued answers are taken before the call is logged, so that its line can
 * carry the result.
 */
#include "frontend/scripted/scripted_front_end.h"

#include <cstdio>
#include <stdexcept>

namespace frontend::scripted {

namespace {

// Pads to two digits and never cuts longer values: 4 gives "0x04", 0x24 gives "0x24" and 0x124
// gives "0x124".
std::string Hex(unsigned value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%02x", value);
  return buffer;
}

}  // namespace

const char* ToString(Owner owner) {
  return owner == Owner::kApplication ? "kApplication" : "kInstallWindow";
}

const char* ToString(FinalLabel label) {
  switch (label) {
    case FinalLabel::kCreateShortcuts: return "CreateShortcuts";
    case FinalLabel::kIntegrateHelp: return "IntegrateHelp";
    case FinalLabel::kSetupComplete: return "SetupComplete";
  }
  return "?";
}

const char* ToString(FontStyle style) {
  switch (style) {
    case FontStyle::kRegular: return "Regular";
    case FontStyle::kBold: return "Bold";
    case FontStyle::kItalic: return "Italic";
  }
  return "?";
}

// Records every call in the front end's log and keeps what it shows in the
// shared state.
class ScriptedFrontEnd::ScriptedWindow : public InstallWindow {
 public:
  // Only a reference to the events object is kept, so that object must live for as long as clicks
  // or a start can be delivered.
  ScriptedWindow(ScriptedFrontEnd& owner, InstallWindowEvents& events,
         std::shared_ptr<InstallWindowState> state)
      : owner_(&owner), events_(events), state_(std::move(state)) {}

  ~ScriptedWindow() override {
    // A detached window must leave window_ alone: after a replacement it already points at the
    // newer window.
    if (owner_ != nullptr) {
      owner_->Record("DestroyInstallWindow");
      owner_->window_ = nullptr;
    }
  }

  // The front end went first (a test's scope ended): stop reporting to it.
  void Detach() { owner_ = nullptr; }
  InstallWindowEvents& events() { return events_; }

  void SetCaption(const std::string& caption) override {
    Log("SetCaption(" + caption + ")");
    state_->caption = caption;
  }
  std::string Caption() const override { return state_->caption; }
  void SetModuleName(const std::string& name) override {
    Log("SetModuleName(" + name + ")");
    state_->module_name = name;
  }
  // The position is kept as given, without clamping, so a call with 150 is logged and stored as
  // 150.
  void SetModuleProgress(int position) override {
    Log("SetModuleProgress(" + std::to_string(position) + ")");
    state_->module_progress = position;
  }
  void SetOverallMax(int max) override {
    Log("SetOverallMax(" + std::to_string(max) + ")");
    state_->overall_max = max;
  }
  void SetOverallPosition(int position) override {
    Log("SetOverallPosition(" + std::to_string(position) + ")");
    state_->overall_position = position;
  }
  void ShowFinalPanel() override {
    Log("ShowFinalPanel");
    state_->panel = InstallWindowState::Panel::kFinal;
  }
  void SetCancelEnabled(bool enabled) override {
    Log(std::string("SetCancelEnabled(") + (enabled ? "true" : "false") + ")");
    state_->cancel_enabled = enabled;
  }
  void SetLabelStyle(FinalLabel label, FontStyle style) override {
    Log(std::string("SetLabelStyle(") + ToString(label) + ", " + ToString(style) + ")");
    state_->label_styles[label] = style;
  }
  void HideLabel(FinalLabel label) override {
    Log(std::string("HideLabel(") + ToString(label) + ")");
    state_->hidden_labels.insert(label);
  }
  // Only sets a flag. The handler runs later, from RunMessageLoop, so the program can post the
  // start while it is still being constructed.
  void PostStartInstall() override {
    Log("PostStartInstall");
    state_->start_posted = true;
  }
  void Close() override {
    Log("Close");
    state_->closed = true;
  }

 private:
  // After Detach the setters still update the state but add nothing to the log.
  void Log(const std::string& entry) {
    if (owner_ != nullptr) owner_->Record(entry);
  }

  ScriptedFrontEnd* owner_;
  InstallWindowEvents& events_;
  std::shared_ptr<InstallWindowState> state_;
};

ScriptedFrontEnd::ScriptedFrontEnd() = default;

ScriptedFrontEnd::~ScriptedFrontEnd() {
  // The program owns the window and may keep it longer than the front end; without this its next
  // call would write to a destroyed log.
  if (window_ != nullptr) window_->Detach();
}

bool ScriptedFrontEnd::ClickCancel() {
  // The null test comes first because state_ is also null until a window has been created.
  const bool clickable = window_ != nullptr && state_->shown && !state_->closed &&
                         state_->cancel_enabled;
  if (!clickable) {
    Record("Click(Cancel) ignored");
    return false;
  }
  // Recorded before the handler runs, so whatever the handler logs follows the click that caused
  // it.
  Record("Click(Cancel)");
  window_->events().OnCancelClick();
  return true;
}

std::vector<std::string> ScriptedFrontEnd::LogStartingWith(
    const std::vector<std::string>& prefixes) const {
  std::vector<std::string> result;
  for (const std::string& entry : log_) {
    for (const std::string& prefix : prefixes) {
      if (entry.compare(0, prefix.size(), prefix) == 0) {
        result.push_back(entry);
        // Stops at the first match, so an entry that fits several prefixes is returned once.
        break;
      }
    }
  }
  return result;
}

void ScriptedFrontEnd::SetApplicationTitle(const std::string& title) {
  Record("SetApplicationTitle(" + title + ")");
  title_ = title;
}

int ScriptedFrontEnd::MessageBox(Owner owner, const std::string& text, const std::string& caption,
                                 unsigned style) {
  int answer = kIdFailed;
  // Remembered apart from the value, so a queued kIdFailed is not marked "(no answer)".
  const bool answered = !box_answers_.empty();
  if (answered) {
    answer = box_answers_.front();
    box_answers_.pop_front();
  }
  Record(std::string("MessageBox(") + ToString(owner) + ", " + text + ", " + caption + ", " +
         Hex(style) + ") -> " + std::to_string(answer) + (answered ? "" : " (no answer)"));
  boxes_.push_back({owner, text, caption, style, answer});
  return answer;
}

int ScriptedFrontEnd::ShowLicenseDialog(const std::string& caption,
                                        const std::vector<std::string>& lines) {
  int result = 2;
  const bool answered = !license_results_.empty();
  if (answered) {
    result = license_results_.front();
    license_results_.pop_front();
  }
  // Caption and lines are those of the latest call only; the log gets just the number of lines.
  license_caption_ = caption;
  license_lines_ = lines;
  Record("ShowLicenseDialog(" + std::to_string(lines.size()) + " lines) -> " +
         std::to_string(result) + (answered ? "" : " (no answer)"));
  return result;
}

std::unique_ptr<InstallWindow> ScriptedFrontEnd::CreateInstallWindow(InstallWindowEvents& events) {
  Record("CreateInstallWindow");
  // The older window keeps its own state object but stops logging, and destroying it later does
  // not affect the new one.
  if (window_ != nullptr) window_->Detach();
  state_ = std::make_shared<InstallWindowState>();
  auto window = std::make_unique<ScriptedWindow>(*this, events, state_);
  window_ = window.get();
  return window;
}

void ScriptedFrontEnd::RunMessageLoop(InstallWindow& main_window) {
  // This also rejects a window that a later CreateInstallWindow has replaced.
  if (&main_window != window_) {
    throw std::logic_error("RunMessageLoop: not this front end's current window");
  }
  Record("RunMessageLoop");
  state_->shown = true;
  if (state_->start_posted) {
    // Cleared before the call, so a handler that throws is not started again by the next loop,
    // while a start posted from inside the handler is kept for it.
    state_->start_posted = false;
    Record("OnStartInstall");
    window_->events().OnStartInstall();
  }
  if (!state_->closed) {
    // Nothing else will ever close it: the user does.
    Record("UserClosesWindow");
    state_->left_open = true;
    state_->closed = true;
  }
}

void ScriptedFrontEnd::ProcessMessages() {
  // The number is fixed before any click or hook runs, because either may pump again. If the click
  // at call 1 makes the program pump, that nested call is 2, and the hook sees 2 before it sees 1.
  const int call = ++process_messages_count_;
  Record("ProcessMessages");
  if (cancel_at_.count(call) != 0) ClickCancel();
  if (hook_) hook_(call);
}

void ScriptedFrontEnd::SetCursor(int cursor) {
  Record("SetCursor(" + std::to_string(cursor) + ")");
  cursor_ = cursor;
}

}  // namespace frontend::scripted
