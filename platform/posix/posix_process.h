#ifndef PLATFORM_POSIX_POSIX_PROCESS_H_
#define PLATFORM_POSIX_POSIX_PROCESS_H_

#include "platform/process.h"

namespace platform {
namespace posix {

// Real time and a real exit.
class PosixProcess : public Process {
 public:
  // Sleeps the whole time, resuming after signals.
  void Sleep(unsigned milliseconds) override;
  // Flushes the C and C++ standard streams and ends the process with `code`
  // without running destructors or exit handlers, as ExitProcess does.
  [[noreturn]] void Exit(int code) override;
};

}  // namespace posix
}  // namespace platform

#endif  // PLATFORM_POSIX_POSIX_PROCESS_H_
