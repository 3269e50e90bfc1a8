#ifndef FRONTEND_QT_FORM_SCALE_H_
#define FRONTEND_QT_FORM_SCALE_H_

#include <QPoint>
#include <QRect>
#include <QSize>

#include "frontend/form_layout.h"

class QFont;
class QWidget;

namespace frontend::qt {

// The forms' designed places and sizes (frontend/form_layout.h) in pixels
// of the font in use.
class FormScale {
 public:
  explicit FormScale(int text_height);
  // The text height of `font` on the screen.
  explicit FormScale(const QFont& font);

  int operator()(int designed) const;
  QPoint operator()(QPoint designed) const;
  QSize operator()(QSize designed) const;
  QRect operator()(const QRect& designed) const;
  QPoint operator()(layout::Point designed) const;
  QSize operator()(layout::Size designed) const;
  QRect operator()(const layout::Rect& designed) const;

 private:
  int text_height_;
};

// Places a top-level form at its designed screen position, moved up and
// left as far as needed to keep it inside the screen's free area, and no
// larger than that area.
void PlaceOnScreen(QWidget* form, QPoint designed);

}  // namespace frontend::qt

#endif  // FRONTEND_QT_FORM_SCALE_H_
