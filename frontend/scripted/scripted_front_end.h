#ifndef FRONTEND_SCRIPTED_SCRIPTED_FRONT_END_H_
#define FRONTEND_SCRIPTED_SCRIPTED_FRONT_END_H_

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "frontend/forms.h"
#include "frontend/frontend.h"

namespace frontend::scripted {

// What a scripted installation window shows. It outlives the window object,
// so a test can look at the final state after the program has dropped it.
// The initial values are those of the designed form.
struct InstallWindowState {
  enum class Panel { kModules, kFinal };

  std::string caption = forms::kInstallCaption;
  std::string module_name = forms::kModuleNameLabel;
  int module_progress = 0;
  int overall_max = forms::kOverallMax;
  int overall_position = 0;
  Panel panel = Panel::kModules;
  bool cancel_enabled = true;
  std::map<FinalLabel, FontStyle> label_styles = {
      {FinalLabel::kCreateShortcuts, FontStyle::kRegular},
      {FinalLabel::kIntegrateHelp, FontStyle::kRegular},
      {FinalLabel::kSetupComplete, FontStyle::kRegular},
  };
  std::set<FinalLabel> hidden_labels;
  bool start_posted = false;
  bool shown = false;
  bool closed = false;               // by the program, through Close()
  bool left_open = false;            // the loop ended with the window still open
};

struct MessageBoxCall {
  Owner owner;
  std::string text;
  std::string caption;
  unsigned style;
  int answer;
};

// A front end for tests: answers come from queues, and every call is
// recorded in order as one readable line, for example
//   MessageBox(kInstallWindow, <text>, <caption>, 0x24) -> 7
//   SetLabelStyle(CreateShortcuts, Bold)
//   ProcessMessages
//   SetCursor(-11)
// A call that finds its queue empty gets kIdFailed (message box) or 2
// (licence declined), and its line says "(no answer)".
class ScriptedFrontEnd : public FrontEnd {
 public:
  ScriptedFrontEnd();
  ~ScriptedFrontEnd() override;

  // --- Scripting -----------------------------------------------------------
  void QueueMessageBoxAnswer(int answer) { box_answers_.push_back(answer); }
  void QueueLicenseResult(int result) { license_results_.push_back(result); }

  // Clicks Cancel on the given ProcessMessages calls, counted from 1 over the
  // front end's life (see ProcessMessagesCount).
  void ClickCancelAtProcessMessages(int call) { cancel_at_.insert(call); }
  // Runs at every ProcessMessages call after the scheduled clicks, with the
  // call's number; a test may click Cancel from here.
  void SetProcessMessagesHook(std::function<void(int call)> hook) { hook_ = std::move(hook); }

  // The user clicks Cancel on the installation window. As with a real
  // button this does nothing unless the window is on screen, open and its
  // Cancel enabled. Recorded as "Click(Cancel)" or "Click(Cancel) ignored".
  // Returns whether OnCancelClick was called.
  bool ClickCancel();

  // Adds a line of the test's own to the log (say, from a fake clock), so
  // that sleeps and front-end calls can be checked in one sequence.
  void Record(const std::string& entry) { log_.push_back(entry); }

  // --- What happened -------------------------------------------------------
  const std::vector<std::string>& Log() const { return log_; }
  // The log lines that start with one of the prefixes, in order.
  std::vector<std::string> LogStartingWith(const std::vector<std::string>& prefixes) const;
  const std::vector<MessageBoxCall>& MessageBoxes() const { return boxes_; }
  const std::vector<std::string>& LicenseLines() const { return license_lines_; }
  const std::string& LicenseCaption() const { return license_caption_; }
  int ProcessMessagesCount() const { return process_messages_count_; }
  int Cursor() const { return cursor_; }
  // The most recently created window's state; null before the first one.
  const InstallWindowState* Window() const { return state_.get(); }
  // Whether a window created by this front end still exists.
  bool WindowAlive() const { return window_ != nullptr; }

  // --- FrontEnd --------------------------------------------------------------
  void SetApplicationTitle(const std::string& title) override;
  std::string ApplicationTitle() const override { return title_; }
  int MessageBox(Owner owner, const std::string& text, const std::string& caption,
                 unsigned style) override;
  int ShowLicenseDialog(const std::string& caption, const std::vector<std::string>& lines) override;
  std::unique_ptr<InstallWindow> CreateInstallWindow(InstallWindowEvents& events) override;
  // Shows the window, delivers the posted start once, and returns when the
  // window has been closed. A window still open at that point (an error
  // escaped the run) is taken as closed by the user: "left_open" is set.
  void RunMessageLoop(InstallWindow& main_window) override;
  void ProcessMessages() override;
  void SetCursor(int cursor) override;

 private:
  class ScriptedWindow;
  friend class ScriptedWindow;

  std::vector<std::string> log_;
  std::vector<MessageBoxCall> boxes_;
  std::deque<int> box_answers_;
  std::deque<int> license_results_;
  std::string license_caption_;
  std::vector<std::string> license_lines_;
  std::set<int> cancel_at_;
  std::function<void(int)> hook_;
  std::string title_;
  int process_messages_count_ = 0;
  int cursor_ = kCursorDefault;
  std::shared_ptr<InstallWindowState> state_;
  ScriptedWindow* window_ = nullptr;  // owned by the program
};

// Readable names for log lines and test messages.
const char* ToString(Owner owner);
const char* ToString(FinalLabel label);
const char* ToString(FontStyle style);

}  // namespace frontend::scripted

#endif  // FRONTEND_SCRIPTED_SCRIPTED_FRONT_END_H_
