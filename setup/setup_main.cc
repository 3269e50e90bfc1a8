#include "setup/setup_main.h"

#include <exception>

#include "setup/command_line.h"
#include "setup/exit_codes.h"
#include "setup/frm_install.h"
#include "setup/frm_main.h"
#include "setup/installation_plan.h"
#include "setup/integration.h"
#include "setup/path_routines.h"
#include "setup/prepare_run.h"
#include "setup/recording_platform.h"
#include "setup/reporting_platform.h"
#include "setup/setup_run.h"
#include "setup/strings.h"

namespace setup {

int SetupMain(platform::Platform& platform, frontend::FrontEnd& front_end) {
  return SetupMain(platform, front_end, Settings{}, RunServices{});
}

std::string HostFolder(const RunServices& services, const std::string& windows_path) {
  return services.host_path ? services.host_path(windows_path) : std::string();
}

bool OpenLog(const RunServices& services, std::string* refusal) {
  if (!services.open_log) return true;
  try {
    services.open_log();
  } catch (const std::exception& error) {
    *refusal = error.what();
    return false;
  }
  return true;
}

RunReport ReportFor(const Settings& settings, const RunServices& services) {
  return RunReport(settings.unattended && !settings.quiet ? services.progress : nullptr,
                   services.log, settings.WithoutOptions() ? nullptr : services.errors);
}

int SetupMain(platform::Platform& target, frontend::FrontEnd& front_end,
              const Settings& settings, const RunServices& services) {
  RunReport report = ReportFor(settings, services);
  // Recorded below the report: the record's own files are not the run's news.
  RecordingPlatform recording(target);
  ReportingPlatform reporting(recording.platform(), report, !settings.unattended);
  platform::Platform& platform = reporting.platform();
  SetupRun run(platform, front_end);
  run.unattended = settings.unattended;
  run.report = report;
  run.record = &recording.record();
  run.stop = settings.unattended ? services.stop : nullptr;
  report.Start(kSetupVersion, services.where, settings.options);
  auto end = [&](int code) { return report.End(code); };
  // A stop request that made a step fail (a wait it interrupted) ends the
  // run as a stop, not as that step's failure.
  auto stop_requested = [&] { return run.stop && run.stop->Raised(); };
  auto stopping = [&](bool work_folder) {
    report.Failure(work_folder ? "stopped on request; the work folder is removed"
                               : "stopped on request");
    if (work_folder) run.CleanupSetup();
    return kExitCancelled;
  };
  auto stopped = [&](bool work_folder) { return end(stopping(work_folder)); };
  // A failure's reason: to the report (standard error and the log of a run
  // with options), and to the person at the screen.
  auto tell = [&](const std::string& reason) {
    report.Failure(reason);
    if (!settings.unattended) ShowException(front_end, reason);
  };
  // A second run would share the work folder with the first and empty it
  // under its feet: it stops, before it has changed anything. 0 when the
  // run may go on.
  auto claim = [&]() -> int {
    try {
      if (platform.process.ClaimSetupRun()) return kExitDone;
      tell(LoadText(TextId::kSetupRunning));
      return kExitSetupRunning;
    } catch (const std::exception& error) {
      if (stop_requested()) return stopping(false);
      tell(error.what());
      return kExitCouldNotStart;
    }
  };
  front_end.SetApplicationTitle("Setup");
  std::string refusal;
  // Nothing is made or written (a prefix neither) until the run has
  // started: an unattended run once its checks pass, a run that asks once
  // the licence is accepted. Until then what the run writes is held by the
  // platform and seen only by the run.
  auto prepare = [&]() -> int {
    if (!PrepareRun(platform, &refusal)) {
      if (stop_requested()) return stopping(false);
      tell(refusal);
      return kExitCouldNotStart;
    }
    // The claim of a prefix that did not exist before.
    return claim();
  };
  if (!CheckRun(platform, &refusal)) {
    if (stop_requested()) return stopped(false);
    tell(refusal);
    return end(kExitCouldNotStart);
  }
  // Told on standard error, as before any window: the log was asked for on
  // the command line.
  if (!OpenLog(services, &refusal)) {
    report.Failure(refusal);
    return end(kExitCouldNotStart);
  }
  if (const int refused = claim()) return end(refused);
  // Before anything is written: a script whose paths reach the host's own
  // files through the prefix's drives runs only when the administrator
  // says so, and the log tells where it wrote.
  try {
    if (!DestinationsAllowed(PlanDestinations(platform), settings.allow_outside, report,
                             &refusal)) {
      tell(refusal);
      return end(kExitCouldNotStart);
    }
  } catch (const std::exception& error) {
    if (stop_requested()) return stopped(false);
    tell(error.what());
    return end(kExitCouldNotStart);
  }
  if (settings.unattended) {
    if (const int refused = prepare()) return end(refused);
  }
  run.macros = LoadFolderMacros(platform);
  bool started = false;
  try {
    started = run.InitSetup();
  } catch (const std::exception& error) {
    // Only the user's own No ends the start in silence: a failure is told
    // with its reason, and nothing of the run is kept.
    if (stop_requested()) return stopped(true);
    tell(error.what());
    run.CleanupSetup();
    return end(kExitCouldNotStart);
  }
  try {
    if (!started && settings.unattended) {
      // Nobody answered No: the setup could not be prepared.
      report.Failure("the installation could not be prepared in the work folder " +
                     GetWorkFolder(platform.files));
      run.CleanupSetup();
      return end(kExitCouldNotStart);
    }
    if (settings.unattended) {
      // Whoever reads the output afterwards learns first where it all went.
      const std::string root = run.InstallRoot();
      const std::string host = HostFolder(services, root);
      report.Phase("Installing " + run.ProductTitle() + " on the " + services.where);
      report.Phase("Install root: " + root + (host.empty() ? "" : ", on the host " + host));
    }
    if (started && ShowLicense(platform.files, front_end, run.WorkFile("License.txt"),
                               ReadIntegration(*run.SetupIni).license_caption)) {
      if (!settings.unattended) {
        if (const int refused = prepare()) {
          run.CleanupSetup();
          return end(refused);
        }
      }
      TfrmOptions frmOptions(run, !settings.WithoutOptions());
      front_end.RunMessageLoop(frmOptions.window());
      if (frmOptions.LastPhasesFailed()) {
        run.CleanupSetup();
        return end(kExitModuleFailed);
      }
    }
    run.CleanupSetup();
    return end(kExitDone);
  } catch (const RunStopped&) {
    return stopped(true);
  } catch (const std::exception& error) {
    if (stop_requested()) return stopped(true);
    // The user has seen why; nothing of the run is kept for them either.
    tell(error.what());
    run.CleanupSetup();
    return end(settings.unattended ? kExitModuleFailed : kExitCouldNotStart);
  }
}

}  // namespace setup
