#include "frontend/qt/install_window.h"

#include <algorithm>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "frontend/forms.h"
#include "frontend/qt/form_style.h"
#include "platform/codepage.h"

namespace frontend::qt {

namespace {

// The posted start message, numbered like the program's own (user + 1).
const QEvent::Type kStartInstallEvent = static_cast<QEvent::Type>(QEvent::User + 1);

QString FromAnsi(const std::string& text) {
  return QString::fromUtf8(platform::AnsiToUtf8(text));
}

QFrame* NewPanel(QWidget* parent, const char* name, int left, int top, int width, int height) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(name);
  panel->setFrameShape(QFrame::NoFrame);
  panel->setGeometry(left, top, width, height);
  return panel;
}

// Labels size themselves to their text, as the form's labels do.
QLabel* NewLabel(QWidget* parent, const char* name, const char* caption, int left, int top) {
  auto* label = new QLabel(QString::fromUtf8(caption), parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->move(left, top);
  label->adjustSize();
  return label;
}

QProgressBar* NewBar(QWidget* parent, const char* name, int top, int max) {
  auto* bar = new QProgressBar(parent);
  bar->setObjectName(name);
  bar->setGeometry(8, top, 361, 16);
  bar->setRange(0, max);
  bar->setValue(0);
  bar->setTextVisible(false);
  return bar;
}

}  // namespace

QtInstallWindow::QtInstallWindow(InstallWindowEvents& events)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      events_(events) {
  ApplyFormStyle(this);
  SetCaption(forms::kInstallCaption);
  move(84, 79);
  setFixedSize(kClientWidth, kClientHeight);

  module_panel_ = NewPanel(this, "Panel1", 0, 0, 369, 97);
  module_name_ = NewLabel(module_panel_, "lblModName", forms::kModuleNameLabel, 8, 8);
  NewLabel(module_panel_, "Label2", forms::kOverallProgressLabel, 8, 56);
  module_bar_ = NewBar(module_panel_, "pbModule", 24, 100);
  overall_bar_ = NewBar(module_panel_, "pbAll", 72, forms::kOverallMax);

  final_panel_ = NewPanel(this, "Panel2", -1, 0, 378, 97);
  final_panel_->hide();
  final_labels_[0] = NewLabel(final_panel_, "lblCreateShortcuts",
                              forms::LabelCaption(FinalLabel::kCreateShortcuts), 64, 16);
  final_labels_[1] = NewLabel(final_panel_, "lblIntegrateHelp",
                              forms::LabelCaption(FinalLabel::kIntegrateHelp), 64, 40);
  final_labels_[2] = NewLabel(final_panel_, "lblSetupComplete",
                              forms::LabelCaption(FinalLabel::kSetupComplete), 64, 64);

  cancel_ = new QPushButton(QString::fromUtf8(forms::kCancelButton), this);
  cancel_->setObjectName("btnClose");
  cancel_->setGeometry(296, 112, 75, 25);
  cancel_->setDefault(true);
  connect(cancel_, &QPushButton::clicked, this, [this] { events_.OnCancelClick(); });
}

QtInstallWindow::~QtInstallWindow() = default;

void QtInstallWindow::SetCaption(const std::string& caption) {
  caption_ = caption;
  setWindowTitle(FromAnsi(caption));
}

void QtInstallWindow::SetModuleName(const std::string& name) {
  module_name_->setText(FromAnsi(name));
  module_name_->adjustSize();
  module_name_->repaint();
}

// Out-of-range positions are clamped, as the form's bars do, where
// QProgressBar would ignore them.
void QtInstallWindow::SetModuleProgress(int position) {
  module_bar_->setValue(std::clamp(position, 0, module_bar_->maximum()));
}

void QtInstallWindow::SetOverallMax(int max) {
  overall_bar_->setMaximum(std::max(max, 0));
}

void QtInstallWindow::SetOverallPosition(int position) {
  overall_bar_->setValue(std::clamp(position, 0, overall_bar_->maximum()));
}

void QtInstallWindow::ShowFinalPanel() {
  module_panel_->hide();
  final_panel_->show();
}

void QtInstallWindow::SetCancelEnabled(bool enabled) { cancel_->setEnabled(enabled); }

void QtInstallWindow::SetLabelStyle(FinalLabel label, FontStyle style) {
  QLabel* target = final_labels_[static_cast<int>(label)];
  QFont font = target->font();
  font.setBold(style == FontStyle::kBold);
  font.setItalic(style == FontStyle::kItalic);
  target->setFont(font);
  target->adjustSize();
}

void QtInstallWindow::Close() {
  closed_ = true;
  hide();
  EndLoop();
}

void QtInstallWindow::RunLoop() {
  show();
  raise();
  activateWindow();
  if (start_posted_) {
    start_posted_ = false;
    QCoreApplication::postEvent(this, new QEvent(kStartInstallEvent));
  }
  if (!closed_) {
    QEventLoop loop;
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
  }
  if (error_) {
    std::exception_ptr error = error_;
    error_ = nullptr;
    std::rethrow_exception(error);
  }
}

bool QtInstallWindow::event(QEvent* e) {
  if (e->type() != kStartInstallEvent) return QDialog::event(e);
  StartInstall();
  return true;
}

void QtInstallWindow::StartInstall() {
  running_ = true;
  try {
    events_.OnStartInstall();
  } catch (...) {
    // An exception must not unwind through Qt's event dispatch: end the
    // loop and let RunLoop throw it to its caller.
    error_ = std::current_exception();
    closed_ = true;
    hide();
  }
  running_ = false;
  if (closed_) EndLoop();
}

void QtInstallWindow::EndLoop() {
  if (loop_ != nullptr) loop_->quit();
}

void QtInstallWindow::closeEvent(QCloseEvent* e) {
  if (running_) {
    e->ignore();
    if (cancel_->isEnabled()) events_.OnCancelClick();
    return;
  }
  e->accept();
  closed_ = true;
  EndLoop();
}

}  // namespace frontend::qt
