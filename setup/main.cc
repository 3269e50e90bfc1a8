// The process entry: reads the options, builds the real platform and the
// front end that fits the session (none for an unattended run), and hands
// them to the main routine. Every argument is ours: the command line was
// read before Qt, which is handed what it would have seen anyway.
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>

#include "frontend/qt_module/session_front_end.h"
#include "frontend/unattended/unattended_front_end.h"
#include "platform/codepage.h"
#include "platform/deferred_sink.h"
#include "platform/exception.h"
#include "platform/line_sink.h"
#include "platform/posix/appended_resources.h"
#include "platform/posix/posix_platform.h"
#include "platform/posix/posix_stop_signal.h"
#include "platform/posix/prefix.h"
#include "platform/posix/standard_streams.h"
#include "platform/posix/wine_server.h"
#include "setup/command_line.h"
#include "setup/admin_main.h"
#include "setup/payload_resources.h"

namespace {

// Wine's server ends a few seconds after its last program.
constexpr unsigned kAfterWineTimeoutSeconds = 120;

}  // namespace

int main(int argc, char** argv) {
  // Before anything opens a file.
  platform::posix::PrepareStandardStreams();
  const setup::ParsedCommandLine parsed = setup::ParseCommandLine(
      std::vector<std::string>(argv + 1, argv + argc), setup::OptionStyle::kGnu);
  setup::Answer answer;
  const auto carried_title = [] {
    platform::posix::AppendedResources own("/proc/self/exe");
    return platform::AnsiToUtf8(setup::CarriedProductTitle(own));
  };
  if (setup::AnswerWithoutRunning(parsed, setup::OptionStyle::kGnu, carried_title, &answer)) {
    std::fputs(answer.text.c_str(), answer.is_error ? stderr : stdout);
    return answer.exit_code;
  }
  // The lines of the report are the program's text: what the host spells
  // (the options typed, the prefix folder) is turned into it once, here.
  setup::Settings settings = parsed.settings;
  settings.options = platform::Utf8ToAnsi(settings.options);
  platform::StreamSink out(stdout), errors(stderr);
  // Listing and verifying ask nothing (and never prepare the prefix: see
  // RunSettings).
  const bool read_only =
      settings.action == setup::Action::kList || settings.action == setup::Action::kVerify;
  try {
    // Wine's uninstaller waits for this program, and its server for it: the
    // run goes on in the background once both have ended.
    if (settings.after_wine &&
        !platform::posix::ContinueAfterWineServer(
            platform::posix::Prefix::FromEnvironment().folder(), kAfterWineTimeoutSeconds)) {
      return 0;
    }
    const platform::posix::Prefix prefix = platform::posix::Prefix::FromEnvironment();
    platform::DeferredSink log;
    // Listing and verifying read the script, the licence and the archives'
    // directories; the installation, which writes the payload out, checks
    // the whole of it first.
    platform::posix::PosixPlatform posix(read_only ? platform::posix::BlockCheck::kLayout
                                                   : platform::posix::BlockCheck::kWhole);
    std::unique_ptr<frontend::FrontEnd> front_end;
    std::unique_ptr<platform::StopSignal> stop;
    if (settings.unattended || read_only) {
      front_end = std::make_unique<frontend::unattended::UnattendedFrontEnd>();
    } else {
      front_end = frontend::qt_module::SessionFrontEnd(posix.platform().resources, argc, argv,
                                                       std::cerr);
    }
    // A run that asks nothing, and an uninstall asked or not, stops at a
    // signal in its own orderly way.
    if (settings.unattended || read_only || settings.action == setup::Action::kUninstall) {
      stop = std::make_unique<platform::posix::PosixStopSignal>();
    }
    setup::RunServices services;
    services.progress = &out;
    services.errors = &errors;
    if (!settings.log_file.empty()) {
      services.log = &log;
      services.open_log = [&] {
        // Writing to one of the prefix's files (its registry, say) would
        // damage what the run is about to use.
        if (prefix.Holds(settings.log_file)) {
          throw platform::Exception("Cannot create log file \"" + settings.log_file +
                                    "\". It lies in the prefix " + prefix.folder() +
                                    "; give a file outside it.");
        }
        log.Attach(platform::CreateLogFile(settings.log_file));
      };
    }
    services.stop = stop.get();
    services.where = "prefix " + platform::Utf8ToAnsi(prefix.folder());
    services.host_path = [&posix](const std::string& path) {
      return platform::Utf8ToAnsi(posix.HostPath(path));
    };
    return setup::RunSettings(posix.platform(), *front_end, settings, services);
  } catch (const std::exception& e) {
    // SetupMain reports its own errors, a prefix or log that cannot be used
    // included; only a platform or front end that cannot be made (no home
    // folder to find the prefix in) gets here, before anything is written to
    // the prefix, so there is nothing to clean up.
    errors.WriteLine("setup: " + platform::Utf8ToAnsi(e.what()));
    return 1;
  }
}
