/*
 * Drives a user interface through a table of C functions: strings and enums go in as borrowed
 * texts and integers, and the returned statuses become exceptions in Check. Events travel the
 * other way. The module calls a static function with the Window as context, which runs the
 * program's handler and parks whatever it throws in program_error_; the Check that then sees
 * SETUP_QT_PROGRAM_ERROR raises it again. Windows hold a reference to their front end, so it must
 * outlive them.
 */
#include "frontend/qt_module/module_front_end.h"

#include <stdexcept>

#include "platform/exception.h"

namespace frontend::qt_module {

namespace {

// Borrows the bytes without copying them, so the string must live, unchanged, until the module
// call returns.
SetupQtText Text(const std::string& text) { return {text.data(), text.size()}; }

}  // namespace

class ModuleFrontEnd::Window : public InstallWindow {
 public:
  // `this` becomes the callbacks' context, so the object must not move while the module's window
  // exists.
  Window(ModuleFrontEnd& owner, InstallWindowEvents& events) : owner_(owner), events_(events) {
    const SetupQtEvents callbacks = {this, StartInstall, CancelClick};
    owner_.Check(owner_.module_.create_install_window(owner_.ui_, &callbacks, &window_));
  }
  ~Window() override {
    // If a newer window has been made since, the pointer names that one and has to stay.
    if (owner_.window_ == this) owner_.window_ = nullptr;
    owner_.module_.destroy_install_window(window_);
  }

  void SetCaption(const std::string& caption) override {
    // Kept on this side because the module has no call that reads a caption back.
    caption_ = caption;
    owner_.Check(owner_.module_.set_caption(window_, Text(caption)));
  }
  std::string Caption() const override { return caption_; }
  void SetModuleName(const std::string& name) override {
    owner_.Check(owner_.module_.set_module_name(window_, Text(name)));
  }
  void SetModuleProgress(int position) override { SetNumber(SETUP_QT_MODULE_PROGRESS, position); }
  void SetOverallMax(int max) override { SetNumber(SETUP_QT_OVERALL_MAX, max); }
  void SetOverallPosition(int position) override { SetNumber(SETUP_QT_OVERALL_POSITION, position); }
  void ShowFinalPanel() override { owner_.Check(owner_.module_.show_final_panel(window_)); }
  void SetCancelEnabled(bool enabled) override { SetNumber(SETUP_QT_CANCEL_ENABLED, enabled ? 1 : 0); }
  void SetLabelStyle(FinalLabel label, FontStyle style) override {
    owner_.Check(owner_.module_.set_label_style(window_, static_cast<int>(label),
                                                static_cast<int>(style)));
  }
  void HideLabel(FinalLabel label) override {
    SetNumber(SETUP_QT_LABEL_HIDDEN, static_cast<int>(label));
  }
  void PostStartInstall() override { owner_.Check(owner_.module_.post_start_install(window_)); }
  void Close() override { owner_.Check(owner_.module_.close_window(window_)); }

  SetupQtWindow* handle() const { return window_; }

 private:
  void SetNumber(int what, int value) {
    owner_.Check(owner_.module_.set_number(window_, what, value));
  }

  // The module calls these from its event loop; nothing may unwind into it.
  static int StartInstall(void* context) {
    return Deliver(context, &InstallWindowEvents::OnStartInstall);
  }
  static int CancelClick(void* context) {
    return Deliver(context, &InstallWindowEvents::OnCancelClick);
  }
  // Both events come through here, with the member pointer choosing the handler. Catching
  // everything keeps exceptions of any type out of the module's frames.
  static int Deliver(void* context, void (InstallWindowEvents::*handler)()) {
    auto* self = static_cast<Window*>(context);
    try {
      (self->events_.*handler)();
      return SETUP_QT_OK;
    } catch (...) {
      // Stored before the status is returned, so the error is in place when the module hands that
      // status back to Check.
      self->owner_.program_error_ = std::current_exception();
      return SETUP_QT_PROGRAM_ERROR;
    }
  }

  ModuleFrontEnd& owner_;
  InstallWindowEvents& events_;
  SetupQtWindow* window_ = nullptr;
  std::string caption_;
};

ModuleFrontEnd::ModuleFrontEnd(const SetupQtModule& module, int argc, char** argv)
    : module_(module) {
  // Starts out empty so that the exception has a valid text even if no reason is written; a reason
  // over 511 bytes arrives cut.
  char why[512] = "";
  ui_ = module_.open(argc, argv, why, sizeof why);
  // Throwing from the constructor skips the destructor, so close is not called with the null
  // handle.
  if (ui_ == nullptr) throw platform::Exception(why);
}

ModuleFrontEnd::~ModuleFrontEnd() { module_.close(ui_); }

void ModuleFrontEnd::Check(int status) {
  if (status == SETUP_QT_OK) return;
  if (status == SETUP_QT_PROGRAM_ERROR && program_error_) {
    // The member is cleared before the rethrow, so one stored error is raised only once.
    std::exception_ptr error = program_error_;
    program_error_ = nullptr;
    std::rethrow_exception(error);
  }
  if (status == SETUP_QT_FAILED) throw platform::Exception(module_.last_error(ui_));
  // SETUP_QT_PROGRAM_ERROR with no stored error ends here too, as "unknown status 1".
  throw platform::Exception("The Qt front end returned an unknown status " + std::to_string(status));
}

void ModuleFrontEnd::SetApplicationTitle(const std::string& title) {
  title_ = title;
  Check(module_.set_application_title(ui_, Text(title)));
}

int ModuleFrontEnd::MessageBox(Owner owner, const std::string& text, const std::string& caption,
                               unsigned style) {
  int answer = kIdFailed;
  Check(module_.message_box(ui_, static_cast<int>(owner), Text(text), Text(caption), style, &answer));
  return answer;
}

int ModuleFrontEnd::ShowLicenseDialog(const std::string& caption,
                                      const std::vector<std::string>& lines) {
  // These entries only point into `lines`, which the caller keeps alive during the call.
  std::vector<SetupQtText> texts;
  texts.reserve(lines.size());
  for (const std::string& line : lines) texts.push_back(Text(line));
  int result = 2;
  Check(module_.license_dialog(ui_, Text(caption), texts.data(), texts.size(), &result));
  return result;
}

std::unique_ptr<InstallWindow> ModuleFrontEnd::CreateInstallWindow(InstallWindowEvents& events) {
  auto window = std::make_unique<Window>(*this, events);
  // Reached only if creation succeeded; a failed attempt leaves the previous window current. The
  // caller owns the window, and its destructor resets this pointer.
  window_ = window.get();
  return window;
}

void ModuleFrontEnd::RunMessageLoop(InstallWindow& main_window) {
  // Refuses a window of another front end, or an older one of this front end, before any handle
  // reaches the module.
  if (window_ == nullptr || static_cast<InstallWindow*>(window_) != &main_window)
    throw std::logic_error("RunMessageLoop: not this front end's current window");
  Check(module_.run_message_loop(ui_, window_->handle()));
}

void ModuleFrontEnd::ProcessMessages() { Check(module_.process_messages(ui_)); }

void ModuleFrontEnd::SetCursor(int cursor) { Check(module_.set_cursor(ui_, cursor)); }

}  // namespace frontend::qt_module
