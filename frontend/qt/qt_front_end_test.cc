/*
 * Drives the real forms with simulated keys, clicks and closes, and checks their geometry, texts
 * and results. A blocking dialog is handled by arming an action with WhenModal first, which then
 * runs inside the dialog's own loop. The install window is run through Program, whose callback is
 * the start handler; Run returns once the window is closed or the callback throws. The fixture
 * sets the font for which designed pixels apply one to one, and main supplies the application that
 * the front end borrows.
 */
#include "frontend/qt/qt_front_end.h"

#include <cstdlib>
#include <functional>
#include <stdexcept>

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "frontend/qt/form_scale.h"
#include "frontend/qt/install_window.h"
#include "frontend/qt/license_dialog.h"

namespace frontend::qt {
namespace {

// The caption the program gives the suite's licence.
constexpr char kCaption[] = "Tavra Development License";

// Runs `action` on the modal window once it is up. A window the action
// failed to close is closed later, so a fault fails the test, not hangs it.
void WhenModal(std::function<void(QWidget*)> action) {
  // Must be armed before the blocking call: the zero timer fires from the dialog's event loop,
  // when the window is already active. The later timer has the window as its context, so Qt drops
  // it if the window is destroyed within the 3 seconds.
  QTimer::singleShot(0, [action] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    action(modal);
    QTimer::singleShot(3000, modal, [modal] {
      ADD_FAILURE() << "the modal window is still open";
      modal->close();
    });
  });
}

// Searches the whole tree below `parent`, so controls inside a panel are found from the window. A
// missing child is reported by name and returned as null; ASSERT cannot be used here because it
// needs a void function.
template <typename T>
T* Child(QWidget* parent, const char* name) {
  T* child = parent->findChild<T*>(name);
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// The application's font, as a desktop setting gives it, while it lives.
class FontInUse {
 public:
  // Nested uses have to end in reverse order, as each puts back the font it found.
  explicit FontInUse(int pixel_size) : saved_(QApplication::font()) {
    QFont font = saved_;
    font.setPixelSize(pixel_size);
    QApplication::setFont(font);
  }
  ~FontInUse() { QApplication::setFont(saved_); }

 private:
  QFont saved_;
};

class QtFrontEndTest : public ::testing::Test {
 protected:
  // Declared before ui_, which takes it by reference.
  int argc_ = 0;
  // The application made in main is already running, so the front end creates none and an empty
  // argument list is enough.
  QtFrontEnd ui_{argc_, nullptr};
  // The forms' designed font: 8 points at 96 dpi, a text height of 13.
  FontInUse designed_font_{11};
};

// For windows whose loop is not run. The window keeps a reference to its events, so this has to be
// declared before the window.
struct NoEvents : InstallWindowEvents {
  void OnStartInstall() override {}
  void OnCancelClick() override {}
};

// ShowLicenseDialog gives 1 for Accept and 2 for any other way out; each case opens a fresh dialog
// and leaves it by one route.
TEST_F(QtFrontEndTest, LicenceEnterAcceptsEscAndTheCloseBoxDecline) {
  const struct {
    const char* how;
    std::function<void(QWidget*)> action;
    int expected;
  } cases[] = {
      {"Enter at opening",
       [](QWidget* d) {
         // Enter goes to whatever has the focus, so the test first makes sure that this is Accept
         // and not the text box.
         ASSERT_NE(d->focusWidget(), nullptr);
         EXPECT_EQ(d->focusWidget()->objectName(), "btnAccept");
         QTest::keyClick(d->focusWidget(), Qt::Key_Return);
       },
       1},
      {"Esc", [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); }, 2},
      {"close box", [](QWidget* d) { d->close(); }, 2},
      {"Decline", [](QWidget* d) { Child<QPushButton>(d, "btnDecline")->click(); }, 2},
      {"Alt+A", [](QWidget* d) { QTest::keyClick(d->windowHandle(), Qt::Key_A, Qt::AltModifier); }, 1},
  };
  for (const auto& c : cases) {
    // One arming serves one dialog, so it is repeated for each case.
    WhenModal(c.action);
    EXPECT_EQ(ui_.ShowLicenseDialog(kCaption, {"Terms"}), c.expected) << c.how;
  }
}

TEST_F(QtFrontEndTest, LicenceTextIsReadOnlyWrappedWindows1252) {
  // One unbroken word, far wider than the text box, so it fits only if wrapping may split a word.
  const std::string paragraph(900, 'w');
  QString shown;
  QString after_typing;
  // The flags start at the opposite of the expected values, so the test also fails if the action
  // never runs.
  bool horizontal_bar = true;
  bool vertical_bar = false;
  WhenModal([&](QWidget* d) {
    auto* memo = Child<QPlainTextEdit>(d, "Memo1");
    shown = memo->toPlainText();
    horizontal_bar = memo->horizontalScrollBar()->isVisible();
    vertical_bar = memo->verticalScrollBar()->isVisible();
    memo->setFocus();
    // Typing and Delete are both tried, since a read-only box must neither gain nor lose text.
    QTest::keyClicks(memo, "typed");
    QTest::keyClick(memo, Qt::Key_Delete);
    after_typing = memo->toPlainText();
    d->close();
  });
  // The literal is split after \xA3 because a hex escape takes in all hex digits that follow, and
  // 5 is one.
  ui_.ShowLicenseDialog(kCaption, {"Fee \xA3" "5", paragraph, ""});
  // Wrapping is only visual: the paragraph comes back without added breaks. The empty third line
  // accounts for the final newline.
  EXPECT_EQ(shown, QString::fromUtf8("Fee \xC2\xA3" "5\n") + QString(900, 'w') + "\n");
  EXPECT_EQ(after_typing, shown);
  EXPECT_FALSE(horizontal_bar);
  EXPECT_TRUE(vertical_bar);
}

// A publisher's caption and licence, in Windows-1252 as the setup carries
// them, shown with their copyright sign and dash.
TEST_F(QtFrontEndTest, APublishersCaptionAndLicenceShowTheirOwnCharacters) {
  QString title, shown;
  WhenModal([&](QWidget* d) {
    title = d->windowTitle();
    shown = Child<QPlainTextEdit>(d, "Memo1")->toPlainText();
    d->close();
  });
  // Byte 0x96 tells Windows-1252 from Latin-1: it is an en dash (U+2013, three bytes in UTF-8) in
  // the first and a control character in the second.
  ui_.ShowLicenseDialog("Acme Licence \xA9", {"Acme Notes 2.0 \x96 Licence", "\xA9 2024 Acme"});
  EXPECT_EQ(title, QString::fromUtf8("Acme Licence \xC2\xA9"));
  EXPECT_EQ(shown, QString::fromUtf8("Acme Notes 2.0 \xE2\x80\x93 Licence\n\xC2\xA9 2024 Acme"));
}

TEST_F(QtFrontEndTest, AHiddenLabelStaysHidden) {
  NoEvents events;
  QtInstallWindow window(events);
  window.ShowFinalPanel();
  window.HideLabel(FinalLabel::kIntegrateHelp);
  window.SetLabelStyle(FinalLabel::kCreateShortcuts, FontStyle::kBold);
  // Showing a window also shows its children, except those hidden explicitly. It has to come
  // before the checks, as isVisible is false while an ancestor is hidden.
  window.show();
  EXPECT_FALSE(Child<QLabel>(&window, "lblIntegrateHelp")->isVisible());
  EXPECT_TRUE(Child<QLabel>(&window, "lblCreateShortcuts")->isVisible());
  EXPECT_TRUE(Child<QLabel>(&window, "lblSetupComplete")->isVisible());
}

// At the fixture's text height of 13 the scale is 1, so the numbers are the design's own. Neither
// form is shown: the places have to be right as soon as the constructor returns.
TEST_F(QtFrontEndTest, FormsHaveTheirDesignedSizesAndPlaces) {
  LicenseDialog license(kCaption, {});
  EXPECT_EQ(license.size(), QSize(440, 383));
  EXPECT_EQ(license.windowTitle(), "Tavra Development License");
  EXPECT_EQ(Child<QPlainTextEdit>(&license, "Memo1")->geometry(), QRect(8, 8, 425, 337));
  EXPECT_EQ(Child<QPushButton>(&license, "btnAccept")->geometry(), QRect(360, 352, 75, 25));
  EXPECT_EQ(Child<QPushButton>(&license, "btnDecline")->geometry(), QRect(280, 352, 75, 25));
  EXPECT_TRUE(Child<QPushButton>(&license, "btnAccept")->isDefault());

  NoEvents events;
  QtInstallWindow window(events);
  EXPECT_EQ(window.size(), QSize(376, 142));
  EXPECT_EQ(window.minimumSize(), window.maximumSize());  // a dialog border: not resizable
  EXPECT_EQ(window.windowTitle(), "Installation");
  const struct {
    const char* name;
    QRect geometry;
  } controls[] = {{"Panel1", {0, 0, 369, 97}},   {"Panel2", {-1, 0, 378, 97}},
                  {"pbModule", {8, 24, 361, 16}}, {"pbAll", {8, 72, 361, 16}},
                  {"btnClose", {296, 112, 75, 25}}};
  for (const auto& c : controls) {
    // Places are relative to the parent, so those of the bars count from the corner of Panel1, not
    // of the window.
    EXPECT_EQ(Child<QWidget>(&window, c.name)->geometry(), c.geometry) << c.name;
  }
  EXPECT_EQ(Child<QProgressBar>(&window, "pbModule")->maximum(), 100);
  EXPECT_EQ(Child<QProgressBar>(&window, "pbAll")->maximum(), 5);
  EXPECT_EQ(Child<QLabel>(&window, "lblIntegrateHelp")->pos(), QPoint(64, 40));
  EXPECT_EQ(Child<QPushButton>(&window, "btnClose")->text(), "&Cancel");
}

TEST(FormScale, ScalesByTheTextHeightAndNeverBelowTheDesign) {
  const FormScale designed(13);
  EXPECT_EQ(designed(QRect(-1, 0, 378, 97)), QRect(-1, 0, 378, 97));
  // 9 is below the design's 13; the form keeps its size instead of shrinking to 9/13 of it.
  EXPECT_EQ(FormScale(9)(QSize(376, 142)), QSize(376, 142));
  // 26/13 doubles the values, negative offsets included: -1 becomes -2.
  const FormScale large(26);
  EXPECT_EQ(large(QRect(-1, 8, 75, 25)), QRect(-2, 16, 150, 50));
  const FormScale odd(20);  // 20/13: halves round away from zero
  EXPECT_EQ(odd(QPoint(13, -13)), QPoint(20, -20));
  EXPECT_EQ(odd(QSize(1, 2)), QSize(2, 3));  // 1.54, 3.08
}

TEST_F(QtFrontEndTest, FormsGrowWithTheFontInUseAndStayOnTheScreen) {
  // Replaces the fixture's font until the end of the test; the forms read the font while they are
  // constructed, so it has to be set first.
  FontInUse large(16);
  const int text_height = QFontMetrics(QApplication::font()).height();
  // With a height of 13 or less the scale would stay 1 and the test would show nothing about
  // growth.
  ASSERT_GT(text_height, 13);
  const FormScale scale(text_height);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();

  LicenseDialog license(kCaption, {"Terms"});
  const QSize designed = scale(QSize(440, 383));
  // On a smaller screen PlaceOnScreen would cut the form down, and the size checks below would
  // fail for that reason alone.
  ASSERT_LT(designed.height() + 40, screen.height());  // room for it and a caption
  EXPECT_EQ(license.size(), designed);
  EXPECT_EQ(license.minimumSize(), designed);
  EXPECT_TRUE(screen.contains(license.geometry())) << license.geometry().y();
  EXPECT_EQ(Child<QPlainTextEdit>(&license, "Memo1")->geometry(), scale(QRect(8, 8, 425, 337)));
  for (const char* name : {"btnAccept", "btnDecline"}) {
    auto* button = Child<QPushButton>(&license, name);
    // The fourth character is the first after "btn": 'A' for Accept, 'D' for Decline.
    EXPECT_EQ(button->geometry(), scale(name[3] == 'A' ? QRect(360, 352, 75, 25)
                                                        : QRect(280, 352, 75, 25)))
        << name;
    // The font and the button grow by separate rules, so the caption is measured to see that it
    // still fits.
    EXPECT_LT(button->fontMetrics().horizontalAdvance(button->text()), button->width()) << name;
  }

  NoEvents events;
  QtInstallWindow window(events);
  EXPECT_EQ(window.size(), scale(QSize(376, 142)));
  EXPECT_EQ(window.minimumSize(), window.maximumSize());
  EXPECT_TRUE(screen.contains(window.geometry()));
  EXPECT_EQ(Child<QWidget>(&window, "pbAll")->geometry(), scale(QRect(8, 72, 361, 16)));
  EXPECT_EQ(Child<QWidget>(&window, "btnClose")->geometry(), scale(QRect(296, 112, 75, 25)));
  EXPECT_EQ(Child<QLabel>(&window, "lblSetupComplete")->pos(), scale(QPoint(64, 64)));
  auto* last = Child<QLabel>(&window, "lblSetupComplete");
  // Bold text is usually wider, so the label has to be sized again with its new font or its end
  // would be cut off.
  window.SetLabelStyle(FinalLabel::kSetupComplete, FontStyle::kBold);
  EXPECT_GE(last->width(), last->fontMetrics().horizontalAdvance(last->text()));
}

TEST_F(QtFrontEndTest, TheLicenceTextFollowsTheWindowWhichKeepsItsDesignedSizeAtLeast) {
  LicenseDialog license(kCaption, {"Terms"});
  // Shown first, because a hidden widget would not get its resize event at once and the controls
  // would stay where they were.
  license.show();
  // 100 wider and 50 higher than 440 x 383: the text box grows from 425 x 337 to 525 x 387, while
  // Accept keeps its size and moves from (360, 352) to (460, 402).
  license.resize(540, 433);
  EXPECT_EQ(Child<QPlainTextEdit>(&license, "Memo1")->geometry(), QRect(8, 8, 525, 387));
  EXPECT_EQ(Child<QPushButton>(&license, "btnAccept")->geometry(), QRect(460, 402, 75, 25));
  EXPECT_EQ(Child<QPushButton>(&license, "btnDecline")->geometry(), QRect(380, 402, 75, 25));
  // The minimum size stops this at the design. The growth is then zero, so the buttons return
  // exactly to their first places.
  license.resize(100, 100);
  EXPECT_EQ(license.size(), QSize(440, 383));
  EXPECT_EQ(Child<QPushButton>(&license, "btnAccept")->geometry(), QRect(360, 352, 75, 25));
}

TEST_F(QtFrontEndTest, LongNamesAreCutWithAnEllipsisAndShownWholeAsATooltip) {
  NoEvents events;
  QtInstallWindow window(events);
  auto* name = Child<QLabel>(&window, "lblModName");
  // Four repeats less the last space make 99 characters, too long for the panel.
  const QString long_name = QString("Help and Reference Files ").repeated(4).trimmed();
  window.SetModuleName(long_name.toStdString());
  EXPECT_TRUE(name->text().endsWith(QChar(0x2026))) << name->text().toStdString();
  // Without the ellipsis, what is left must be the beginning of the full name.
  EXPECT_TRUE(long_name.startsWith(name->text().chopped(1)));
  // QRect::right() is left + width - 1, so the last column of the 369 wide panel is 368.
  EXPECT_LE(name->geometry().right(), 368);  // within the bars' width
  EXPECT_EQ(name->toolTip(), long_name);
  // A short name after a long one: the old tooltip and the old width must both go.
  window.SetModuleName("Source Code");
  EXPECT_EQ(name->text(), "Source Code");
  EXPECT_EQ(name->toolTip(), "");
  EXPECT_EQ(name->size(), name->sizeHint());

  window.SetCaption("Installing " + long_name.toStdString());
  // Caption() returns the full text; only the window title is cut.
  EXPECT_EQ(window.Caption(), "Installing " + long_name.toStdString());
  EXPECT_TRUE(window.windowTitle().endsWith(QChar(0x2026)));
  EXPECT_LT(window.fontMetrics().horizontalAdvance(window.windowTitle()), window.width());
  window.SetCaption("Installing X");
  EXPECT_EQ(window.windowTitle(), "Installing X");
}

// A program that runs `run` on start; a Cancel click disables the button
// and shows the hourglass, as the installation does.
class Program : public InstallWindowEvents {
 public:
  // Members are initialized in the order they are declared, so run_ is set before the window is
  // created. The window gets *this during construction, which works because it only stores the
  // reference.
  Program(QtFrontEnd& ui, std::function<void(Program&)> run)
      : ui(ui), run_(std::move(run)), window(ui.CreateInstallWindow(*this)) {
    // Only sets a flag; the start handler runs later, from within Run.
    window->PostStartInstall();
  }
  void OnStartInstall() override { run_(*this); }
  void OnCancelClick() override {
    ++cancels;
    ui.SetCursor(kCursorHourGlass);
    // This is what keeps a second click from being counted.
    window->SetCancelEnabled(false);
  }
  void Run() { ui.RunMessageLoop(*window); }
  // A cross-cast: InstallWindow is no QWidget, but the object behind it derives from both.
  QWidget* Widget() { return dynamic_cast<QWidget*>(window.get()); }

