/*
 * Turns designed form measures into real windows and controls. The constructor takes the desktop
 * font, makes its three styles and measures the text height; from then on Scale converts designed
 * lengths by that height for OuterSize, CreateForm and AddControl. A form's class must be known
 * through RegisterClassOnce before CreateForm names it. FitLabel works afterwards on a finished
 * label, in whatever font that label has by then.
 */
#include "frontend/win32/form_kit.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/exception.h"

namespace frontend::win32 {

namespace {

// The desktop's message font, which follows its font size and dpi; the
// designed "MS Sans Serif" at 8 points if the system does not say.
LOGFONTA DesktopFont() {
  NONCLIENTMETRICSA metrics = {};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    return metrics.lfMessageFont;
  }
  LOGFONTA font = {};
  // A negative height asks for the character height without internal leading: 8 points at 96 dpi
  // is 8 * 96 / 72, rounded to 11 pixels.
  font.lfHeight = -11;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
  std::strcpy(font.lfFaceName, "MS Sans Serif");
  return font;
}

HFONT NewFormFont(LOGFONTA font, FontStyle style) {
  font.lfWeight = style == FontStyle::kBold ? FW_BOLD : FW_NORMAL;
  font.lfItalic = style == FontStyle::kItalic;
  return CreateFontIndirectA(&font);
}

int TextHeight(HFONT font) {
  HDC dc = GetDC(nullptr);
  // A fresh DC holds the system font, so the font is selected before measuring, and the old one
  // goes back before the DC is released.
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICA metrics = {};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return metrics.tmHeight;
}

}  // namespace

FormKit::FormKit() : instance_(GetModuleHandleA(nullptr)) {
  const LOGFONTA desktop = DesktopFont();
  for (FontStyle style : {FontStyle::kRegular, FontStyle::kBold, FontStyle::kItalic}) {
    HFONT font = NewFormFont(desktop, style);
    if (font == nullptr) ThrowLastError("CreateFontIndirect");
    fonts_[static_cast<int>(style)] = font;
  }
  // A desktop font smaller than the designed one does not shrink the forms: the scale never starts
  // from less than the designed text height.
  text_height_ = std::max(TextHeight(fonts_[0]), layout::kDesignedTextHeight);
}

FormKit::~FormKit() {
  // Controls only borrow these fonts through WM_SETFONT, so the kit must outlive the windows made
  // with it.
  for (HFONT font : fonts_) DeleteObject(font);
}

int FormKit::Scale(int designed) const { return layout::Scaled(designed, text_height_); }

void FormKit::RegisterClassOnce(const char* name, WNDPROC procedure, int extra_bytes) const {
  WNDCLASSEXA existing = {};
  existing.cbSize = sizeof existing;
  // A class found under this name is kept as it is; the procedure and extra bytes passed now are
  // then ignored.
  if (GetClassInfoExA(instance_, name, &existing)) return;
  WNDCLASSEXA window_class = {};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = procedure;
  window_class.cbWndExtra = extra_bytes;
  window_class.hInstance = instance_;
  window_class.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // The system wants a colour index plus one here, so that index 0 differs from a null brush.
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = name;
  if (RegisterClassExA(&window_class) == 0) ThrowLastError(std::string("RegisterClass ") + name);
}

SIZE FormKit::OuterSize(DWORD style, DWORD ex_style, layout::Size client) const {
  RECT outer = {0, 0, Scale(client.width), Scale(client.height)};
  // The rectangle grows outwards from the client area, so left and top turn negative. With 3 pixel
  // borders and a 20 pixel caption, 300 x 200 becomes (-3, -23, 303, 203), which is 306 x 226.
  AdjustWindowRectEx(&outer, style, FALSE, ex_style);
  return {outer.right - outer.left, outer.bottom - outer.top};
}

HWND FormKit::CreateForm(const char* class_name, const char* caption, DWORD style, DWORD ex_style,
                         layout::Point place, layout::Size client, void* self) const {
  const SIZE outer = OuterSize(style, ex_style, client);
  int left = place.left;
  int top = place.top;
  RECT work = {};
  if (SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) {
    // The upper limit is applied first, so a window larger than the work area keeps its top left
    // corner in view. In a work area from 0 to 800, left 600 becomes 500 for a width of 300, and
    // -100, then 0, for a width of 900.
    left = std::max<int>(work.left, std::min<int>(left, work.right - outer.cx));
    top = std::max<int>(work.top, std::min<int>(top, work.bottom - outer.cy));
  }
  // `self` reaches the window procedure in WM_NCCREATE, before this call returns.
  HWND form = CreateWindowExA(ex_style, class_name, caption, style, left, top, outer.cx, outer.cy,
                              nullptr, nullptr, instance_, self);
  if (form == nullptr) ThrowLastError(std::string("CreateWindow ") + class_name);
  return form;
}

HWND FormKit::AddControl(HWND parent, const char* class_name, const char* text, DWORD style,
                         DWORD ex_style, const layout::Rect& place, int id) const {
  HWND control = CreateWindowExA(ex_style, class_name, text, WS_CHILD | style, Scale(place.left),
                                 Scale(place.top), Scale(place.width), Scale(place.height), parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_,
                                 nullptr);
  if (control == nullptr) ThrowLastError(std::string("CreateWindow ") + class_name);
  SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font(FontStyle::kRegular)), FALSE);
  return control;
}

void FormKit::FitLabel(HWND label, int max_width) {
  std::string text(GetWindowTextLengthA(label) + 1, '\0');
  // The buffer has room for the terminating null; the returned count leaves it out, so the resize
  // cuts it off.
  text.resize(GetWindowTextA(label, &text[0], static_cast<int>(text.size())));
  HDC dc = GetDC(label);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(label, WM_GETFONT, 0, 0)));
  SIZE extent = {};
  GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &extent);
  TEXTMETRICA metrics = {};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  if (max_width > 0) extent.cx = std::min<LONG>(extent.cx, max_width);
  // The height comes from the font and not from the text, so an empty label still keeps one line.
  SetWindowPos(label, nullptr, 0, 0, extent.cx, metrics.tmHeight,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The cursor is set at once because WM_SETCURSOR comes only with the next mouse movement.
void FormKit::SetBusy(bool busy) {
  busy_ = busy;
  ::SetCursor(LoadCursorA(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}

bool FormKit::HoldBusyCursor(LPARAM lparam) const {
  // Outside the client area the default handling goes on, so borders keep their sizing cursors.
  if (!busy_ || LOWORD(lparam) != HTCLIENT) return false;
  ::SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  return true;
}

void ThrowLastError(const std::string& what) {
  // Must run straight after the failed call, since another system call may replace the last error.
  throw platform::Exception(what + ": " + platform::win32::SystemMessage(GetLastError()));
}

}  // namespace frontend::win32
