#ifndef FRONTEND_QT_QT_FRONT_END_H_
#define FRONTEND_QT_QT_FRONT_END_H_

#include <memory>
#include <string>
#include <vector>

#include <QPointer>

#include "frontend/frontend.h"

class QApplication;

namespace frontend::qt {

class QtInstallWindow;

// The front end with real windows (Qt 6 Widgets).
class QtFrontEnd : public FrontEnd {
 public:
  // Uses the running QApplication, or creates one from argc and argv and
  // owns it (argc must then outlive the front end).
  QtFrontEnd(int& argc, char** argv);
  ~QtFrontEnd() override;

  void SetApplicationTitle(const std::string& title) override { title_ = title; }
  std::string ApplicationTitle() const override { return title_; }
  int MessageBox(Owner owner, const std::string& text, const std::string& caption,
                 unsigned style) override;
  int ShowLicenseDialog(const std::string& caption, const std::vector<std::string>& lines) override;
  std::unique_ptr<InstallWindow> CreateInstallWindow(InstallWindowEvents& events) override;
  void RunMessageLoop(InstallWindow& main_window) override;
  void ProcessMessages() override;
  void SetCursor(int cursor) override;

 private:
  std::unique_ptr<QApplication> own_app_;
  std::string title_;
  QPointer<QtInstallWindow> window_;  // owned by the program
  bool wait_cursor_ = false;
};

}  // namespace frontend::qt

#endif  // FRONTEND_QT_QT_FRONT_END_H_
