#include "platform/posix/posix_stop_signal.h"

#include <csignal>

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
  // Restarting keeps a system call that the signal interrupts going; the
  // program notices the request at its next look.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &previous_int_);
  sigaction(SIGTERM, &action, &previous_term_);
}

PosixStopSignal::~PosixStopSignal() {
  sigaction(SIGINT, &previous_int_, nullptr);
  sigaction(SIGTERM, &previous_term_, nullptr);
}

bool PosixStopSignal::Raised() { return g_raised != 0; }

}  // namespace platform::posix
