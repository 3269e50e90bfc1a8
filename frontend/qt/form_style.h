#ifndef FRONTEND_QT_FORM_STYLE_H_
#define FRONTEND_QT_FORM_STYLE_H_

class QWidget;

namespace frontend::qt {

// The forms' look: the button-face background and the small sans-serif
// font (11 pixels high) their layouts were drawn with.
void ApplyFormStyle(QWidget* form);

}  // namespace frontend::qt

#endif  // FRONTEND_QT_FORM_STYLE_H_
