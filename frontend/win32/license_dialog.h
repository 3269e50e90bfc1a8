#ifndef FRONTEND_WIN32_LICENSE_DIALOG_H_
#define FRONTEND_WIN32_LICENSE_DIALOG_H_

#include <string>
#include <vector>

#include "frontend/win32/form_kit.h"

namespace frontend::win32 {

// The licence form: the text in a read-only box, Decline and Accept under
// it, in a sizable window of its own. Resized, the text box takes the
// change and the buttons keep to the bottom right corner; the window is
// never made smaller than its design. It is a dialog to the system, so the
// dialog manager gives Enter to the default button (Accept), Esc to the
// IDCANCEL button (Decline) and keeps the default button on a focused one.
class LicenseDialog {
 public:
  static constexpr char kClassName[] = "TfrmLicense";
  static constexpr int kMemoId = 100;
  static constexpr int kAcceptId = IDOK;
  static constexpr int kDeclineId = IDCANCEL;

  // `caption` and `lines` are shown as the bytes they are, in the system's
  // ANSI code page.
  LicenseDialog(const FormKit& kit, const std::string& caption,
                const std::vector<std::string>& lines);
  ~LicenseDialog();
  LicenseDialog(const LicenseDialog&) = delete;
  LicenseDialog& operator=(const LicenseDialog&) = delete;

  // Shows the dialog and runs its modal loop. Returns 1 (Accept) or 2
  // (Decline, Esc, the close box, or the end of the message loop).
  int ShowModal();

 private:
  void AddControls(const FormKit& kit);
  // Places the controls for the client area's size.
  void PlaceControls(int client_width, int client_height);
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);

  HWND hwnd_ = nullptr;
  HWND memo_ = nullptr;
  HWND accept_ = nullptr;
  HWND decline_ = nullptr;
  const FormKit& kit_;
  SIZE smallest_ = {};  // the designed outer size
  int result_ = 0;
};

}  // namespace frontend::win32

#endif  // FRONTEND_WIN32_LICENSE_DIALOG_H_
