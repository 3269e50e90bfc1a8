#include "frontend/win32/install_window.h"

#include <commctrl.h>

#include <algorithm>

#include "frontend/form_layout.h"
#include "frontend/forms.h"

namespace frontend::win32 {

namespace {

namespace place = layout::install;

constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_DLGMODALFRAME;
// Panels are plain statics without a bevel; their labels and bars are
// their children.
constexpr DWORD kPanelStyle = SS_LEFT | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
// Labels show module names as they are: an ampersand is no mnemonic. A
// name too long for its room ends in an ellipsis.
constexpr DWORD kLabelStyle = WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_ENDELLIPSIS;
// The designed room of the module name: the width of the bars under it.
constexpr int kModuleNameRoom = place::kModuleBar.width;

HWND AddLabel(const FormKit& kit, HWND panel, const char* caption, layout::Point at, int id) {
  HWND label =
      kit.AddControl(panel, "STATIC", caption, kLabelStyle, 0, {at.left, at.top, 0, 0}, id);
  FormKit::FitLabel(label);
  return label;
}

HWND AddBar(const FormKit& kit, HWND panel, const layout::Rect& at, int max, int id) {
  HWND bar = kit.AddControl(panel, PROGRESS_CLASSA, "", WS_VISIBLE, 0, at, id);
  SendMessageA(bar, PBM_SETRANGE32, 0, max);
  return bar;
}

// The bars keep their position inside their range, as the form's bars do.
void SetBarPosition(HWND bar, int position) {
  const int max = static_cast<int>(SendMessageA(bar, PBM_GETRANGE, FALSE, 0));
  const int min = static_cast<int>(SendMessageA(bar, PBM_GETRANGE, TRUE, 0));
  SendMessageA(bar, PBM_SETPOS, std::clamp(position, min, max), 0);
}

}  // namespace

Win32InstallWindow::Win32InstallWindow(FormKit& kit, InstallWindowEvents& events)
    : kit_(kit), events_(events), caption_(forms::kInstallCaption) {
  kit.RegisterClassOnce(kClassName, WindowProc, 0);
  hwnd_ = kit.CreateForm(kClassName, caption_.c_str(), kFormStyle, kFormExStyle,
                         place::kScreenPlace, place::kClient, this);
  try {
    AddControls();
  } catch (...) {
    DestroyQuietly();
    throw;
  }
  kit_.set_main_window(this);
}

void Win32InstallWindow::AddControls() {
  module_panel_ = kit_.AddControl(hwnd_, "STATIC", "", WS_VISIBLE | kPanelStyle, 0,
                                  place::kModulePanel, kModulePanelId);
  module_name_ =
      AddLabel(kit_, module_panel_, forms::kModuleNameLabel, place::kModuleName, kModuleNameId);
  AddLabel(kit_, module_panel_, forms::kOverallProgressLabel, place::kOverallLabel,
           kOverallLabelId);
  module_bar_ = AddBar(kit_, module_panel_, place::kModuleBar, 100, kModuleBarId);
  overall_bar_ = AddBar(kit_, module_panel_, place::kOverallBar, forms::kOverallMax, kOverallBarId);
  final_panel_ = kit_.AddControl(hwnd_, "STATIC", "", kPanelStyle, 0, place::kFinalPanel,
                                 kFinalPanelId);
  for (FinalLabel label :
       {FinalLabel::kCreateShortcuts, FinalLabel::kIntegrateHelp, FinalLabel::kSetupComplete}) {
    const int index = static_cast<int>(label);
    final_labels_[index] = AddLabel(kit_, final_panel_, forms::LabelCaption(label),
                                    place::FinalLabel(index), kFirstFinalLabelId + index);
  }
  cancel_ = kit_.AddControl(hwnd_, "BUTTON", forms::kCancelButton,
                            WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, place::kCancel,
                            kCancelId);
}

Win32InstallWindow::~Win32InstallWindow() {
  if (kit_.main_window() == this) kit_.set_main_window(nullptr);
  DestroyQuietly();
}

void Win32InstallWindow::DestroyQuietly() {
  if (hwnd_ == nullptr) return;
  // This is no close that should end a loop: the window procedure is not
  // told, so no quit is posted.
  HWND hwnd = hwnd_;
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
  hwnd_ = nullptr;
  DestroyWindow(hwnd);
}

void Win32InstallWindow::SetCaption(const std::string& caption) {
  caption_ = caption;
  SetWindowTextA(hwnd_, caption.c_str());
}

void Win32InstallWindow::SetModuleName(const std::string& name) {
  // Drawn once, at its new width: drawn when its text changes, at the old
  // width, a name cut with an ellipsis would stay half on screen beside the
  // part painted after the resize.
  SendMessageA(module_name_, WM_SETREDRAW, FALSE, 0);
  SetWindowTextA(module_name_, name.c_str());
  FormKit::FitLabel(module_name_, kit_.Scale(kModuleNameRoom));
  SendMessageA(module_name_, WM_SETREDRAW, TRUE, 0);
  // The panel too, where a longer name stood before.
  RedrawWindow(module_panel_, nullptr, nullptr,
               RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  UpdateWindow(hwnd_);
}

void Win32InstallWindow::SetModuleProgress(int position) { SetBarPosition(module_bar_, position); }

void Win32InstallWindow::SetOverallMax(int max) {
  SendMessageA(overall_bar_, PBM_SETRANGE32, 0, std::max(max, 0));
}

void Win32InstallWindow::SetOverallPosition(int position) {
  SetBarPosition(overall_bar_, position);
}

void Win32InstallWindow::ShowFinalPanel() {
  ShowWindow(module_panel_, SW_HIDE);
  ShowWindow(final_panel_, SW_SHOW);
}

void Win32InstallWindow::SetCancelEnabled(bool enabled) { EnableWindow(cancel_, enabled); }

void Win32InstallWindow::SetLabelStyle(FinalLabel label, FontStyle style) {
  HWND target = final_labels_[static_cast<int>(label)];
  // Sized to the new font before it is drawn in it: drawn first, a wider
  // bold text would show cut at the old width.
  SendMessageA(target, WM_SETFONT, reinterpret_cast<WPARAM>(kit_.font(style)), FALSE);
  FormKit::FitLabel(target);
  InvalidateRect(target, nullptr, TRUE);
}

void Win32InstallWindow::HideLabel(FinalLabel label) {
  ShowWindow(final_labels_[static_cast<int>(label)], SW_HIDE);
}

void Win32InstallWindow::PostStartInstall() {
  start_posted_ = true;
  PostMessageA(hwnd_, kStartInstallMessage, 0, 0);
}

void Win32InstallWindow::Close() {
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
}

void Win32InstallWindow::RunLoop() {
  if (hwnd_ != nullptr) {
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    // The controls too: the posted start comes before their paint messages,
    // and the program sleeps before it pumps.
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    SetFocus(cancel_);
  }
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (TakeDialogKey(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  if (error_) {
    std::exception_ptr error = error_;
    error_ = nullptr;
    std::rethrow_exception(error);
  }
}

bool Win32InstallWindow::TakeDialogKey(MSG& msg) {
  return hwnd_ != nullptr && IsDialogMessageA(hwnd_, &msg);
}

LRESULT CALLBACK Win32InstallWindow::WindowProc(HWND hwnd, UINT message, WPARAM wparam,
                                                LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self =
        static_cast<Win32InstallWindow*>(reinterpret_cast<CREATESTRUCTA*>(lparam)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32InstallWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcA(hwnd, message, wparam, lparam);
  return self->Handle(message, wparam, lparam);
}

LRESULT Win32InstallWindow::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  HWND hwnd = hwnd_;
  switch (message) {
    case kStartInstallMessage:
      // DM_SETDEFID has this number too; only our own posted start counts.
      if (!start_posted_) break;
      start_posted_ = false;
      StartInstall();
      return 0;
    case DM_GETDEFID:  // the dialog manager's Enter presses Cancel, the default button
      return MAKELRESULT(kCancelId, DC_HASDEFID);
    case WM_COMMAND:
      if (LOWORD(wparam) == kCancelId && HIWORD(wparam) == BN_CLICKED) PressCancel();
      return 0;
    case WM_SETCURSOR:
      if (kit_.HoldBusyCursor(lparam)) return TRUE;
      break;
    case WM_CLOSE:
      // The close box during the run works as the Cancel button (and does
      // nothing while Cancel is disabled); otherwise it closes the window.
      if (running_) {
        PressCancel();
        return 0;
      }
      break;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      // Later calls of the program find no window and change nothing.
      hwnd_ = module_panel_ = module_name_ = module_bar_ = overall_bar_ = nullptr;
      final_panel_ = cancel_ = nullptr;
      for (HWND& label : final_labels_) label = nullptr;
      break;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

void Win32InstallWindow::StartInstall() {
  running_ = true;
  try {
    events_.OnStartInstall();
  } catch (...) {
    // An exception must not unwind through the system's message dispatch:
    // end the loop and let RunLoop throw it to its caller.
    error_ = std::current_exception();
  }
  running_ = false;
  if (error_) Close();
}

void Win32InstallWindow::PressCancel() {
  if (IsWindowEnabled(cancel_)) events_.OnCancelClick();
}

}  // namespace frontend::win32
