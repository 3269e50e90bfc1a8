#ifndef FRONTEND_QT_MODULE_SESSION_FRONT_END_H_
#define FRONTEND_QT_MODULE_SESSION_FRONT_END_H_

#include <memory>
#include <ostream>

#include "frontend/frontend.h"
#include "platform/resources.h"

namespace frontend::qt_module {

// The resource that carries the Qt front end module in a setup file.
inline constexpr char kModuleResourceName[] = "QT";
inline constexpr char kModuleResourceType[] = "FRONTEND";

// The front end for this session. Where QT_QPA_PLATFORM, DISPLAY or
// WAYLAND_DISPLAY names a display, the Qt front end module carried in
// `resources` is loaded and opened; when it is missing or cannot be loaded
// (no Qt 6 on the system) or cannot open the display, one line on `notes`
// says why and the terminal front end is used. Without a display the
// terminal is used silently. Never fails for want of a GUI library.
// `argc` and `argv` are the program's command line, for Qt's options.
std::unique_ptr<FrontEnd> SessionFrontEnd(platform::Resources& resources, int argc, char** argv,
                                          std::ostream& notes);

}  // namespace frontend::qt_module

#endif  // FRONTEND_QT_MODULE_SESSION_FRONT_END_H_
