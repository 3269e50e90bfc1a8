#include "setup/setup_main.h"

#include <exception>

#include "setup/frm_install.h"
#include "setup/frm_main.h"
#include "setup/install_funcs.h"

namespace setup {

int SetupMain(platform::Platform& platform, frontend::FrontEnd& front_end) {
  SetupRun run(platform, front_end);
  // Probed once, before anything is shown, as the program's start-up does.
  run.macros = LoadFolderMacros(platform);
  try {
    front_end.SetApplicationTitle("Setup");
    if (run.InitSetup() && ShowLicense(platform.files, front_end, run.WorkFile("License.txt"))) {
      TfrmOptions frmOptions(run);
      front_end.RunMessageLoop(frmOptions.window());
    }
    run.CleanupSetup();
    return 0;
  } catch (const std::exception& error) {
    ShowException(front_end, error.what());
    return 1;
  }
}

}  // namespace setup
