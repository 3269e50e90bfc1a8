// The Windows process entry: reads the options, builds the real Windows
// services and the Win32 front end (none for an unattended run), and hands
// them to the main routine.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "frontend/unattended/unattended_front_end.h"
#include "frontend/win32/win32_front_end.h"
#include "platform/line_sink.h"
#include "platform/win32/win32_console.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_process.h"
#include "platform/win32/win32_resources.h"
#include "setup/command_line.h"
#include "setup/admin_main.h"
#include "setup/payload_resources.h"

namespace {

// A text for the person who started the program: on the console or the
// redirected output it came from, otherwise in a message box.
void Show(const std::string& text, bool is_error, bool console) {
  if (console) {
    std::fputs(text.c_str(), is_error ? stderr : stdout);
    std::fflush(is_error ? stderr : stdout);
    return;
  }
  frontend::win32::Win32FrontEnd box;
  box.MessageBox(frontend::Owner::kApplication, text, "Setup",
                 is_error ? frontend::kMbIconHand : frontend::kMbIconInformation);
}

}  // namespace

int main(int argc, char** argv) {
  // The temporary copy of a program that removes its own file once it ends
  // (an uninstall started from the copy kept with the installation).
  if (argc > 1 && std::string(argv[1]) == platform::win32::kRemoveWhenEnded) {
    return platform::win32::RemoveForEndedProcess(std::vector<std::string>(argv + 2, argv + argc));
  }
  const bool console = platform::win32::ConnectStandardStreams();
  const setup::ParsedCommandLine parsed = setup::ParseCommandLine(
      std::vector<std::string>(argv + 1, argv + argc), setup::OptionStyle::kWindows);
  setup::Answer answer;
  const auto carried_title = [] {
    platform::win32::Win32Resources own;
    return setup::CarriedProductTitle(own);
  };
  if (setup::AnswerWithoutRunning(parsed, setup::OptionStyle::kWindows, carried_title, &answer)) {
    Show(answer.text, answer.is_error, console);
    return answer.exit_code;
  }
  const setup::Settings& settings = parsed.settings;
  platform::StreamSink out(stdout), errors(stderr);
  std::unique_ptr<platform::LineSink> log;
  try {
    if (!settings.log_file.empty()) log = platform::CreateLogFile(settings.log_file);
  } catch (const std::exception& e) {
    Show(std::string("setup: ") + e.what() + "\n", true, console);
    return 1;
  }
  // OLE and COM are set up here, on the UI thread, before anything runs.
  platform::win32::Win32Platform win32;
  std::unique_ptr<frontend::FrontEnd> front_end;
  std::unique_ptr<platform::StopSignal> stop;
  // Listing and verifying ask nothing.
  if (settings.unattended || settings.action == setup::Action::kList ||
      settings.action == setup::Action::kVerify) {
    front_end = std::make_unique<frontend::unattended::UnattendedFrontEnd>();
  } else {
    front_end = std::make_unique<frontend::win32::Win32FrontEnd>();
  }
  if (settings.unattended) stop = std::make_unique<platform::win32::Win32StopSignal>();
  setup::RunServices services;
  services.progress = console ? &out : nullptr;
  services.errors = console ? &errors : nullptr;
  services.log = log.get();
  services.stop = stop.get();
  services.where = "Windows folder " + win32.platform().files.WindowsFolder();
  return setup::RunSettings(win32.platform(), *front_end, settings, services);
}
