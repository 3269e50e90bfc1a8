#ifndef FRONTEND_QT_FORM_SCALE_H_
#define FRONTEND_QT_FORM_SCALE_H_

#include <QPoint>
#include <QRect>
#include <QSize>

class QFont;
class QWidget;

namespace frontend::qt {

// The forms were laid out in pixels for a text height of 13: an 8-point
// font on a 96-dpi screen. A larger font in use makes every place and size
// grow by the same factor, as dialog units do, so the controls keep room
// for their texts and the form its proportions. A smaller font keeps the
// designed pixels.
class FormScale {
 public:
  static constexpr int kDesignedTextHeight = 13;

  explicit FormScale(int text_height);
  // The text height of `font` on the screen.
  explicit FormScale(const QFont& font);

  int operator()(int designed) const;
  QPoint operator()(QPoint designed) const;
  QSize operator()(QSize designed) const;
  QRect operator()(const QRect& designed) const;

 private:
  int text_height_;
};

// Places a top-level form at its designed screen position, moved up and
// left as far as needed to keep it inside the screen's free area, and no
// larger than that area.
void PlaceOnScreen(QWidget* form, QPoint designed);

}  // namespace frontend::qt

#endif  // FRONTEND_QT_FORM_SCALE_H_
