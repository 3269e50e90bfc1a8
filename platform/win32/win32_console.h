#ifndef PLATFORM_WIN32_WIN32_CONSOLE_H_
#define PLATFORM_WIN32_WIN32_CONSOLE_H_

#include "platform/stop_signal.h"

namespace platform::win32 {

// A window program has no console of its own. When it was started with its
// output redirected, or from a console, this points stdout and stderr there
// and returns true; started from the desktop it returns false and the
// program shows its texts in message boxes instead.
bool ConnectStandardStreams();

// Ctrl+C, Ctrl+Break and a closed console as stop requests, while it lives.
class Win32StopSignal : public StopSignal {
 public:
  Win32StopSignal();
  ~Win32StopSignal() override;
  Win32StopSignal(const Win32StopSignal&) = delete;
  Win32StopSignal& operator=(const Win32StopSignal&) = delete;

  bool Raised() override;
};

}  // namespace platform::win32

#endif  // PLATFORM_WIN32_WIN32_CONSOLE_H_
