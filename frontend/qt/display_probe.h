#ifndef FRONTEND_QT_DISPLAY_PROBE_H_
#define FRONTEND_QT_DISPLAY_PROBE_H_

#include <string>

namespace frontend::qt {

// Which of Qt's platforms can show windows in this session. Qt ends the
// process when none of the platforms it tries opens, so the question is
// asked before the application object exists: a platform counts when Qt
// has a plug-in for it that loads, and, for X11 and Wayland, when the
// display server named by DISPLAY or WAYLAND_DISPLAY accepts a connection.
struct DisplayChoice {
  // The platforms to hand Qt (QT_QPA_PLATFORM), in the order to try them;
  // empty when none can be used.
  std::string platforms;
  // Why none can be used, in a few words; empty when one can.
  std::string why_not;
};

// Considers the platforms QT_QPA_PLATFORM lists ("name" or "name:options",
// ';' between), or, when it is unset, Wayland and X11 where their
// variables name a display.
DisplayChoice ChooseDisplay();

}  // namespace frontend::qt

#endif  // FRONTEND_QT_DISPLAY_PROBE_H_
