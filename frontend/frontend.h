#ifndef FRONTEND_FRONTEND_H_
#define FRONTEND_FRONTEND_H_

#include <memory>
#include <string>
#include <vector>

namespace frontend {

// Message box styles and answers, with the Windows values.
enum : unsigned {
  kMbOk = 0x00,
  kMbYesNo = 0x04,
  kMbIconHand = 0x10,        // the error icon (MB_ICONHAND, MB_ICONSTOP)
  kMbIconQuestion = 0x20,
  kMbIconWarning = 0x30,     // MB_ICONEXCLAMATION
  kMbIconInformation = 0x40,
  kMbIconMask = 0xF0,
  kMbTypeMask = 0x0F,
};
enum : int {
  kIdFailed = 0,  // the box could not be shown
  kIdOk = 1,
  kIdCancel = 2,
  kIdYes = 6,
  kIdNo = 7,
};

// Which window owns a message box.
enum class Owner { kApplication, kInstallWindow };

// Screen cursors (the VCL's numbers).
enum : int { kCursorDefault = 0, kCursorHourGlass = -11 };

// The labels of the installation window's final panel and their styles.
enum class FinalLabel { kCreateShortcuts, kIntegrateHelp, kSetupComplete };
enum class FontStyle { kRegular, kBold, kItalic };

// What the installation window tells the program.
class InstallWindowEvents {
 public:
  virtual ~InstallWindowEvents() = default;
  // The posted start message (WM_STARTINSTALL) has arrived: the window is on
  // screen. The whole installation runs inside this call.
  virtual void OnStartInstall() = 0;
  // The Cancel button was pressed (or Ctrl-C in a terminal).
  virtual void OnCancelClick() = 0;
};

// The installation window: caption, module name, two progress bars, two
// panels, the final labels and the Cancel button. Created hidden.
class InstallWindow {
 public:
  virtual ~InstallWindow() = default;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual std::string Caption() const = 0;
  // Sets the module label and repaints it at once.
  virtual void SetModuleName(const std::string& name) = 0;
  virtual void SetModuleProgress(int position) = 0;  // 0..100
  virtual void SetOverallMax(int max) = 0;
  virtual void SetOverallPosition(int position) = 0;
  // Hides the module panel and shows the final panel.
  virtual void ShowFinalPanel() = 0;
  virtual void SetCancelEnabled(bool enabled) = 0;
  virtual void SetLabelStyle(FinalLabel label, FontStyle style) = 0;
  // Leaves a label of the final panel out (a phase the run does not have).
  virtual void HideLabel(FinalLabel label) = 0;
  // Queues the start message; it is delivered to OnStartInstall by the
  // message loop once the window is shown.
  virtual void PostStartInstall() = 0;
  // Closes the window; as the main window, this ends the message loop.
  virtual void Close() = 0;
};

// Everything the user sees. The program drives it; implementations are the
// Qt, terminal and scripted front ends. Texts are Windows-1252.
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // The application title (task-bar text). It is the caption of the boxes of
  // the default error handler.
  virtual void SetApplicationTitle(const std::string& title) = 0;
  virtual std::string ApplicationTitle() const = 0;

  // A modal message box. `text` may hold carriage returns as line breaks.
  // Returns the answer (kIdOk, kIdYes, kIdNo, ...) or kIdFailed when the box
  // cannot be shown (a terminal at the end of its input).
  virtual int MessageBox(Owner owner, const std::string& text, const std::string& caption,
                         unsigned style) = 0;

  // Shows the licence dialog modally, captioned `caption`, with `lines` as
  // its text. Returns the modal result: 1 (Accept) or 2 (Decline, Esc, the
  // close box).
  virtual int ShowLicenseDialog(const std::string& caption,
                                const std::vector<std::string>& lines) = 0;

  // Creates the installation window as the application's main window.
  virtual std::unique_ptr<InstallWindow> CreateInstallWindow(InstallWindowEvents& events) = 0;
  // Shows the main window and runs the message loop until it is closed.
  virtual void RunMessageLoop(InstallWindow& main_window) = 0;
  // Handles pending user input and painting (Application.ProcessMessages).
  virtual void ProcessMessages() = 0;
  // The application-wide cursor.
  virtual void SetCursor(int cursor) = 0;
};

}  // namespace frontend

#endif  // FRONTEND_FRONTEND_H_
