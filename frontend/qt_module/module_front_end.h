#ifndef FRONTEND_QT_MODULE_MODULE_FRONT_END_H_
#define FRONTEND_QT_MODULE_MODULE_FRONT_END_H_

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "frontend/frontend.h"
#include "frontend/qt_module/module_abi.h"

namespace frontend::qt_module {

// The program's side of the boundary to a loaded Qt front end module: a
// FrontEnd like any other to the logic. An exception that a window event
// handler raises is kept here while the module unwinds its own code, and
// raised again, unchanged, from the call into the module that led to it.
// A failure of the module itself is raised as platform::Exception with the
// module's reason.
class ModuleFrontEnd : public FrontEnd {
 public:
  // Opens the module's front end with the program's command line; raises
  // platform::Exception with the module's reason when it cannot show
  // windows here.
  ModuleFrontEnd(const SetupQtModule& module, int argc, char** argv);
  ~ModuleFrontEnd() override;
  ModuleFrontEnd(const ModuleFrontEnd&) = delete;
  ModuleFrontEnd& operator=(const ModuleFrontEnd&) = delete;

  void SetApplicationTitle(const std::string& title) override;
  std::string ApplicationTitle() const override { return title_; }
  int MessageBox(Owner owner, const std::string& text, const std::string& caption,
                 unsigned style) override;
  int ShowLicenseDialog(const std::string& caption, const std::vector<std::string>& lines) override;
  std::unique_ptr<InstallWindow> CreateInstallWindow(InstallWindowEvents& events) override;
  void RunMessageLoop(InstallWindow& main_window) override;
  void ProcessMessages() override;
  void SetCursor(int cursor) override;

 private:
  class Window;

  // Raises what a module call's status reports.
  void Check(int status);

  const SetupQtModule& module_;
  SetupQtUi* ui_;
  std::string title_;
  Window* window_ = nullptr;          // the current one, owned by the program
  std::exception_ptr program_error_;  // raised by an event handler, not yet passed on
};

}  // namespace frontend::qt_module

#endif  // FRONTEND_QT_MODULE_MODULE_FRONT_END_H_
