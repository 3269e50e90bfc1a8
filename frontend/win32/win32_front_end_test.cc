// The Win32 front end with real windows: a Windows program, run under Wine
// with a display (see frontend/win32/wine_test.sh). Input arrives as the
// system would deliver it, posted to the thread's queue, so the dialog
// manager and the message loops under test handle it.
#include "frontend/win32/win32_front_end.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontend/win32/install_window.h"
#include "frontend/win32/license_dialog.h"
#include "platform/process.h"

namespace frontend::win32 {
namespace {

// The caption the program gives the suite's licence.
constexpr char kCaption[] = "Tavra Development License";

// Actions run from whatever message loop is current (thread timers are
// dispatched by modal loops too).
class Timers {
 public:
  // A null window makes this a timer of the thread, and the id SetTimer returns is the key under
  // which Fire finds the action. The action can't run before it is stored, because it waits for a
  // message loop to dispatch the timer.
  static void After(UINT milliseconds, std::function<void()> action) {
    actions()[SetTimer(nullptr, 0, milliseconds, Fire)] = std::move(action);
  }
  // Runs `action` on the window that `find` gives, once there is one.
  static void When(std::function<HWND()> find, std::function<void(HWND)> action) {
    // The search is polled: each miss arms a fresh one-shot timer of 10 ms, so it goes on until
    // the window exists or CancelAll drops it.
    After(10, [find, action] {
      if (HWND window = find()) {
        action(window);
      } else {
        When(find, action);
      }
    });
  }
  static void CancelAll() {
    // A thread timer outlives the test that set it, and its action may refer to that test's
    // locals. The ids are known only from this map, so the timers are killed before it is cleared.
    for (auto& entry : actions()) KillTimer(nullptr, entry.first);
    actions().clear();
  }

