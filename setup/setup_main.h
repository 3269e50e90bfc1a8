#ifndef SETUP_SETUP_MAIN_H_
#define SETUP_SETUP_MAIN_H_

#include "frontend/frontend.h"
#include "platform/platform.h"

namespace setup {

// One whole run of the setup program over the given services: probes the
// folder macros, asks, shows the licence, runs the installation window, and
// cleans up. Returns the process exit code: 0 at every ordinary end, 1 when
// an error escaped after the default handler has shown it (the work folder
// then stays). A module error answered No ends the process from inside,
// through platform::Process::Exit(0).
int SetupMain(platform::Platform& platform, frontend::FrontEnd& front_end);

}  // namespace setup

#endif  // SETUP_SETUP_MAIN_H_
