// The process entry: builds the real platform and the front end that fits the
// session, and hands both to the main routine. The program reads no command
// line; Qt may look at it for its own options.
#include <cstdio>
#include <exception>
#include <memory>

#include "frontend/terminal/terminal_front_end.h"
#include "platform/posix/posix_platform.h"
#include "setup/setup_main.h"
#ifdef SETUP_WITH_QT
#include "frontend/qt/qt_front_end.h"
#endif

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  try {
    platform::posix::PosixPlatform posix;
    std::unique_ptr<frontend::FrontEnd> front_end;
#ifdef SETUP_WITH_QT
    if (frontend::qt::QtFrontEnd::DisplayAvailable())
      front_end = std::make_unique<frontend::qt::QtFrontEnd>(argc, argv);
#endif
    if (!front_end) front_end = frontend::terminal::TerminalFrontEnd::ForStandardStreams();
    return setup::SetupMain(posix.platform(), *front_end);
  } catch (const std::exception& e) {
    // SetupMain reports its own errors; only a platform or front end that
    // cannot be set up (a prefix that cannot be laid out) gets here, before
    // anything of the run has started, so there is nothing to clean up.
    std::fprintf(stderr, "setup: %s\n", e.what());
    return 1;
  }
}
