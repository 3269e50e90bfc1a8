#ifndef FRONTEND_WIN32_FORM_KIT_H_
#define FRONTEND_WIN32_FORM_KIT_H_

#include "frontend/form_layout.h"
#include "frontend/frontend.h"
#include "platform/win32/windows_api.h"

namespace frontend::win32 {

class Win32InstallWindow;

// What the program's windows share: the form fonts and the scale of their
// layout, the application-wide cursor, and which window is the main one.
// Owned by the front end; the windows keep a reference.
//
// The forms use the desktop's message font, and their designed places and
// sizes (frontend/form_layout.h) follow its text height.
class FormKit {
 public:
  FormKit();
  ~FormKit();
  FormKit(const FormKit&) = delete;
  FormKit& operator=(const FormKit&) = delete;

  HINSTANCE instance() const { return instance_; }

  // The forms' font (the desktop's message font) in the given style.
  HFONT font(FontStyle style) const { return fonts_[static_cast<int>(style)]; }
  // A designed length in the pixels of the font in use.
  int Scale(int designed) const;

  // Registers a window class of this module once; a second front end in
  // the same process finds it registered already.
  void RegisterClassOnce(const char* name, WNDPROC procedure, int extra_bytes) const;
  // A top-level window whose client area has the given designed size, at
  // the given screen place, moved up and left as far as it takes to stay in
  // the work area. Throws platform::Exception when the system refuses it.
  HWND CreateForm(const char* class_name, const char* caption, DWORD style, DWORD ex_style,
                  layout::Point place, layout::Size client, void* self) const;
  // A child control in the form font, at a designed place and size.
  HWND AddControl(HWND parent, const char* class_name, const char* text, DWORD style,
                  DWORD ex_style, const layout::Rect& place, int id) const;
  // The outer size of a top-level window with the given style whose client
  // area has the given designed size.
  SIZE OuterSize(DWORD style, DWORD ex_style, layout::Size client) const;
  // Gives a label the size of its text in its current font, as the forms'
  // labels size themselves, but no wider than `max_width` pixels when that
  // is given.
  static void FitLabel(HWND label, int max_width = 0);

  // The hourglass is held while busy: set now, and answered to every
  // WM_SETCURSOR over a form's client area.
  void SetBusy(bool busy);
  bool busy() const { return busy_; }
  // A form's WM_SETCURSOR: true when the hourglass was set.
  bool HoldBusyCursor(LPARAM lparam) const;

  // The installation window that is the application's main window, or null.
  Win32InstallWindow* main_window() const { return main_window_; }
  void set_main_window(Win32InstallWindow* window) { main_window_ = window; }

 private:
  HINSTANCE instance_;
  HFONT fonts_[3];
  int text_height_ = layout::kDesignedTextHeight;
  bool busy_ = false;
  Win32InstallWindow* main_window_ = nullptr;
};

// Throws platform::Exception for the failed call `what`, with the system's
// reason taken from the last error.
[[noreturn]] void ThrowLastError(const std::string& what);

}  // namespace frontend::win32

#endif  // FRONTEND_WIN32_FORM_KIT_H_
