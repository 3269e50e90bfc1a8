#ifndef FRONTEND_FORM_LAYOUT_H_
#define FRONTEND_FORM_LAYOUT_H_

// Where the two forms and their controls sit. Each windowed front end lays
// its forms out from these, so the forms look the same whichever draws
// them.
//
// The places and sizes are pixels for a text height of 13: an 8-point font
// on a 96-dpi screen. A larger font in use makes every place and size grow
// by the same factor, as dialog units do, so the controls keep room for
// their texts and the form its proportions; a smaller font keeps the
// designed pixels.
namespace frontend::layout {

inline constexpr int kDesignedTextHeight = 13;

// A designed length in pixels of a font whose text height is
// `text_height` (at least the designed one): rounded to the nearest pixel,
// halves away from zero, for negative places too.
constexpr int Scaled(int designed, int text_height) {
  const int length = designed < 0 ? -designed : designed;
  const int scaled = (length * text_height * 2 + kDesignedTextHeight) / (2 * kDesignedTextHeight);
  return designed < 0 ? -scaled : scaled;
}

struct Point {
  int left;
  int top;
};

struct Size {
  int width;
  int height;
};

struct Rect {
  int left;
  int top;
  int width;
  int height;
};

// The installation form: a module panel (module name, module bar, overall
// bar), a final panel of three phase labels in its place at the end, and
// Cancel. Its size is fixed.
namespace install {
inline constexpr Point kScreenPlace{84, 79};
inline constexpr Size kClient{376, 142};
inline constexpr Rect kModulePanel{0, 0, 369, 97};
inline constexpr Point kModuleName{8, 8};
inline constexpr Point kOverallLabel{8, 56};
inline constexpr Rect kModuleBar{8, 24, 361, 16};
inline constexpr Rect kOverallBar{8, 72, 361, 16};
inline constexpr Rect kFinalPanel{-1, 0, 378, 97};
// The final panel's labels, one under the other, in FinalLabel's order.
constexpr Point FinalLabel(int index) { return {64, 16 + 24 * index}; }
inline constexpr Rect kCancel{296, 112, 75, 25};
}  // namespace install

// The licence form: the text box, and Decline and Accept under it. The
// form may be made larger, never smaller than its design: the text box
// takes the growth and the buttons keep to the bottom right corner.
namespace license {
inline constexpr Point kScreenPlace{248, 161};
// Drawn as an outer size of 448 x 410 with a sizable frame of 4-pixel
// borders and a 19-pixel caption. The controls sit in the client area that
// leaves, so that is the size kept, whatever frame is drawn.
inline constexpr Size kClient{448 - 2 * 4, 410 - 2 * 4 - 19};
inline constexpr Rect kMemo{8, 8, 425, 337};
inline constexpr Rect kAccept{360, 352, 75, 25};
inline constexpr Rect kDecline{280, 352, 75, 25};
}  // namespace license

}  // namespace frontend::layout

#endif  // FRONTEND_FORM_LAYOUT_H_
