/*
 * Connects the front end's interface to the Win32 windows, which share one FormKit. A hidden
 * application window lives as long as the front end and owns the boxes that do not belong to the
 * installation window. The kit's main window pointer, set when an installation window is created,
 * decides which window is disabled under a box, whose loop may run and who gets the dialog keys.
 */
#include "frontend/win32/win32_front_end.h"

#include <commctrl.h>

#include <stdexcept>

#include "frontend/win32/install_window.h"
#include "frontend/win32/license_dialog.h"

namespace frontend::win32 {

Win32FrontEnd::Win32FrontEnd() {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
  // Makes the progress bar class available before an installation window creates its bars.
  InitCommonControlsEx(&controls);
  kit_.RegisterClassOnce(kApplicationClassName, DefWindowProcA, 0);
  // Never shown: it holds the title and owns the application's boxes.
  application_window_ = CreateWindowExA(0, kApplicationClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr,
                                        nullptr, kit_.instance(), nullptr);
  if (application_window_ == nullptr) ThrowLastError("CreateWindow TApplication");
}

Win32FrontEnd::~Win32FrontEnd() {
  DestroyWindow(application_window_);
  if (kit_.busy()) kit_.SetBusy(false);
}

void Win32FrontEnd::SetApplicationTitle(const std::string& title) {
  title_ = title;
  SetWindowTextA(application_window_, title.c_str());
}

int Win32FrontEnd::MessageBox(Owner owner, const std::string& text, const std::string& caption,
                              unsigned style) {
  HWND install_window = kit_.main_window() != nullptr ? kit_.main_window()->hwnd() : nullptr;
  // A hidden installation window cannot own a box on screen; the application window takes its
  // place.
  if (install_window != nullptr && !IsWindowVisible(install_window)) install_window = nullptr;
  if (owner == Owner::kInstallWindow && install_window != nullptr) {
    return MessageBoxA(install_window, text.c_str(), caption.c_str(), style);
  }
  // A message box disables only its owner, here the application window, so the installation window
  // is disabled by hand. One that was disabled already stays so afterwards.
  const bool disable = install_window != nullptr && IsWindowEnabled(install_window);
  if (disable) EnableWindow(install_window, FALSE);
  const int answer = MessageBoxA(application_window_, text.c_str(), caption.c_str(), style);
  if (disable) EnableWindow(install_window, TRUE);
  return answer;
}

int Win32FrontEnd::ShowLicenseDialog(const std::string& caption,
                                     const std::vector<std::string>& lines) {
  LicenseDialog dialog(kit_, caption, lines);
  return dialog.ShowModal();
}

std::unique_ptr<InstallWindow> Win32FrontEnd::CreateInstallWindow(InstallWindowEvents& events) {
  return std::make_unique<Win32InstallWindow>(kit_, events);
}

void Win32FrontEnd::RunMessageLoop(InstallWindow& main_window) {
  Win32InstallWindow* window = kit_.main_window();
  // Creating a second installation window replaces the first as main window, and only the current
  // one is accepted here.
  if (window == nullptr || window != &main_window) {
    throw std::logic_error("RunMessageLoop: not this front end's current window");
  }
  window->RunLoop();
}

void Win32FrontEnd::ProcessMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // PeekMessage has removed the quit, so it is posted again for the loop outside. Going on
      // here would only fetch it again without end.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    // The main window is looked up for each message, since dispatching the one before may have
    // changed it.
    if (kit_.main_window() != nullptr && kit_.main_window()->TakeDialogKey(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace frontend::win32
