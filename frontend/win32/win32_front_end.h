#ifndef FRONTEND_WIN32_WIN32_FRONT_END_H_
#define FRONTEND_WIN32_WIN32_FRONT_END_H_

#include <memory>
#include <string>
#include <vector>

#include "frontend/frontend.h"
#include "frontend/win32/form_kit.h"

namespace frontend::win32 {

// The front end of the Windows build: the forms as windows of the system's
// own controls, driven on the thread that creates it.
class Win32FrontEnd : public FrontEnd {
 public:
  static constexpr char kApplicationClassName[] = "TApplication";

  Win32FrontEnd();
  ~Win32FrontEnd() override;
  Win32FrontEnd(const Win32FrontEnd&) = delete;
  Win32FrontEnd& operator=(const Win32FrontEnd&) = delete;

  // The title is the text of a hidden application window, the owner of
  // the application's message boxes.
  void SetApplicationTitle(const std::string& title) override;
  std::string ApplicationTitle() const override { return title_; }
  // MessageBoxA with the style as given. Installation-window boxes are
  // owned by that window while it is on screen; application boxes by the
  // application window, and they keep the installation window disabled
  // while they are up, as its own boxes do.
  int MessageBox(Owner owner, const std::string& text, const std::string& caption,
                 unsigned style) override;
  int ShowLicenseDialog(const std::string& caption, const std::vector<std::string>& lines) override;
  std::unique_ptr<InstallWindow> CreateInstallWindow(InstallWindowEvents& events) override;
  void RunMessageLoop(InstallWindow& main_window) override;
  // Dispatches what is queued (PeekMessage) and returns. A quit message is
  // left for the loop it belongs to.
  void ProcessMessages() override;
  void SetCursor(int cursor) override { kit_.SetBusy(cursor == kCursorHourGlass); }

 private:
  FormKit kit_;
  HWND application_window_ = nullptr;
  std::string title_;
};

}  // namespace frontend::win32

#endif  // FRONTEND_WIN32_WIN32_FRONT_END_H_
