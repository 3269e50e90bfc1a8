#ifndef SETUP_SETUP_MAIN_H_
#define SETUP_SETUP_MAIN_H_

#include <functional>
#include <string>

#include "frontend/frontend.h"
#include "platform/line_sink.h"
#include "platform/platform.h"
#include "platform/stop_signal.h"
#include "setup/run_report.h"
#include "setup/settings.h"

namespace setup {

// One whole run of the setup program over the given services: readies the
// machine (PrepareRun), probes the folder macros, asks, shows the licence,
// runs the installation window, and cleans up. Returns the process exit code
// (exit_codes.h): kExitDone at every ordinary end (the user's No and Decline
// included); kExitSetupRunning, after a message and with nothing changed,
// when another setup holds the claim; kExitCouldNotStart when the machine
// could not be readied (nothing changed), the run could not start, or an
// error escaped, each after the reason was shown (the work folder removed).
// A module error answered No ends the process from inside, through
// platform::Process::Exit(0).
int SetupMain(platform::Platform& platform, frontend::FrontEnd& front_end);

// What the process entry wires for a run with options. Any may be null.
struct RunServices {
  platform::LineSink* progress = nullptr;  // progress lines; null with --quiet
  platform::LineSink* errors = nullptr;    // reasons of failures
  platform::LineSink* log = nullptr;       // --log
  // Makes the log's file, once the run's checks of the machine have passed,
  // so that a refused run leaves none; raises platform::Exception with the
  // reason when it cannot be used. Unset: `log` is ready as it is.
  std::function<void()> open_log;
  platform::StopSignal* stop = nullptr;    // honoured by runs that ask nothing and uninstalls
  std::string where;                       // the machine installed to, for the log
  // The host folder that a Windows path lands in (on Linux, inside the
  // prefix); unset where Windows paths are the host's own.
  std::function<std::string(const std::string&)> host_path;
};

// The host folder of `windows_path` through services.host_path; empty when
// it is unset.
std::string HostFolder(const RunServices& services, const std::string& windows_path);

// Makes the log through services.open_log, where set. False, with the
// reason in `*refusal`, when it cannot be used.
bool OpenLog(const RunServices& services, std::string* refusal);

// What a run tells besides its front end's screens: progress lines only
// where no screen shows the progress (an unattended run, unless quiet), and
// the reasons of failures on standard error only in a run with options. A
// run without options shows its front end's screens and nothing else.
RunReport ReportFor(const Settings& settings, const RunServices& services);

// The installation as `settings` asks (Action::kInstall): the run above,
// with a log and progress lines when given; an unattended run (whose front
// end answers every question) skips the pacing pauses, ends with exit 3 at a
// module error and a failure of a later phase, and with exit 4 at a stop
// request, each time after cleaning up.
int SetupMain(platform::Platform& platform, frontend::FrontEnd& front_end,
              const Settings& settings, const RunServices& services);

}  // namespace setup

#endif  // SETUP_SETUP_MAIN_H_
