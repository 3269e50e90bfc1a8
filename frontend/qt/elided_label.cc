/*
 * Fits one line of text into a fixed width, measured in the label's current font, so that font
 * must be set first.
 */
#include "frontend/qt/elided_label.h"

#include <QFontMetrics>
#include <QLabel>
#include <QString>

namespace frontend::qt {

void SetElidedText(QLabel* label, const QString& text, int width) {
  const QString shown = label->fontMetrics().elidedText(text, Qt::ElideRight, width);
  label->setText(shown);
  label->setToolTip(shown == text ? QString() : text);
  label->adjustSize();
  if (label->width() > width) label->resize(width, label->height());
}

}  // namespace frontend::qt
