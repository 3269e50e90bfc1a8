#include "setup/setup_main.h"

#include <exception>

#include "setup/command_line.h"
#include "setup/exit_codes.h"
#include "setup/frm_install.h"
#include "setup/frm_main.h"
#include "setup/install_funcs.h"
#include "setup/prepare_run.h"
#include "setup/reporting_platform.h"

namespace setup {

int SetupMain(platform::Platform& platform, frontend::FrontEnd& front_end) {
  return SetupMain(platform, front_end, Settings{}, RunServices{});
}

int SetupMain(platform::Platform& target, frontend::FrontEnd& front_end,
              const Settings& settings, const RunServices& services) {
  RunReport report(settings.quiet ? nullptr : services.progress, services.log, services.errors);
  ReportingPlatform reporting(target, report, !settings.unattended);
  platform::Platform& platform = reporting.platform();
  SetupRun run(platform, front_end);
  run.unattended = settings.unattended;
  run.report = report;
  run.stop = settings.unattended ? services.stop : nullptr;
  report.Start(kSetupVersion, services.where, settings.options);
  auto end = [&](int code) {
    report.End(code);
    return code;
  };
  front_end.SetApplicationTitle("Setup");
  std::string refusal;
  if (!PrepareRun(platform, &refusal)) {
    if (settings.unattended) {
      report.Failure(refusal);
    } else {
      ShowException(front_end, refusal);
    }
    return end(kExitCouldNotStart);
  }
  run.macros = LoadFolderMacros(platform);
  try {
    const bool started = run.InitSetup();
    if (!started && settings.unattended) {
      // Nobody answered No: the setup could not be prepared.
      report.Failure("the installation could not be prepared in the work folder " +
                     GetWorkFolder(platform.files));
      run.CleanupSetup();
      return end(kExitCouldNotStart);
    }
    if (started && ShowLicense(platform.files, front_end, run.WorkFile("License.txt"))) {
      TfrmOptions frmOptions(run);
      front_end.RunMessageLoop(frmOptions.window());
    }
    run.CleanupSetup();
    return end(kExitDone);
  } catch (const RunStopped&) {
    report.Failure("stopped on request; the work folder is removed");
    run.CleanupSetup();
    return end(kExitCancelled);
  } catch (const std::exception& error) {
    if (!settings.unattended) {
      ShowException(front_end, error.what());
      return end(kExitCouldNotStart);
    }
    report.Failure(error.what());
    run.CleanupSetup();
    return end(kExitModuleFailed);
  }
}

}  // namespace setup