  QtFrontEnd& ui;
  int cancels = 0;
  std::function<void(Program&)> run_;
  std::unique_ptr<InstallWindow> window;
};

TEST_F(QtFrontEndTest, TheStartArrivesAfterShowingAndCancelReachesTheProgramOnce) {
  bool visible_at_start = false;
  bool enabled_after = true;
  Qt::CursorShape cursor = Qt::ArrowCursor;
  // The callback gets the Program as an argument because it is written before `program` exists.
  Program program(ui_, [&](Program& p) {
    visible_at_start = p.Widget()->isVisible();
    auto* cancel = Child<QPushButton>(p.Widget(), "btnClose");
    // QTest delivers the click before it returns, so OnCancelClick has already disabled the button
    // when the second one comes.
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTest::mouseClick(cancel, Qt::LeftButton);  // disabled by now
    p.ui.ProcessMessages();
    enabled_after = cancel->isEnabled();
    // Qt returns null when no override cursor is set.
    cursor = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape()
                                            : Qt::ArrowCursor;
    // Takes the hourglass off again; the check after the run expects no override cursor.
    p.ui.SetCursor(kCursorDefault);
    // Without this the loop would go on after the handler returned, and Run would not come back.
    p.window->Close();
  });
  program.Run();
  EXPECT_TRUE(visible_at_start);
  EXPECT_EQ(program.cancels, 1);
  EXPECT_FALSE(enabled_after);
  EXPECT_EQ(cursor, Qt::WaitCursor);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // Close only hides the window; `program` still owns it, so it can be asked here.
  EXPECT_FALSE(program.Widget()->isVisible());
}

// Counts the paints of a window.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* window) { window->installEventFilter(this); }
  // Sees the window's own paint events, not those of its children, and returns false so that the
  // window still handles them.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
  int paints = 0;
};

