#include "frontend/qt/form_style.h"

#include <QFont>
#include <QPalette>
#include <QWidget>

namespace frontend::qt {

void ApplyFormStyle(QWidget* form) {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  form->setFont(font);
  form->setBackgroundRole(QPalette::Button);
  form->setAutoFillBackground(true);
}

}  // namespace frontend::qt
