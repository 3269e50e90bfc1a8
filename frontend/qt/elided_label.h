#ifndef FRONTEND_QT_ELIDED_LABEL_H_
#define FRONTEND_QT_ELIDED_LABEL_H_

class QLabel;
class QString;

namespace frontend::qt {

// Shows `text` in `label`, sized to it but no wider than `width` pixels: a
// longer text ends in an ellipsis where it is cut and the whole of it is
// the label's tooltip.
void SetElidedText(QLabel* label, const QString& text, int width);

}  // namespace frontend::qt

#endif  // FRONTEND_QT_ELIDED_LABEL_H_
