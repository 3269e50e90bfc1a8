/*
 * Runs an installation with nobody present: nothing is drawn, and questions get the answer that
 * lets the setup continue. The hidden window remembers that a start was posted, and RunMessageLoop
 * delivers it by calling OnStartInstall directly, so the loop ends when that call returns.
 */
#include "frontend/unattended/unattended_front_end.h"

namespace frontend::unattended {

namespace {

class HiddenWindow : public InstallWindow {
 public:
  explicit HiddenWindow(InstallWindowEvents& events) : events_(events) {}

  void SetCaption(const std::string& caption) override { caption_ = caption; }
  std::string Caption() const override { return caption_; }
  void SetModuleName(const std::string&) override {}
  void SetModuleProgress(int) override {}
  void SetOverallMax(int) override {}
  void SetOverallPosition(int) override {}
  void ShowFinalPanel() override {}
  void SetCancelEnabled(bool) override {}
  void SetLabelStyle(FinalLabel, FontStyle) override {}
  void HideLabel(FinalLabel) override {}
  void PostStartInstall() override { start_posted_ = true; }
  void Close() override {}

  // The message loop of a window nobody sees: the posted start message is
  // all there is to deliver.
  void Run() {
    if (!start_posted_) return;
    // Cleared before the call, so a start posted during the installation is kept for a later Run.
    start_posted_ = false;
    events_.OnStartInstall();
  }

 private:
  InstallWindowEvents& events_;
  std::string caption_;
  bool start_posted_ = false;
};

}  // namespace

int UnattendedFrontEnd::MessageBox(Owner, const std::string&, const std::string&,
                                   unsigned style) {
  // The mask drops the icon bits, so a Yes/No box is recognised with any icon.
  return (style & kMbTypeMask) == kMbYesNo ? kIdYes : kIdOk;
}

int UnattendedFrontEnd::ShowLicenseDialog(const std::string&, const std::vector<std::string>&) {
  return 1;
}

std::unique_ptr<InstallWindow> UnattendedFrontEnd::CreateInstallWindow(
    InstallWindowEvents& events) {
  return std::make_unique<HiddenWindow>(events);
}

void UnattendedFrontEnd::RunMessageLoop(InstallWindow& main_window) {
  // The cast is unchecked: the window must come from CreateInstallWindow above.
  static_cast<HiddenWindow&>(main_window).Run();
}

}  // namespace frontend::unattended
