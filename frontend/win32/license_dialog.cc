#include "frontend/win32/license_dialog.h"

#include <utility>

#include "frontend/form_layout.h"
#include "frontend/forms.h"

namespace frontend::win32 {

namespace {

namespace place = layout::license;

// The dialog manager selects the whole text of an edit that it gives the
// focus to, on opening and on Tab, and the caret at the end scrolls a long
// licence to its last line. The memo does not ask for that.
LRESULT CALLBACK MemoProc(HWND memo, UINT message, WPARAM wparam, LPARAM lparam) {
  auto edit = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(memo, GWLP_USERDATA));
  const LRESULT result = CallWindowProcA(edit, memo, message, wparam, lparam);
  return message == WM_GETDLGCODE ? result & ~DLGC_HASSETSEL : result;
}

constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

}  // namespace

LicenseDialog::LicenseDialog(const FormKit& kit, const std::string& caption,
                             const std::vector<std::string>& lines)
    : kit_(kit), smallest_(kit.OuterSize(kStyle, 0, place::kClient)) {
  kit.RegisterClassOnce(kClassName, WindowProc, DLGWINDOWEXTRA);
  hwnd_ = kit.CreateForm(kClassName, caption.c_str(), kStyle, 0, place::kScreenPlace,
                         place::kClient, this);
  // The memo shows its vertical bar always and wraps long lines at its
  // width, having no horizontal scrolling.
  try {
    AddControls(kit);
  } catch (...) {
    DestroyWindow(hwnd_);
    throw;
  }
  SendMessageA(hwnd_, DM_SETDEFID, kAcceptId, 0);
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i != 0) text += "\r\n";
    text += lines[i];
  }
  SetWindowTextA(memo_, text.c_str());
}

void LicenseDialog::AddControls(const FormKit& kit) {
  memo_ = kit.AddControl(
      hwnd_, "EDIT", "",
      WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
      WS_EX_CLIENTEDGE, place::kMemo, kMemoId);
  SetWindowLongPtrA(memo_, GWLP_USERDATA, GetWindowLongPtrA(memo_, GWLP_WNDPROC));
  SetWindowLongPtrA(memo_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MemoProc));
  accept_ = kit.AddControl(hwnd_, "BUTTON", forms::kAcceptButton,
                           WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, place::kAccept, kAcceptId);
  decline_ = kit.AddControl(hwnd_, "BUTTON", forms::kDeclineButton,
                            WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, place::kDecline,
                            kDeclineId);
}

void LicenseDialog::PlaceControls(int client_width, int client_height) {
  if (decline_ == nullptr) return;  // sized while being made
  const int grown_x = client_width - kit_.Scale(place::kClient.width);
  const int grown_y = client_height - kit_.Scale(place::kClient.height);
  const auto scale = [this](int designed) { return kit_.Scale(designed); };
  // The memo grows with the form; the buttons move with its corner.
  const auto grow = [&](const layout::Rect& at) {
    return layout::Rect{scale(at.left), scale(at.top), scale(at.width) + grown_x,
                        scale(at.height) + grown_y};
  };
  const auto follow = [&](const layout::Rect& at) {
    return layout::Rect{scale(at.left) + grown_x, scale(at.top) + grown_y, scale(at.width),
                        scale(at.height)};
  };
  HDWP moves = BeginDeferWindowPos(3);
  for (const auto& [control, at] : {std::pair{memo_, grow(place::kMemo)},
                                    std::pair{accept_, follow(place::kAccept)},
                                    std::pair{decline_, follow(place::kDecline)}}) {
    moves = DeferWindowPos(moves, control, nullptr, at.left, at.top, at.width, at.height,
                           SWP_NOZORDER | SWP_NOACTIVATE);
  }
  EndDeferWindowPos(moves);
}

LicenseDialog::~LicenseDialog() {
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
}

int LicenseDialog::ShowModal() {
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  UpdateWindow(hwnd_);
  SetFocus(accept_);
  MSG msg;
  while (result_ == 0) {
    if (GetMessageA(&msg, nullptr, 0, 0) <= 0) {
      // The quit belongs to the loop outside: leave it for that one.
      PostQuitMessage(static_cast<int>(msg.wParam));
      result_ = kDeclineId;
      break;
    }
    if (IsDialogMessageA(hwnd_, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  ShowWindow(hwnd_, SW_HIDE);
  return result_;
}

LRESULT CALLBACK LicenseDialog::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self =
        static_cast<LicenseDialog*>(reinterpret_cast<CREATESTRUCTA*>(lparam)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<LicenseDialog*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefDlgProcA(hwnd, message, wparam, lparam);
  return self->Handle(message, wparam, lparam);
}

LRESULT LicenseDialog::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  HWND hwnd = hwnd_;
  switch (message) {
    case WM_COMMAND:
      // Both buttons, and the dialog manager's Enter and Esc.
      if (HIWORD(wparam) == BN_CLICKED &&
          (LOWORD(wparam) == kAcceptId || LOWORD(wparam) == kDeclineId)) {
        result_ = LOWORD(wparam);
        return 0;
      }
      break;
    case WM_CLOSE:  // the close box and the system menu decline
      result_ = kDeclineId;
      return 0;
    case WM_CTLCOLORSTATIC:
      // A read-only edit asks for the static colours; the memo keeps the
      // window colours of a text box.
      if (reinterpret_cast<HWND>(lparam) == memo_) {
        HDC dc = reinterpret_cast<HDC>(wparam);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
      }
      break;
    case WM_SIZE:
      if (wparam != SIZE_MINIMIZED) PlaceControls(LOWORD(lparam), HIWORD(lparam));
      break;
    case WM_GETMINMAXINFO:
      reinterpret_cast<MINMAXINFO*>(lparam)->ptMinTrackSize = {smallest_.cx, smallest_.cy};
      return 0;
    case WM_NCDESTROY:
      hwnd_ = nullptr;
      break;
  }
  return DefDlgProcA(hwnd, message, wparam, lparam);
}

}  // namespace frontend::win32
