#ifndef FRONTEND_QT_INSTALL_WINDOW_H_
#define FRONTEND_QT_INSTALL_WINDOW_H_

#include <exception>
#include <string>

#include <QDialog>

#include "frontend/frontend.h"

class QEventLoop;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace frontend::qt {

// The installation form: a fixed-size dialog-style window with the module
// panel (module name, module bar, overall bar), the final panel (three phase
// labels) and the Cancel button, its geometry following the font in use
// (see FormScale). It is the main window while the installation runs; its
// own loop ends when it is closed.
class QtInstallWindow : public QDialog, public InstallWindow {
 public:
  explicit QtInstallWindow(InstallWindowEvents& events);
  ~QtInstallWindow() override;

  void SetCaption(const std::string& caption) override;
  std::string Caption() const override { return caption_; }
  void SetModuleName(const std::string& name) override;
  void SetModuleProgress(int position) override;
  void SetOverallMax(int max) override;
  void SetOverallPosition(int position) override;
  void ShowFinalPanel() override;
  void SetCancelEnabled(bool enabled) override;
  void SetLabelStyle(FinalLabel label, FontStyle style) override;
  void HideLabel(FinalLabel label) override;
  void PostStartInstall() override { start_posted_ = true; }
  void Close() override;

  // Shows the window, and once it has been painted posts the start if the
  // program asked for it; then handles events until the window is closed. An error that left the
  // program's start handler is thrown from here, after the loop ended.
  void RunLoop();

 protected:
  bool event(QEvent* e) override;
  // The close box while the installation runs works as the Cancel button
  // (and does nothing while Cancel is disabled); otherwise it closes.
  void closeEvent(QCloseEvent* e) override;
  // Esc: the form has no cancel-role button, so the key does nothing.
  void reject() override {}

 private:
  void ShowPainted();
  void StartInstall();
  void EndLoop();

  InstallWindowEvents& events_;
  std::string caption_;
  QWidget* module_panel_;
  QLabel* module_name_;
  int module_name_room_;  // the widest the module name is shown
  QProgressBar* module_bar_;
  QProgressBar* overall_bar_;
  QWidget* final_panel_;
  QLabel* final_labels_[3];
  QPushButton* cancel_;
  QEventLoop* loop_ = nullptr;
  bool start_posted_ = false;
  bool running_ = false;  // inside the program's start handler
  bool closed_ = false;
  std::exception_ptr error_;
};

}  // namespace frontend::qt

#endif  // FRONTEND_QT_INSTALL_WINDOW_H_