 private:
  // A timer procedure gets no user data, so this shared map is the way from an id to its action.
  static std::map<UINT_PTR, std::function<void()>>& actions() {
    static std::map<UINT_PTR, std::function<void()>> map;
    return map;
  }
  static void CALLBACK Fire(HWND, UINT, UINT_PTR id, DWORD) {
    // System timers repeat. Killing this one before the action runs makes it fire once, even if
    // the action runs a message loop of its own.
    KillTimer(nullptr, id);
    auto found = actions().find(id);
    // KillTimer does not take back a timer message that is already queued, so one may still arrive
    // after CancelAll; its id is then missing here and it is ignored.
    if (found == actions().end()) return;
    // The action leaves the map before it is called, since it may add timers, be given the same id
    // again, or run a nested loop that comes back to Fire.
    std::function<void()> action = std::move(found->second);
    actions().erase(found);
    action();
  }
};

// Carries the wanted id into the enumeration and the match out of it; `found` stays null when
// nothing matches.
struct ControlSearch {
  int id;
  HWND found;
};

// Returning FALSE stops the enumeration, so the first window with the id wins.
BOOL CALLBACK MatchControl(HWND child, LPARAM data) {
  auto* search = reinterpret_cast<ControlSearch*>(data);
  if (GetDlgCtrlID(child) != search->id) return TRUE;
  search->found = child;
  return FALSE;
}

// A control anywhere under `root`, panels included.
HWND Control(HWND root, int id) {
  ControlSearch search = {id, nullptr};
  // EnumChildWindows descends into children of children, where GetDlgItem sees direct children
  // only. A control that is not found fails the test but still returns null to the caller.
  EnumChildWindows(root, MatchControl, reinterpret_cast<LPARAM>(&search));
  EXPECT_NE(search.found, nullptr) << "control " << id;
  return search.found;
}

// The extra byte is room for the terminator that GetWindowTextA writes. Its return value leaves
// the terminator out, so the resize cuts it off: "Setup" needs 6 bytes and ends as 5.
std::string Text(HWND window) {
  std::string text(GetWindowTextLengthA(window) + 1, '\0');
  text.resize(GetWindowTextA(window, &text[0], static_cast<int>(text.size())));
  return text;
}

// A control's place in its parent's client area.
RECT Place(HWND control) {
  RECT rect;
  GetWindowRect(control, &rect);
  // The rectangle is mapped as two points, its corners. The result then reuses right and bottom
  // for width and height: corners (8,8) and (433,345) give {8, 8, 425, 337}.
  MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// Makes places comparable and readable in a failure: {8, 8, 425, 337} becomes "8,8 425x337".
std::string Describe(const RECT& place) {
  return std::to_string(place.left) + "," + std::to_string(place.top) + " " +
         std::to_string(place.right) + "x" + std::to_string(place.bottom);
}

// A client rectangle starts at 0,0, so its right and bottom are the size.
SIZE ClientSize(HWND window) {
  RECT rect;
  GetClientRect(window, &rect);
  return {rect.right, rect.bottom};
}

// A control that reports no font of its own leaves the structure zeroed.
LOGFONTA FontOf(HWND control) {
  LOGFONTA font = {};
  GetObjectA(reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)), sizeof font,
             &font);
  return font;
}

// A key sent directly would reach the window procedure without passing the loop's keyboard
// handling, which is what turns Enter, Esc and Tab into dialog actions.
void PostKey(HWND target, UINT key) { PostMessageA(target, WM_KEYDOWN, key, 1); }
// Alt+letter as TranslateMessage makes it.
void PostAltLetter(HWND target, char letter) {
  // Bit 29 says that Alt is held down; the low word is a repeat count of 1.
  PostMessageA(target, WM_SYSCHAR, letter, 1 | (1 << 29));
}

HWND LicenseWindow() { return FindWindowA(LicenseDialog::kClassName, nullptr); }
// FindWindowA also finds hidden windows, so a dialog that exists but is not yet shown has to be
// ruled out here.
HWND VisibleLicenseWindow() {
  HWND dialog = LicenseWindow();
  return dialog != nullptr && IsWindowVisible(dialog) ? dialog : nullptr;
}
// A message box is a dialog of the system's class.
std::function<HWND()> Box(const char* caption) {
  // The closure keeps the pointer, not a copy of the text, so the caption must live until the
  // search ends; the callers pass literals.
  return [caption] { return FindWindowA("#32770", caption); };
}

// The structure's size must be filled in before the call, because the system reads it to know
// which layout it is given.
NONCLIENTMETRICSA DesktopMetrics() {
  NONCLIENTMETRICSA metrics = {};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  return metrics;
}

// The front end is built before SetUp and destroyed after TearDown, so it still exists while
// leftover timers and messages are removed.
class Win32FrontEndTest : public ::testing::Test {
 protected:
  static constexpr UINT kPatienceMs = 90000;
  void SetUp() override {
    // A fault that leaves a window or loop open fails the test, not hangs it.
    // Every wait of a test ends on its condition; this limit only ends one
    // that never would. It is generous because it covers all of a test's
    // cases, and a 32-bit Wine emulated on a busy machine is many times slower
    // than a native one (a message box can take seconds to come up there).
    Timers::After(kPatienceMs, [] {
      ADD_FAILURE() << "still waiting after " << kPatienceMs / 1000 << " s";
      // The licence runs a modal loop of its own and is ended by closing its window; the quit
      // message ends the other loops.
      if (HWND license = LicenseWindow()) PostMessageA(license, WM_CLOSE, 0, 0);
      PostQuitMessage(0);
    });
  }
  void TearDown() override {
    Timers::CancelAll();
    MSG msg;
    // Messages are removed without being dispatched, a leftover WM_QUIT included, which would
    // otherwise end the first loop of the next test.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  Win32FrontEnd ui_;
};

// The expected values are the button ids: 1 is IDOK and 2 is IDCANCEL. Each case opens and closes
// a dialog of its own.
TEST_F(Win32FrontEndTest, LicenceKeysButtonsAndCloseBoxGiveTheModalResult) {
  const struct {
    const char* how;
    std::function<void(HWND dialog, HWND focus)> action;
    int expected;
  } cases[] = {
      {"Enter at opening", [](HWND, HWND focus) { PostKey(focus, VK_RETURN); }, 1},
      {"Esc", [](HWND, HWND focus) { PostKey(focus, VK_ESCAPE); }, 2},
      {"close box", [](HWND d, HWND) { PostMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, 2},
      {"Accept", [](HWND d, HWND) { SendMessageA(GetDlgItem(d, IDOK), BM_CLICK, 0, 0); }, 1},
      {"Decline", [](HWND d, HWND) { SendMessageA(GetDlgItem(d, IDCANCEL), BM_CLICK, 0, 0); }, 2},
      {"Alt+A", [](HWND, HWND focus) { PostAltLetter(focus, 'a'); }, 1},
      {"Alt+D", [](HWND, HWND focus) { PostAltLetter(focus, 'd'); }, 2},
      // The default button moves to a focused button, as in any dialog.
      {"Tab to Decline, Enter",
       [](HWND, HWND focus) {
         // Focus starts on Accept, so a single Tab reaches Decline and Enter then gives 2, where
         // Enter alone gives 1.
         PostKey(focus, VK_TAB);
         PostKey(focus, VK_RETURN);
       },
       2},
  };
  for (const auto& c : cases) {
    int focus_at_opening = 0;
    // The action is armed before the dialog is shown, because ShowLicenseDialog returns only when
    // the dialog is over. The references it captures stay valid for the same reason.
    Timers::When(VisibleLicenseWindow, [&](HWND dialog) {
      focus_at_opening = GetDlgCtrlID(GetFocus());
      c.action(dialog, GetFocus());
    });
    EXPECT_EQ(ui_.ShowLicenseDialog(kCaption, {"Terms"}), c.expected) << c.how;
    EXPECT_EQ(focus_at_opening, IDOK) << c.how;
    // A dialog still present here would also be picked up by the search of the next case.
    EXPECT_EQ(LicenseWindow(), nullptr) << c.how;
  }
}

// The checks run in three timer steps inside the modal loop: read the memo and post two Tabs, type
// into it, then read it again and accept. Results go into locals that are compared once the dialog
// has returned. The pound sign's literal is split before the 5, which would otherwise be read as
// part of the hex escape.
TEST_F(Win32FrontEndTest, LicenceTextIsItsBytesReadOnlyAndWrapped) {
  std::string paragraph;
  for (int i = 0; i < 150; ++i) paragraph += "word ";
  const struct {
    const char* what;
    std::vector<std::string> lines;
    std::string shown;
  } cases[] = {
      {"pound sign, long paragraph, empty last line",
       {"Fee \xA3"
        "5",
        paragraph, ""},
       "Fee \xA3"
       "5\r\n" +
           paragraph + "\r\n"},
      {"empty file", {}, ""},
      // The program allows 64 KiB; a text box holds less for typing only.
      {"near the program's capacity", std::vector<std::string>(640, std::string(100, 'x')),
       [] {
         std::string text;
         // 640 lines of 100 characters with 639 line breaks of two bytes make 65278 bytes, just
         // under the 65536 of 64 KiB.
         for (int i = 0; i < 640; ++i) text += (i ? "\r\n" : "") + std::string(100, 'x');
         return text;
       }()},
  };
  for (const auto& c : cases) {
    std::string shown;
    std::string after_typing;
    int lines_shown = 0;
    LONG style = 0;
    // Starting at -1 makes a step that never ran fail the comparison with 0.
    int top_line_at_opening = -1;
    int top_line_after_tabs = -1;
    bool memo_focused = false;
    Timers::When(VisibleLicenseWindow, [&](HWND dialog) {
      HWND memo = GetDlgItem(dialog, LicenseDialog::kMemoId);
      shown = Text(memo);
      style = GetWindowLongA(memo, GWL_STYLE);
      lines_shown = static_cast<int>(SendMessageA(memo, EM_GETLINECOUNT, 0, 0));
      top_line_at_opening = static_cast<int>(SendMessageA(memo, EM_GETFIRSTVISIBLELINE, 0, 0));
      // From Accept past Decline to the memo, and type there.
      PostKey(GetFocus(), VK_TAB);
      // Neither Tab has been handled yet, so both are addressed to the button that has the focus
      // now.
      PostKey(GetFocus(), VK_TAB);
      // Timer messages come only when no posted message is waiting, so both Tabs are handled
      // before this runs. The window handles are captured by value because they are locals of the
      // outer action, which has returned by then.
      Timers::After(0, [&, dialog, memo] {
        memo_focused = GetFocus() == memo;
        top_line_after_tabs = static_cast<int>(SendMessageA(memo, EM_GETFIRSTVISIBLELINE, 0, 0));
        // Three ways to change the text are tried: a character, Delete as a key, and Backspace as
        // the character message in which an edit control receives it.
        PostMessageA(memo, WM_CHAR, 'z', 1);
        PostKey(memo, VK_DELETE);
        PostMessageA(memo, WM_CHAR, VK_BACK, 1);
        Timers::After(0, [&, dialog, memo] {
          after_typing = Text(memo);
          // This is the message a click on Accept sends, and it ends the dialog with 1.
          PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
      });
    });
    EXPECT_EQ(ui_.ShowLicenseDialog(kCaption, c.lines), 1) << c.what;
    EXPECT_EQ(shown, c.shown) << c.what;
    EXPECT_EQ(after_typing, c.shown) << c.what;
    EXPECT_TRUE(style & ES_READONLY) << c.what;
    EXPECT_TRUE(style & WS_VSCROLL) << c.what;
    // A multi-line edit control wraps its text only when it has neither of these styles.
    EXPECT_FALSE(style & (WS_HSCROLL | ES_AUTOHSCROLL)) << c.what;
    // Only the first case has three lines. The line count includes wrapped rows: without wrapping
    // it would be 3, and more than 4 means that the paragraph alone takes at least three.
    if (c.lines.size() == 3) {
      EXPECT_GT(lines_shown, 4) << "the paragraph wraps";
    }
    // The text is read from its first line, also after tabbing into it.
    EXPECT_EQ(top_line_at_opening, 0) << c.what;
    EXPECT_TRUE(memo_focused) << c.what;
    EXPECT_EQ(top_line_after_tabs, 0) << c.what;
  }
}

// For tests that only look at the window and never run an installation.
struct NoEvents : InstallWindowEvents {
  void OnStartInstall() override {}
  void OnCancelClick() override {}
};

TEST_F(Win32FrontEndTest, FormsHaveTheirDesignedSizesAndPlaces) {
  // Declared before the dialog that uses it, so it is destroyed after it.
  FormKit kit;
  LicenseDialog license(kit, kCaption, {});
  HWND dialog = LicenseWindow();
  ASSERT_NE(dialog, nullptr);
  RECT outer;
  GetWindowRect(dialog, &outer);
  EXPECT_EQ(outer.left, 248);
  EXPECT_EQ(outer.top, 161);
  EXPECT_EQ(ClientSize(dialog).cx, 440);
  EXPECT_EQ(ClientSize(dialog).cy, 383);
  EXPECT_EQ(Text(dialog), "Tavra Development License");
  const LONG license_style = GetWindowLongA(dialog, GWL_STYLE);
  EXPECT_TRUE(license_style & WS_THICKFRAME) << "sizable";
  EXPECT_TRUE(license_style & WS_MAXIMIZEBOX);
  // The low word of the answer is the default button's id; the high word only flags that there is
  // one.
  EXPECT_EQ(LOWORD(SendMessageA(dialog, DM_GETDEFID, 0, 0)), IDOK);

  NoEvents events;
  std::unique_ptr<InstallWindow> install = ui_.CreateInstallWindow(events);
  // The interface has no window handle, so the test goes through the concrete class.
  HWND window = static_cast<Win32InstallWindow*>(install.get())->hwnd();
  EXPECT_FALSE(IsWindowVisible(window)) << "created hidden";
  EXPECT_EQ(ClientSize(window).cx, 376);
  EXPECT_EQ(ClientSize(window).cy, 142);
  const LONG install_style = GetWindowLongA(window, GWL_STYLE);
  EXPECT_FALSE(install_style & (WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX))
      << "a dialog frame";
  EXPECT_TRUE(install_style & WS_SYSMENU) << "a close box";
  EXPECT_EQ(Text(window), "Installation");

  using W = Win32InstallWindow;
  // Each place is relative to the control's own parent, as Place measures it. The final panel
  // reaches from -1 to 377, one pixel past either side of the 376 pixel client area.
  const struct {
    HWND form;
    int id;
    RECT place;  // left, top, width, height
  } controls[] = {
      {dialog, LicenseDialog::kMemoId, {8, 8, 425, 337}},
      {dialog, IDOK, {360, 352, 75, 25}},
      {dialog, IDCANCEL, {280, 352, 75, 25}},
      {window, W::kModulePanelId, {0, 0, 369, 97}},
      {window, W::kFinalPanelId, {-1, 0, 378, 97}},
      {window, W::kModuleBarId, {8, 24, 361, 16}},
      {window, W::kOverallBarId, {8, 72, 361, 16}},
      {window, W::kCancelId, {296, 112, 75, 25}},
  };
  for (const auto& c : controls) {
    EXPECT_EQ(Describe(Place(Control(c.form, c.id))), Describe(c.place)) << "control " << c.id;
  }
  // Labels take the height of the 8-point form font and the width of their text.
  const struct {
    int id;
    POINT at;
  } labels[] = {{W::kModuleNameId, {8, 8}},
                {W::kOverallLabelId, {8, 56}},
                {W::kFirstFinalLabelId, {64, 16}},
                {W::kFirstFinalLabelId + 1, {64, 40}},
                {W::kFirstFinalLabelId + 2, {64, 64}}};
  for (const auto& l : labels) {
    const RECT place = Place(Control(window, l.id));
    EXPECT_EQ(place.left, l.at.x) << l.id;
    EXPECT_EQ(place.top, l.at.y) << l.id;
    EXPECT_EQ(place.bottom, 13) << l.id;
    // The width depends on the typeface, so only a lower bound is checked.
    EXPECT_GT(place.right, 40) << l.id;
  }
  EXPECT_EQ(Text(Control(window, W::kModuleNameId)), "Module Name");
  EXPECT_EQ(Text(Control(window, W::kCancelId)), "&Cancel");
  // The style bit is read because IsWindowVisible also asks whether the parents are visible, and
  // the form itself is still hidden here.
  EXPECT_TRUE(GetWindowLongA(Control(window, W::kModulePanelId), GWL_STYLE) & WS_VISIBLE);
  EXPECT_FALSE(GetWindowLongA(Control(window, W::kFinalPanelId), GWL_STYLE) & WS_VISIBLE);
  // With FALSE the message returns the upper limit of the range.
  EXPECT_EQ(SendMessageA(Control(window, W::kModuleBarId), PBM_GETRANGE, FALSE, 0), 100);
  EXPECT_EQ(SendMessageA(Control(window, W::kOverallBarId), PBM_GETRANGE, FALSE, 0), 5);
  // The desktop's message font, which in a new prefix has the designed
  // text height.
  const LOGFONTA desktop = DesktopMetrics().lfMessageFont;
  EXPECT_STREQ(FontOf(Control(window, W::kCancelId)).lfFaceName, desktop.lfFaceName);
  EXPECT_EQ(FontOf(Control(window, W::kCancelId)).lfHeight, desktop.lfHeight);
}

// The forms of a desktop whose message font is `height` pixels high.
class LargeFont {
 public:
  // The order matters: the desktop setting is saved, then changed, and only then is the kit built,
  // so that its fonts follow the new setting. The height given is not the resulting text height,
  // which is measured from the kit's regular font.
  explicit LargeFont(LONG height) : saved_(DesktopMetrics()) {
    NONCLIENTMETRICSA large = saved_;
    large.lfMessageFont.lfHeight = height;
    // The last argument of 0 keeps the change out of the user profile and sends no notice of it to
    // other windows.
    EXPECT_TRUE(SystemParametersInfoA(SPI_SETNONCLIENTMETRICS, sizeof large, &large, 0));
    kit = std::make_unique<FormKit>();
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, kit->font(FontStyle::kRegular));
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    // The device context gets its own font back before it is released, so the kit's font is not
    // left selected in it.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    text_height = metrics.tmHeight;
  }
  // The setting belongs to the whole desktop, so later tests would see the large font if it were
  // not put back.
  ~LargeFont() { SystemParametersInfoA(SPI_SETNONCLIENTMETRICS, sizeof saved_, &saved_, 0); }
  // 13 is the text height of the design. MulDiv rounds to the nearest integer: at a text height of
  // 16, 440 becomes 542 and 8 becomes 10.
  int Scale(int designed) const { return MulDiv(designed, text_height, 13); }
  // Position and size are scaled and rounded separately, so the right edge may differ by a pixel
  // from the scaled right edge of the design.
  RECT Scale(RECT place) const {
    return {Scale(place.left), Scale(place.top), Scale(place.right), Scale(place.bottom)};
  }

  std::unique_ptr<FormKit> kit;
  int text_height = 0;

 private:
  NONCLIENTMETRICSA saved_;
};

TEST_F(Win32FrontEndTest, FormsGrowWithTheDesktopFont) {
  LargeFont large(-16);
  // If the text were no higher than designed, the checks below would not show any growth.
  ASSERT_GT(large.text_height, 13);
  LicenseDialog license(*large.kit, kCaption, {"Terms"});
  HWND dialog = LicenseWindow();
  EXPECT_EQ(ClientSize(dialog).cx, large.Scale(440));
  EXPECT_EQ(ClientSize(dialog).cy, large.Scale(383));
  NoEvents events;
  // The window is built directly on the large kit, because the kit inside ui_ was created before
  // the font changed.
  Win32InstallWindow install(*large.kit, events);
  HWND window = install.hwnd();
  EXPECT_EQ(ClientSize(window).cx, large.Scale(376));
  EXPECT_EQ(ClientSize(window).cy, large.Scale(142));
  using W = Win32InstallWindow;
  const struct {
    HWND form;
    int id;
    RECT place;
  } controls[] = {
      {dialog, LicenseDialog::kMemoId, {8, 8, 425, 337}},
      {dialog, IDOK, {360, 352, 75, 25}},
      {window, W::kModuleBarId, {8, 24, 361, 16}},
      {window, W::kCancelId, {296, 112, 75, 25}},
  };
  for (const auto& c : controls) {
    EXPECT_EQ(Describe(Place(Control(c.form, c.id))), Describe(large.Scale(c.place)))
        << "control " << c.id;
  }
  const RECT label = Place(Control(window, W::kOverallLabelId));
  EXPECT_EQ(label.left, large.Scale(8));
  EXPECT_EQ(label.top, large.Scale(56));
  EXPECT_EQ(label.bottom, large.text_height);
  // The enlarged forms must still lie wholly within the work area, the part of the screen that the
  // taskbar leaves free.
  for (HWND form : {dialog, window}) {
    RECT outer;
    GetWindowRect(form, &outer);
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_GE(outer.left, work.left);
    EXPECT_GE(outer.top, work.top);
    EXPECT_LE(outer.right, work.right);
    EXPECT_LE(outer.bottom, work.bottom);
  }
}

TEST_F(Win32FrontEndTest, TheLicenceTextFollowsTheWindowWhichKeepsItsDesignedSizeAtLeast) {
  FormKit kit;
  LicenseDialog license(kit, kCaption, {"Terms"});
  HWND dialog = LicenseWindow();
  RECT outer;
  GetWindowRect(dialog, &outer);
  const SIZE designed = {outer.right - outer.left, outer.bottom - outer.top};
  // Growing the window by 100 by 50 widens the memo from 425 to 525 and heightens it from 337 to
  // 387. The buttons keep their size and move by the same amounts, Accept from 360,352 to 460,402.
  SetWindowPos(dialog, nullptr, 0, 0, designed.cx + 100, designed.cy + 50,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(Describe(Place(GetDlgItem(dialog, LicenseDialog::kMemoId))),
            Describe({8, 8, 525, 387}));
  EXPECT_EQ(Describe(Place(GetDlgItem(dialog, IDOK))), Describe({460, 402, 75, 25}));
  EXPECT_EQ(Describe(Place(GetDlgItem(dialog, IDCANCEL))), Describe({380, 402, 75, 25}));
  MINMAXINFO limits = {};
  // The smallest size is asked for as the system would ask. The structure starts zeroed, so a
  // limit left unset shows up as 0.
  SendMessageA(dialog, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, designed.cx);
  EXPECT_EQ(limits.ptMinTrackSize.y, designed.cy);
  SetWindowPos(dialog, nullptr, 0, 0, designed.cx, designed.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Back at the designed size the button is exactly where it began, so resizing adds up no error.
  EXPECT_EQ(Describe(Place(GetDlgItem(dialog, IDOK))), Describe({360, 352, 75, 25}));
}

// A program that runs `run` on start; a Cancel click disables the button
// and shows the hourglass, as the installation does.
class Program : public InstallWindowEvents {
 public:
  // Members are initialised in the order of their declaration, so run_ is in place before the
  // window is created with a reference to this object. The start is only posted here and arrives
  // once Run pumps messages.
  Program(Win32FrontEnd& ui, std::function<void(Program&)> run)
      : ui(ui), run_(std::move(run)), window(ui.CreateInstallWindow(*this)) {
    window->PostStartInstall();
  }
  void OnStartInstall() override {
    ++starts;
    run_(*this);
  }
  void OnCancelClick() override {
    ++cancels;
    ui.SetCursor(kCursorHourGlass);
    window->SetCancelEnabled(false);
  }
  void Run() { ui.RunMessageLoop(*window); }
  // Null once the window has been closed, which the tests use to see that it is gone.
  HWND hwnd() const { return static_cast<Win32InstallWindow*>(window.get())->hwnd(); }
  HWND Cancel() const { return Control(hwnd(), Win32InstallWindow::kCancelId); }

  Win32FrontEnd& ui;
  int starts = 0;
  int cancels = 0;
  std::function<void(Program&)> run_;
  std::unique_ptr<InstallWindow> window;
};

// Sends the message the system sends when the mouse moves over the client area, so the result does
// not depend on where the real pointer is.
HCURSOR CursorOverClient(HWND window) {
  SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  return GetCursor();
}

TEST_F(Win32FrontEndTest, TheStartArrivesAfterShowingAndCancelReachesTheProgramOnce) {
  bool visible_at_start = false;
  int cancels_after_enter = 0;
  bool enabled_after = true;
  HCURSOR busy_cursor = nullptr;
  HCURSOR idle_cursor = nullptr;
  // This runs inside OnStartInstall, and so inside the message loop of Run; each ProcessMessages
  // below is a nested pump.
  Program program(ui_, [&](Program& p) {
    visible_at_start = IsWindowVisible(p.hwnd());
    // The dialog manager's DM_SETDEFID has the start message's number: only
    // the start that was posted runs the installation.
    SendMessageA(p.hwnd(), Win32InstallWindow::kStartInstallMessage, 0, 0);
    // Enter presses the default button, Cancel, through the pumped queue.
    PostKey(p.hwnd(), VK_RETURN);
    p.ui.ProcessMessages();
    cancels_after_enter = p.cancels;
    // Disabled now: neither a click, nor Enter, nor the close box reach it.
    SendMessageA(p.Cancel(), BM_CLICK, 0, 0);
    PostKey(p.hwnd(), VK_RETURN);
    PostMessageA(p.hwnd(), WM_CLOSE, 0, 0);
    p.ui.ProcessMessages();
    enabled_after = IsWindowEnabled(p.Cancel());
    // The hourglass was set by the Cancel click above and stays until the next SetCursor.
    busy_cursor = CursorOverClient(p.hwnd());
    p.ui.SetCursor(kCursorDefault);
    idle_cursor = CursorOverClient(p.hwnd());
    p.window->Close();
    // The quit that closing posted is kept for the loop it ends.
    p.ui.ProcessMessages();
  });
  // Run returns only if the nested pump after Close left the quit message in the queue; otherwise
  // the test would wait until its time limit.
  program.Run();
  EXPECT_EQ(program.starts, 1);
  EXPECT_TRUE(visible_at_start);
  EXPECT_EQ(cancels_after_enter, 1);
  EXPECT_EQ(program.cancels, 1);
  EXPECT_FALSE(enabled_after);
  EXPECT_EQ(busy_cursor, LoadCursorA(nullptr, IDC_WAIT));
  EXPECT_EQ(idle_cursor, LoadCursorA(nullptr, IDC_ARROW));
  EXPECT_EQ(program.hwnd(), nullptr) << "closed";
}

TEST_F(Win32FrontEndTest, TheCloseBoxCancelsDuringTheRunAndClosesAWindowLeftOpen) {
  int cancels_during_run = -1;
  Program program(ui_, [&](Program& p) {
    PostMessageA(p.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);  // Cancel enabled: a click
    p.ui.ProcessMessages();
    PostMessageA(p.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);  // Cancel disabled: nothing
    p.ui.ProcessMessages();
    cancels_during_run = p.cancels;
    // Esc is no key of this form.
    PostKey(p.hwnd(), VK_ESCAPE);
    // An error escaped: the window stays open until the user closes it.
    Timers::After(0, [&p] {
      // By now the run has returned and Cancel is still disabled. A close that was ignored during
      // the run therefore has to close the window here, without counting as another cancel.
      EXPECT_TRUE(IsWindowVisible(p.hwnd()));
      PostMessageA(p.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    });
  });
  program.Run();
  EXPECT_EQ(cancels_during_run, 1);
  EXPECT_EQ(program.cancels, 1);
  EXPECT_EQ(program.hwnd(), nullptr);
}

TEST_F(Win32FrontEndTest, AnExceptionFromTheRunLeavesTheLoopAndReachesTheCaller) {
  const struct {
    const char* what;
    std::function<void()> raise;
  } cases[] = {
      {"an error", [] { throw std::runtime_error("List index out of bounds (0)"); }},
      {"a test's process exit", [] { throw platform::ProcessExit{1}; }},
  };
  for (const auto& c : cases) {
    Program program(ui_, [&](Program&) { c.raise(); });
    bool thrown = false;
    try {
      program.Run();
    } catch (...) {
      thrown = true;
    }
    EXPECT_TRUE(thrown) << c.what;
    // The run never called Close, so the window has to go as the exception leaves the loop.
    EXPECT_EQ(program.hwnd(), nullptr) << c.what;
    // The program reports the error next: its box must come up, not be
    // ended at once by a quit left in the queue.
    bool box_seen = false;
    Timers::When(Box("Setup"), [&](HWND box) {
      box_seen = true;
      PostMessageA(box, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(ui_.MessageBox(Owner::kApplication, "Error.", "Setup", kMbIconHand), kIdOk);
    EXPECT_TRUE(box_seen) << c.what;
  }
}

TEST_F(Win32FrontEndTest, LabelsBarsAndPanelsFollowTheProgram) {
  using W = Win32InstallWindow;
  NoEvents events;
  std::unique_ptr<InstallWindow> install = ui_.CreateInstallWindow(events);
  HWND window = static_cast<W*>(install.get())->hwnd();
  HWND module_name = Control(window, W::kModuleNameId);
  const LONG short_width = Place(module_name).right;
  install->SetModuleName("Help & Examples for the Development Environment");
  EXPECT_EQ(Text(module_name), "Help & Examples for the Development Environment");
  EXPECT_GT(Place(module_name).right, 2 * short_width) << "the label fits its text";
  // A name longer than the bars under it ends in an ellipsis at their width.
  const std::string long_name(200, 'M');
  install->SetModuleName(long_name);
  EXPECT_EQ(Text(module_name), long_name);
  // The label stops at 361, the width of the bars, while its window text keeps all 200 characters.
  EXPECT_EQ(Place(module_name).right, 361);
  EXPECT_TRUE(GetWindowLongA(module_name, GWL_STYLE) & SS_ENDELLIPSIS);

  HWND module_bar = Control(window, W::kModuleBarId);
  HWND overall_bar = Control(window, W::kOverallBarId);
  install->SetOverallMax(3);
  EXPECT_EQ(SendMessageA(overall_bar, PBM_GETRANGE, FALSE, 0), 3);
  // Positions outside the range stop at its ends: 150 shows as 100 and -5 as 0 on the module bar,
  // and 7 shows as 3 on the overall bar, whose maximum was just set to 3.
  const struct {
    HWND bar;
    int position;
    int shown;
  } positions[] = {{module_bar, 40, 40},
                   {module_bar, 150, 100},
                   {module_bar, -5, 0},
                   {overall_bar, 2, 2},
                   {overall_bar, 7, 3}};
  for (const auto& p : positions) {
    if (p.bar == module_bar) {
      install->SetModuleProgress(p.position);
    } else {
      install->SetOverallPosition(p.position);
    }
    EXPECT_EQ(SendMessageA(p.bar, PBM_GETPOS, 0, 0), p.shown) << p.position;
  }

  install->ShowFinalPanel();
  EXPECT_FALSE(GetWindowLongA(Control(window, W::kModulePanelId), GWL_STYLE) & WS_VISIBLE);
  EXPECT_TRUE(GetWindowLongA(Control(window, W::kFinalPanelId), GWL_STYLE) & WS_VISIBLE);
  HWND shortcuts = Control(window, W::kFirstFinalLabelId);
  HWND complete = Control(window, W::kFirstFinalLabelId + 2);
  const LONG regular_width = Place(complete).right;
  install->SetLabelStyle(FinalLabel::kCreateShortcuts, FontStyle::kBold);
  EXPECT_EQ(FontOf(shortcuts).lfWeight, FW_BOLD);
  install->SetLabelStyle(FinalLabel::kCreateShortcuts, FontStyle::kItalic);
  install->SetLabelStyle(FinalLabel::kSetupComplete, FontStyle::kBold);
  EXPECT_TRUE(FontOf(shortcuts).lfItalic);
  // A new style replaces the previous one, so the italic label is no longer bold.
  EXPECT_NE(FontOf(shortcuts).lfWeight, FW_BOLD);
  EXPECT_EQ(FontOf(complete).lfWeight, FW_BOLD);
  EXPECT_GT(Place(complete).right, regular_width) << "bold text is wider";
  // A run without a help phase leaves its label out.
  HWND help = Control(window, W::kFirstFinalLabelId + 1);
  EXPECT_TRUE(GetWindowLongA(help, GWL_STYLE) & WS_VISIBLE);
  install->HideLabel(FinalLabel::kIntegrateHelp);
  EXPECT_FALSE(GetWindowLongA(help, GWL_STYLE) & WS_VISIBLE);
  install->SetCancelEnabled(false);
  EXPECT_FALSE(IsWindowEnabled(Control(window, W::kCancelId)));
}

// The pixels a window shows on the screen.
std::vector<COLORREF> ScreenPixels(HWND window) {
  RECT rect;
  GetClientRect(window, &rect);
  // Getting a device context this way paints nothing, so pending repaints stay pending and the
  // pixels are those on screen now.
  HDC dc = GetDC(window);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < rect.bottom; ++y) {
    for (int x = 0; x < rect.right; ++x) pixels.push_back(GetPixel(dc, x, y));
  }
  ReleaseDC(window, dc);
  return pixels;
}

TEST_F(Win32FrontEndTest, ANewModuleNameIsDrawnWholeAtOnce) {
  using W = Win32InstallWindow;
  std::vector<COLORREF> shown;
  std::vector<COLORREF> repainted;
  Program program(ui_, [&](Program& p) {
    HWND name = Control(p.hwnd(), W::kModuleNameId);
    p.window->SetModuleName("Data");
    // The second name is much longer than the first, so the label has to grow; any part of it not
    // yet drawn would differ from the fresh paint.
    p.window->SetModuleName(std::string(30, 'W') + " Components");
    // What the user sees before the next pump, against a fresh paint.
    shown = ScreenPixels(name);
    // Erases and repaints the label before returning, without waiting for a message loop.
    RedrawWindow(name, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW);
    repainted = ScreenPixels(name);
    p.window->Close();
  });
  program.Run();
  // Two empty captures would compare equal and prove nothing.
  ASSERT_FALSE(shown.empty());
  EXPECT_TRUE(shown == repainted);
}

TEST_F(Win32FrontEndTest, MessageBoxesHaveTheOwnerTextAndButtonsTheProgramAsks) {
  ui_.SetApplicationTitle("Setup");
  struct Seen {
    HWND owner = nullptr;
    std::string owner_text;
    std::string text;
    bool yes_no = false;
    // Starts as true so that a box that was never seen fails the check at the end.
    bool install_window_enabled = true;
  };
  const struct {
    Owner owner;
    unsigned style;
    int press;
    bool owner_is_install_window;
  } cases[] = {
      {Owner::kInstallWindow, kMbIconQuestion | kMbYesNo, IDNO, true},
      {Owner::kInstallWindow, kMbIconQuestion | kMbYesNo, IDYES, true},
      {Owner::kApplication, kMbIconInformation | kMbOk, IDOK, false},
      {Owner::kApplication, kMbIconWarning, IDOK, false},
  };
  for (const auto& c : cases) {
    Seen seen;
    int answer = -1;
    Program program(ui_, [&](Program& p) {
      Timers::When(Box("Suite Setup"), [&](HWND box) {
        seen.owner = GetWindow(box, GW_OWNER);
        seen.owner_text = Text(seen.owner);
        seen.text = Text(GetDlgItem(box, 0xFFFF));
        // A box with Yes and No must not have an OK button as well.
        seen.yes_no = GetDlgItem(box, IDYES) != nullptr && GetDlgItem(box, IDNO) != nullptr &&
                      GetDlgItem(box, IDOK) == nullptr;
        // Recorded while the box is up, since the window is enabled again only afterwards.
        seen.install_window_enabled = IsWindowEnabled(p.hwnd());
        PostMessageA(box, WM_COMMAND, c.press, 0);
      });
      answer = p.ui.MessageBox(c.owner, "Suite Setup has been terminated.\r\rRun it again.",
                               "Suite Setup", c.style);
      // Without this the message loop would not end and Run would not return.
      p.window->Close();
    });
    program.Run();
    EXPECT_EQ(answer, c.press);
    EXPECT_EQ(seen.owner == nullptr, false);
    if (c.owner_is_install_window) {
      EXPECT_EQ(seen.owner_text, "Installation");
    } else {
      EXPECT_EQ(seen.owner_text, "Setup") << "the application window";
    }
    EXPECT_EQ(seen.text, "Suite Setup has been terminated.\r\rRun it again.");
    // The mask leaves the button type and drops the icon bits, so a style that names only an icon
    // counts as a plain OK box.
    EXPECT_EQ(seen.yes_no, (c.style & kMbTypeMask) == kMbYesNo);
    EXPECT_FALSE(seen.install_window_enabled) << "modal for the installation window too";
  }
}

}  // namespace
}  // namespace frontend::win32
