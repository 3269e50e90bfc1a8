#ifndef FRONTEND_QT_FORM_STYLE_H_
#define FRONTEND_QT_FORM_STYLE_H_

class QWidget;

namespace frontend::qt {

// The forms' look: the button-face background, and the desktop's own font,
// which the forms' geometry follows (see FormScale).
void ApplyFormStyle(QWidget* form);

}  // namespace frontend::qt

#endif  // FRONTEND_QT_FORM_STYLE_H_
