#ifndef PLATFORM_POSIX_POSIX_STOP_SIGNAL_H_
#define PLATFORM_POSIX_POSIX_STOP_SIGNAL_H_

#include <signal.h>

#include "platform/stop_signal.h"

namespace platform::posix {

// Catches SIGINT and SIGTERM while it lives and puts the previous handlers
// back afterwards. One at a time per process.
class PosixStopSignal : public StopSignal {
 public:
  PosixStopSignal();
  ~PosixStopSignal() override;
  PosixStopSignal(const PosixStopSignal&) = delete;
  PosixStopSignal& operator=(const PosixStopSignal&) = delete;

  bool Raised() override;

 private:
  struct sigaction previous_int_{};
  struct sigaction previous_term_{};
};

}  // namespace platform::posix

#endif  // PLATFORM_POSIX_POSIX_STOP_SIGNAL_H_
