/*
 * Scales the forms' designed geometry to the font in use and fits a form onto a screen. The point,
 * size and rectangle overloads all end in the int one, so each length is rounded alike.
 * PlaceOnScreen uses no scale and reads the form's current size, so the form must be sized first.
 */
#include "frontend/qt/form_scale.h"

#include <algorithm>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace frontend::qt {

// At text height 16 a length of 75 becomes 92; at 10 the height is raised to 13 and 75 stays.
FormScale::FormScale(int text_height)
    : text_height_(std::max(text_height, layout::kDesignedTextHeight)) {}

FormScale::FormScale(const QFont& font) : FormScale(QFontMetrics(font).height()) {}

int FormScale::operator()(int designed) const { return layout::Scaled(designed, text_height_); }

QPoint FormScale::operator()(QPoint designed) const {
  return {(*this)(designed.x()), (*this)(designed.y())};
}

QSize FormScale::operator()(QSize designed) const {
  return {(*this)(designed.width()), (*this)(designed.height())};
}

QRect FormScale::operator()(const QRect& designed) const {
  return {(*this)(designed.topLeft()), (*this)(designed.size())};
}

QPoint FormScale::operator()(layout::Point designed) const {
  return (*this)(QPoint(designed.left, designed.top));
}

QSize FormScale::operator()(layout::Size designed) const {
  return (*this)(QSize(designed.width, designed.height));
}

QRect FormScale::operator()(const layout::Rect& designed) const {
  return (*this)(QRect(designed.left, designed.top, designed.width, designed.height));
}

void PlaceOnScreen(QWidget* form, QPoint designed) {
  const QScreen* screen = QGuiApplication::screenAt(designed);
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    form->move(designed);
    return;
  }
  const QRect free_area = screen->availableGeometry();
  // The frame is the window manager's; before the form is shown its size
  // is not known, so a caption and borders of the style's size stand in.
  const int caption = form->style()->pixelMetric(QStyle::PM_TitleBarHeight);
  const int border = form->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
  const QSize frame(2 * border, caption + 2 * border);
  const QSize room = free_area.size() - frame;
  // The minimum is lowered first, as resize() would otherwise stop at it on a small screen.
  form->setMinimumSize(form->minimumSize().boundedTo(room));
  form->resize(form->size().boundedTo(room));
  const QSize outer = form->size() + frame;
  const QPoint last_place =
      free_area.bottomRight() + QPoint(1, 1) - QPoint(outer.width(), outer.height());
  // The lower bound is applied last, so a form with no room to spare keeps its top left corner in
  // the free area.
  form->move(std::max(free_area.left(), std::min(designed.x(), last_place.x())),
             std::max(free_area.top(), std::min(designed.y(), last_place.y())));
}

}  // namespace frontend::qt
