#include "frontend/qt/install_window.h"

#include <algorithm>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include "frontend/form_layout.h"
#include "frontend/forms.h"
#include "frontend/qt/elided_label.h"
#include "frontend/qt/form_scale.h"
#include "frontend/qt/form_style.h"
#include "platform/codepage.h"

namespace frontend::qt {

namespace {

// The posted start message, numbered like the program's own (user + 1).
const QEvent::Type kStartInstallEvent = static_cast<QEvent::Type>(QEvent::User + 1);

QString FromAnsi(const std::string& text) {
  return QString::fromUtf8(platform::AnsiToUtf8(text));
}

// The longest the first paint is waited for; a window system that never
// reports one must not keep the installation from starting.
constexpr int kFirstPaintWaitMs = 1000;

QFrame* NewPanel(QWidget* parent, const char* name, const QRect& place) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(name);
  panel->setFrameShape(QFrame::NoFrame);
  panel->setGeometry(place);
  return panel;
}

// Labels size themselves to their text, as the form's labels do.
QLabel* NewLabel(QWidget* parent, const char* name, const char* caption, QPoint place) {
  auto* label = new QLabel(QString::fromUtf8(caption), parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->move(place);
  label->adjustSize();
  return label;
}

QProgressBar* NewBar(QWidget* parent, const char* name, const QRect& place, int max) {
  auto* bar = new QProgressBar(parent);
  bar->setObjectName(name);
  bar->setGeometry(place);
  bar->setRange(0, max);
  bar->setValue(0);
  bar->setTextVisible(false);
  return bar;
}

// Ends a wait at the first paint of the watched window.
class FirstPaint : public QObject {
 public:
  FirstPaint(QWidget* window, QEventLoop* wait) : window_(window), wait_(wait) {
    window->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == window_ && e->type() == QEvent::Paint) {
      // Painted once the event has been handled: quit from the queue.
      QTimer::singleShot(0, wait_, &QEventLoop::quit);
      window_->removeEventFilter(this);
    }
    return false;
  }

 private:
  QWidget* window_;
  QEventLoop* wait_;
};

}  // namespace

QtInstallWindow::QtInstallWindow(InstallWindowEvents& events)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      events_(events) {
  ApplyFormStyle(this);
  const FormScale scale(font());
  namespace place = layout::install;
  setFixedSize(scale(place::kClient));
  PlaceOnScreen(this, {place::kScreenPlace.left, place::kScreenPlace.top});
  SetCaption(forms::kInstallCaption);

  module_panel_ = NewPanel(this, "Panel1", scale(place::kModulePanel));
  module_name_ =
      NewLabel(module_panel_, "lblModName", forms::kModuleNameLabel, scale(place::kModuleName));
  // A module name may take the width the bars have under it: the rest of
  // the panel.
  module_name_room_ = scale(place::kModulePanel.width) - scale(place::kModuleName.left);
  NewLabel(module_panel_, "Label2", forms::kOverallProgressLabel, scale(place::kOverallLabel));
  module_bar_ = NewBar(module_panel_, "pbModule", scale(place::kModuleBar), 100);
  overall_bar_ = NewBar(module_panel_, "pbAll", scale(place::kOverallBar), forms::kOverallMax);

  final_panel_ = NewPanel(this, "Panel2", scale(place::kFinalPanel));
  final_panel_->hide();
  const char* final_names[] = {"lblCreateShortcuts", "lblIntegrateHelp", "lblSetupComplete"};
  for (FinalLabel label :
       {FinalLabel::kCreateShortcuts, FinalLabel::kIntegrateHelp, FinalLabel::kSetupComplete}) {
    const int index = static_cast<int>(label);
    final_labels_[index] = NewLabel(final_panel_, final_names[index], forms::LabelCaption(label),
                                    scale(place::FinalLabel(index)));
  }

  cancel_ = new QPushButton(QString::fromUtf8(forms::kCancelButton), this);
  cancel_->setObjectName("btnClose");
  cancel_->setGeometry(scale(place::kCancel));
  cancel_->setDefault(true);
  connect(cancel_, &QPushButton::clicked, this, [this] { events_.OnCancelClick(); });
}

QtInstallWindow::~QtInstallWindow() = default;

// The caption is cut with an ellipsis to what the title bar leaves beside
// its icon and close box, rather than wherever the window manager stops.
void QtInstallWindow::SetCaption(const std::string& caption) {
  caption_ = caption;
  const int buttons = 3 * style()->pixelMetric(QStyle::PM_TitleBarHeight);
  setWindowTitle(QFontMetrics(font()).elidedText(FromAnsi(caption), Qt::ElideRight,
                                                 width() - buttons));
}

void QtInstallWindow::SetModuleName(const std::string& name) {
  SetElidedText(module_name_, FromAnsi(name), module_name_room_);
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

void QtInstallWindow::HideLabel(FinalLabel label) {
  final_labels_[static_cast<int>(label)]->hide();
}

void QtInstallWindow::Close() {
  closed_ = true;
  hide();
  EndLoop();
}

// The program's start handler keeps the event loop waiting (it sleeps
// between modules), so the window is painted once before it runs: a
// window mapped but not yet painted shows as a black square meanwhile.
void QtInstallWindow::ShowPainted() {
  QEventLoop wait;
  FirstPaint watch(this, &wait);
  QTimer::singleShot(kFirstPaintWaitMs, &wait, &QEventLoop::quit);
  show();
  raise();
  activateWindow();
  wait.exec();
}

void QtInstallWindow::RunLoop() {
  ShowPainted();
  // The user may have closed the window while it was being painted.
  if (start_posted_ && !closed_) {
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
