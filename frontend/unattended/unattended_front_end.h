#ifndef FRONTEND_UNATTENDED_UNATTENDED_FRONT_END_H_
#define FRONTEND_UNATTENDED_UNATTENDED_FRONT_END_H_

#include <memory>
#include <string>
#include <vector>

#include "frontend/frontend.h"

namespace frontend::unattended {

// The front end of an unattended run: no window and no question. Every
// question is answered as the person who started the run asked on the
// command line (Yes, OK, the licence accepted); the installation window is
// a window nobody sees, and its start message is delivered at once. The
// run's own report says what happens.
class UnattendedFrontEnd : public FrontEnd {
 public:
  void SetApplicationTitle(const std::string& title) override { title_ = title; }
  std::string ApplicationTitle() const override { return title_; }
  int MessageBox(Owner owner, const std::string& text, const std::string& caption,
                 unsigned style) override;
  int ShowLicenseDialog(const std::string& caption, const std::vector<std::string>& lines) override;
  std::unique_ptr<InstallWindow> CreateInstallWindow(InstallWindowEvents& events) override;
  void RunMessageLoop(InstallWindow& main_window) override;
  void ProcessMessages() override {}
  void SetCursor(int) override {}

 private:
  std::string title_;
};

}  // namespace frontend::unattended

#endif  // FRONTEND_UNATTENDED_UNATTENDED_FRONT_END_H_