TEST_F(QtFrontEndTest, TheWindowHasBeenPaintedWhenTheProgramStarts) {
  // -1 means that the start handler never ran, 0 that it ran before any paint; the check fails for
  // both.
  int paints_at_start = -1;
  // The callback needs the counter and the counter needs the window that Program creates, so the
  // pointer is filled in between, before Run.
  PaintCounter* counter = nullptr;
  Program program(ui_, [&](Program& p) {
    paints_at_start = counter->paints;
    p.window->Close();
  });
  PaintCounter watch(program.Widget());
  counter = &watch;
  program.Run();
  EXPECT_GT(paints_at_start, 0);
}

TEST_F(QtFrontEndTest, TheCloseBoxCancelsDuringTheRunAndClosesAWindowLeftOpen) {
  int cancels_during_run = -1;
  // While the handler runs, closeEvent refuses to close and passes the request on as a Cancel
  // click, which disables the button.
  Program program(ui_, [&](Program& p) {
    p.Widget()->close();  // Cancel enabled: a click
    p.Widget()->close();  // Cancel disabled: nothing
    cancels_during_run = p.cancels;
    // An error escaped: the window stays open until the user closes it.
    QTimer::singleShot(0, p.Widget(), [&p] { p.Widget()->close(); });
  });
  // The handler returns without closing the window, so the loop goes on until the timer fires. The
  // handler is no longer running then, and the same close() now ends the loop.
  program.Run();
  EXPECT_EQ(cancels_during_run, 1);
  EXPECT_FALSE(program.Widget()->isVisible());
}

