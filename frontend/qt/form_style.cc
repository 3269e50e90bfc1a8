/*
 * Fills a form's whole background with the palette's button colour.
 */
#include "frontend/qt/form_style.h"

#include <QPalette>
#include <QWidget>

namespace frontend::qt {

void ApplyFormStyle(QWidget* form) {
  form->setBackgroundRole(QPalette::Button);
  form->setAutoFillBackground(true);
}

}  // namespace frontend::qt
