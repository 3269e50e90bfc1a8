#ifndef SETUP_ADMIN_MAIN_H_
#define SETUP_ADMIN_MAIN_H_

#include "frontend/frontend.h"
#include "platform/platform.h"
#include "setup/settings.h"
#include "setup/setup_main.h"

namespace setup {

// The run `settings` asks for: the installation (SetupMain), or one of the
// administrator's actions computed from the payload:
// - kList prints what an installation would do here and writes nothing;
// - kVerify prints each difference between the machine and what the
//   installation makes, exit 6 when there is one;
// - kUninstall asks once (unless unattended), removes what the installation
//   makes, and exits 7 when it kept changed files. A second one finds
//   nothing to do and says so.
// A payload that cannot be read ends any of them with exit 1; a stop
// request (services.stop) with exit 4, told as such. Listing and
// verifying look at the machine as it is and never prepare it (a missing
// prefix is not made); uninstalling refuses (exit 1) where the machine is
// not made (Startup::CheckMade) and otherwise prepares it as an
// installation does.
int RunSettings(platform::Platform& platform, frontend::FrontEnd& front_end,
                const Settings& settings, const RunServices& services);

}  // namespace setup

#endif  // SETUP_ADMIN_MAIN_H_