TEST_F(QtFrontEndTest, AnExceptionFromTheRunLeavesTheLoopAndReachesTheCaller) {
  // The window is not closed here: StartInstall catches the exception, hides the window and ends
  // the loop, and RunLoop throws it again outside Qt's event dispatch.
  Program program(ui_, [](Program&) { throw std::runtime_error("exit 0"); });
  EXPECT_THROW(program.Run(), std::runtime_error);
}

TEST_F(QtFrontEndTest, LabelStylesFollowTheProgram) {
  QFont shortcuts;
  Program program(ui_, [&](Program& p) {
    p.window->ShowFinalPanel();
    p.window->SetLabelStyle(FinalLabel::kCreateShortcuts, FontStyle::kBold);
    // A style replaces the one before it, so bold followed by italic must leave italic alone.
    p.window->SetLabelStyle(FinalLabel::kCreateShortcuts, FontStyle::kItalic);
    p.window->SetLabelStyle(FinalLabel::kSetupComplete, FontStyle::kBold);
    shortcuts = Child<QLabel>(p.Widget(), "lblCreateShortcuts")->font();
    // Checked inside the handler, since after Close the window is hidden and isVisible would be
    // false for both panels.
    EXPECT_TRUE(Child<QWidget>(p.Widget(), "Panel2")->isVisible());
    EXPECT_FALSE(Child<QWidget>(p.Widget(), "Panel1")->isVisible());
    EXPECT_TRUE(Child<QLabel>(p.Widget(), "lblSetupComplete")->font().bold());
    p.window->Close();
  });
  program.Run();
  EXPECT_TRUE(shortcuts.italic());
  EXPECT_FALSE(shortcuts.bold());
}

