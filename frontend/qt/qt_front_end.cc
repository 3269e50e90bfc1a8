/*
 * Turns the program's front-end calls into Qt windows and Qt's answers back into the program's
 * ids. The caller of CreateInstallWindow owns the window; window_ only watches it, turns null when
 * it is destroyed, and serves as message-box parent and as the check in RunMessageLoop. The
 * dialogs block in their own nested event loops.
 */
#include "frontend/qt/qt_front_end.h"

#include <stdexcept>

#include <QApplication>
#include <QMessageBox>

#include "frontend/display_text.h"
#include "frontend/qt/install_window.h"
#include "frontend/qt/license_dialog.h"
#include "platform/codepage.h"

namespace frontend::qt {

namespace {

QMessageBox::Icon BoxIcon(unsigned style) {
  switch (style & kMbIconMask) {
    case kMbIconHand: return QMessageBox::Critical;
    case kMbIconQuestion: return QMessageBox::Question;
    case kMbIconWarning: return QMessageBox::Warning;
    case kMbIconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

}  // namespace

QtFrontEnd::QtFrontEnd(int& argc, char** argv) {
  // Qt allows one application object per process, so a running one is used as it is, its quit
  // setting included.
  if (QApplication::instance() == nullptr) {
    own_app_ = std::make_unique<QApplication>(argc, argv);
    // The program decides when it ends; a closing dialog must not.
    own_app_->setQuitOnLastWindowClosed(false);
  }
}

QtFrontEnd::~QtFrontEnd() {
  // The override cursor belongs to the application, which may outlive this object.
  if (wait_cursor_) QApplication::restoreOverrideCursor();
}

int QtFrontEnd::MessageBox(Owner owner, const std::string& text, const std::string& caption,
                           unsigned style) {
  QWidget* parent = nullptr;
  // A hidden install window is not used as parent; the box then stands alone.
  if (owner == Owner::kInstallWindow && window_ && window_->isVisible()) parent = window_;
  const bool question = (style & kMbTypeMask) == kMbYesNo;
  QMessageBox box(BoxIcon(style), QString::fromUtf8(platform::AnsiToUtf8(caption)),
                  QString::fromUtf8(DisplayText(text)),
                  question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
  // The program's texts are plain; a '<' in a module name is no markup.
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(question ? QMessageBox::Yes : QMessageBox::Ok);
  // Esc and the close box answer No (Yes/No) or OK, through Qt's escape
  // button; they never give an answer the buttons do not offer.
  switch (box.exec()) {
    case QMessageBox::Yes: return kIdYes;
    case QMessageBox::No: return kIdNo;
    default: return kIdOk;
  }
}

int QtFrontEnd::ShowLicenseDialog(const std::string& caption,
                                  const std::vector<std::string>& lines) {
  LicenseDialog dialog(caption, lines);
  return dialog.exec() == QDialog::Accepted ? 1 : 2;
}

std::unique_ptr<InstallWindow> QtFrontEnd::CreateInstallWindow(InstallWindowEvents& events) {
  auto window = std::make_unique<QtInstallWindow>(events);
  // The newest window is the current one: after a second call RunMessageLoop refuses the first.
  window_ = window.get();
  return window;
}

void QtFrontEnd::RunMessageLoop(InstallWindow& main_window) {
  // Compared as InstallWindow pointers, because that base can lie at another address than the
  // QtInstallWindow itself.
  if (!window_ || static_cast<InstallWindow*>(window_.data()) != &main_window) {
    throw std::logic_error("RunMessageLoop: not this front end's current window");
  }
  window_->RunLoop();
}

void QtFrontEnd::ProcessMessages() { QCoreApplication::processEvents(); }

void QtFrontEnd::SetCursor(int cursor) {
  const bool wait = cursor == kCursorHourGlass;
  // Qt stacks override cursors: a second hourglass pushed here would survive the single restore.
  if (wait == wait_cursor_) return;
  if (wait) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
  wait_cursor_ = wait;
}

}  // namespace frontend::qt
