/*
 * Builds the licence form in its constructor and afterwards only moves the controls. The
 * constructor scales the designed rectangles to the font and keeps them as a base; PlaceControls
 * adds to that base whatever the form has grown by, once at the end of construction and again on
 * each resize. The user's answer leaves through QDialog's accept and reject, so the caller reads
 * it from exec().
 */
#include "frontend/qt/license_dialog.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include "frontend/form_layout.h"
#include "frontend/forms.h"
#include "frontend/qt/form_scale.h"
#include "frontend/qt/form_style.h"
#include "platform/codepage.h"

namespace frontend::qt {

LicenseDialog::LicenseDialog(const std::string& caption, const std::vector<std::string>& lines)
    : QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(QString::fromUtf8(platform::AnsiToUtf8(caption)));
  ApplyFormStyle(this);
  const FormScale scale(font());
  namespace place = layout::license;
  designed_size_ = scale(place::kClient);
  memo_place_ = scale(place::kMemo);
  accept_place_ = scale(place::kAccept);
  decline_place_ = scale(place::kDecline);

  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName("Memo1");
  memo_->setReadOnly(true);
  memo_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QString text;
  // The separator goes before each line but the first, so a trailing empty line still shows: "a"
  // and "" give "a" and a newline.
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i != 0) text += QLatin1Char('\n');
    text += QString::fromUtf8(platform::AnsiToUtf8(lines[i]));
  }
  memo_->setPlainText(text);

  accept_ = new QPushButton(QString::fromUtf8(forms::kAcceptButton), this);
  accept_->setObjectName("btnAccept");
  accept_->setDefault(true);
  connect(accept_, &QPushButton::clicked, this, &QDialog::accept);

  decline_ = new QPushButton(QString::fromUtf8(forms::kDeclineButton), this);
  decline_->setObjectName("btnDecline");
  // QDialog maps Esc and the close box to reject(), which is Decline.
  connect(decline_, &QPushButton::clicked, this, &QDialog::reject);

  setTabOrder(memo_, accept_);
  setTabOrder(accept_, decline_);
  accept_->setFocus();

  setMinimumSize(designed_size_);
  resize(designed_size_);
  PlaceOnScreen(this, {place::kScreenPlace.left, place::kScreenPlace.top});
  // Qt holds back the resize event of a hidden widget until it is shown, so the controls get their
  // first places here.
  PlaceControls();
}

void LicenseDialog::resizeEvent(QResizeEvent*) { PlaceControls(); }

void LicenseDialog::PlaceControls() {
  // Measured from the designed size, not the previous one, so repeated resizes do not add up.
  const QSize grown = size() - designed_size_;
  memo_->setGeometry(memo_place_.adjusted(0, 0, grown.width(), grown.height()));
  accept_->setGeometry(accept_place_.translated(grown.width(), grown.height()));
  decline_->setGeometry(decline_place_.translated(grown.width(), grown.height()));
}

}  // namespace frontend::qt
