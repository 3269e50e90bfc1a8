#ifndef FRONTEND_WIN32_INSTALL_WINDOW_H_
#define FRONTEND_WIN32_INSTALL_WINDOW_H_

#include <exception>
#include <string>

#include "frontend/frontend.h"
#include "frontend/win32/form_kit.h"

namespace frontend::win32 {

// The installation form: a fixed-size window with a dialog frame holding the
// module panel (module name, module bar, overall bar), the final panel
// (three phase labels) and the Cancel button. It is the main window while
// the installation runs: destroying it ends the message loop.
//
// It is not a dialog to the system (no DefDlgProc), because the posted start
// message (WM_USER + 1) has the number the dialog manager uses for
// DM_SETDEFID; the dialog keys still work through IsDialogMessage in the loop.
class Win32InstallWindow : public InstallWindow {
 public:
  static constexpr char kClassName[] = "TfrmOptions";
  static constexpr UINT kStartInstallMessage = WM_USER + 1;
  // Control identifiers. Cancel is not IDCANCEL: the form has no button
  // that Esc presses.
  enum ControlId : int {
    kCancelId = 100,
    kModulePanelId,
    kModuleNameId,
    kOverallLabelId,
    kModuleBarId,
    kOverallBarId,
    kFinalPanelId,
    kFirstFinalLabelId,  // then one for each FinalLabel, in order
  };

  Win32InstallWindow(FormKit& kit, InstallWindowEvents& events);
  ~Win32InstallWindow() override;
  Win32InstallWindow(const Win32InstallWindow&) = delete;
  Win32InstallWindow& operator=(const Win32InstallWindow&) = delete;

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
  void PostStartInstall() override;
  void Close() override;

  // The window, or null once it has been destroyed.
  HWND hwnd() const { return hwnd_; }
  // Shows the window and dispatches messages until it is destroyed. An
  // error that left the program's start handler is thrown from here, after
  // the loop ended.
  void RunLoop();
  // Gives a message to the dialog manager for the window's keys; true when
  // it took it.
  bool TakeDialogKey(MSG& msg);

 private:
  void AddControls();
  // Destroys the window without ending the message loop.
  void DestroyQuietly();
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
  void StartInstall();
  // The Cancel button's click, from the button, Enter, or the close box.
  void PressCancel();

  FormKit& kit_;
  InstallWindowEvents& events_;
  std::string caption_;
  HWND hwnd_ = nullptr;
  HWND module_panel_ = nullptr;
  HWND module_name_ = nullptr;
  HWND module_bar_ = nullptr;
  HWND overall_bar_ = nullptr;
  HWND final_panel_ = nullptr;
  HWND final_labels_[3] = {};
  HWND cancel_ = nullptr;
  bool start_posted_ = false;
  bool running_ = false;  // inside the program's start handler
  std::exception_ptr error_;
};

}  // namespace frontend::win32

#endif  // FRONTEND_WIN32_INSTALL_WINDOW_H_