// Each case gives a style, a way to answer, and the id and icon expected. The last one names only
// an icon and still gets an OK button, which closing the box answers.
TEST_F(QtFrontEndTest, MessageBoxesReturnWhatTheirButtonsSay) {
  const struct {
    unsigned style;
    std::function<void(QMessageBox*)> action;
    int expected;
    QMessageBox::Icon icon;
  } cases[] = {
      {kMbYesNo | kMbIconQuestion, [](QMessageBox* b) { b->button(QMessageBox::Yes)->click(); },
       kIdYes, QMessageBox::Question},
      {kMbYesNo | kMbIconHand, [](QMessageBox* b) { b->button(QMessageBox::No)->click(); }, kIdNo,
       QMessageBox::Critical},
      {kMbYesNo | kMbIconQuestion, [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Return); },
       kIdYes, QMessageBox::Question},
      {kMbYesNo | kMbIconQuestion, [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Escape); },
       kIdNo, QMessageBox::Question},
      {kMbOk | kMbIconInformation, [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Return); },
       kIdOk, QMessageBox::Information},
      {kMbIconWarning, [](QMessageBox* b) { b->close(); }, kIdOk, QMessageBox::Warning},
  };
  for (const auto& c : cases) {
    QString text;
    QString title;
    // No case expects NoIcon, so an action that did not run is noticed.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The references to the loop's locals hold because MessageBox blocks until the box has been
    // answered.
    WhenModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      text = box->text();
      title = box->windowTitle();
      icon = box->icon();
      c.action(box);
    });
    // The tags must come through as typed, and each lone carriage return must become a line feed.
    EXPECT_EQ(ui_.MessageBox(Owner::kApplication, "<b>\xA3</b>\r\rNext", "Setup", c.style),
              c.expected)
        << std::hex << c.style;
    EXPECT_EQ(text, QString::fromUtf8("<b>\xC2\xA3</b>\n\nNext"));
    EXPECT_EQ(title, "Setup");
    EXPECT_EQ(icon, c.icon);
  }
}

}  // namespace
}  // namespace frontend::qt

// Has its own main because fonts and widgets need a QApplication before the first test starts.
int main(int argc, char** argv) {
  // No display is needed: Qt draws into memory.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Created after the variable is set, since Qt picks its platform plugin while constructing the
  // application.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
