#include "platform/posix/standard_streams.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace posix {
namespace {

// Runs `body` in a child whose standard streams `closed` are closed; the
// child's exit code is the first failed check's number, 0 when all held.
int InChildWithClosed(std::initializer_list<int> closed, int (*body)()) {
  const pid_t pid = fork();
  if (pid == 0) {
    for (int fd : closed) close(fd);
    PrepareStandardStreams();
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(StandardStreams, ClosedStreamsReadAsEndAndDiscardWrites) {
  const auto check = [] {
    const int file = open("/proc/self/exe", O_RDONLY);
    if (file <= STDERR_FILENO) return 1;  // a file of ours took a stream's place
    char c;
    if (read(STDIN_FILENO, &c, 1) != 0) return 2;
    if (write(STDOUT_FILENO, "x", 1) != 1 || write(STDERR_FILENO, "x", 1) != 1) return 3;
    return 0;
  };
  EXPECT_EQ(InChildWithClosed({0}, check), 0);
  EXPECT_EQ(InChildWithClosed({0, 1, 2}, check), 0);
  EXPECT_EQ(InChildWithClosed({1, 2}, [] {
              // Standard input is still the test's own.
              return open("/dev/null", O_RDONLY) > STDERR_FILENO ? 0 : 1;
            }),
            0);
}

TEST(StandardStreams, AReaderThatWentAwayDoesNotEndTheProcess) {
  EXPECT_EQ(InChildWithClosed({}, [] {
              int ends[2];
              if (pipe(ends) != 0) return 1;
              close(ends[0]);
              return write(ends[1], "x", 1) == -1 && errno == EPIPE ? 0 : 2;
            }),
            0);
}

}  // namespace
}  // namespace posix
}  // namespace platform
