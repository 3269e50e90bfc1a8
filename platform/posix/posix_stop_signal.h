#ifndef PLATFORM_POSIX_POSIX_STOP_SIGNAL_H_
#define PLATFORM_POSIX_POSIX_STOP_SIGNAL_H_

#include <signal.h>

#include <array>

#include "platform/stop_signal.h"

namespace platform::posix {

// Catches SIGINT, SIGTERM and SIGHUP while it lives and puts the previous
// handlers back afterwards. One at a time per process. A system call that
// a request interrupts fails with EINTR rather than going on waiting.
class PosixStopSignal : public StopSignal {
 public:
  PosixStopSignal();
  ~PosixStopSignal() override;
  PosixStopSignal(const PosixStopSignal&) = delete;
  PosixStopSignal& operator=(const PosixStopSignal&) = delete;

  bool Raised() override;

 private:
  static constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};
  std::array<struct sigaction, kSignals.size()> previous_{};
};

}  // namespace platform::posix

#endif  // PLATFORM_POSIX_POSIX_STOP_SIGNAL_H_
