#include "platform/posix/posix_stop_signal.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace platform::posix {
namespace {

void (*CurrentHandler(int signal))(int) {
  struct sigaction current {};
  sigaction(signal, nullptr, &current);
  return current.sa_handler;
}

TEST(PosixStopSignal, BothSignalsAreRequestsWhileItLivesAndDefaultsComeBack) {
  for (int signal : {SIGINT, SIGTERM}) {
    {
      PosixStopSignal stop;
      EXPECT_FALSE(stop.Raised());
      raise(signal);  // would end the test process without the handler
      EXPECT_TRUE(stop.Raised());
    }
    EXPECT_EQ(CurrentHandler(signal), SIG_DFL);
    PosixStopSignal fresh;
    EXPECT_FALSE(fresh.Raised()) << "a request belongs to the run that saw it";
  }
}

}  // namespace
}  // namespace platform::posix
