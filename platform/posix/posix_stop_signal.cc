#include "platform/posix/posix_stop_signal.h"

#include <csignal>
#include <cstddef>

namespace platform::posix {

namespace {

volatile std::sig_atomic_t g_raised = 0;

void OnSignal(int) { g_raised = 1; }

}  // namespace

PosixStopSignal::PosixStopSignal() {
  g_raised = 0;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // No restart: a system call that would wait for ever (the open of a pipe
  // nobody writes to, a lock another process holds) fails with EINTR, and
  // the failure's handler finds the request raised.
  action.sa_flags = 0;
  for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &action, &previous_[i]);
}

PosixStopSignal::~PosixStopSignal() {
  for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
}

bool PosixStopSignal::Raised() { return g_raised != 0; }

}  // namespace platform::posix
