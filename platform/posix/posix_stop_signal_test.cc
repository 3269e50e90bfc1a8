#include "platform/posix/posix_stop_signal.h"

#include <gtest/gtest.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/testing/temp_folder.h"

namespace platform::posix {
namespace {

void (*CurrentHandler(int signal))(int) {
  struct sigaction current {};
  sigaction(signal, nullptr, &current);
  return current.sa_handler;
}

TEST(PosixStopSignal, EachSignalIsARequestWhileItLivesAndDefaultsComeBack) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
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

// A run waiting in a system call (here the open of a pipe nobody writes to)
// gets out of it at the request, to look at it.
TEST(PosixStopSignal, ARequestEndsTheWaitOfABlockingCall) {
  platform::testing::TempFolder temp;
  const std::string fifo = temp.path() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  PosixStopSignal stop;
  const pthread_t waiting = pthread_self();
  std::thread requester([waiting] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pthread_kill(waiting, SIGTERM);
  });
  const int fd = open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
  const int error = errno;
  requester.join();
  EXPECT_EQ(fd, -1);
  EXPECT_EQ(error, EINTR);
  EXPECT_TRUE(stop.Raised());
}

}  // namespace
}  // namespace platform::posix
