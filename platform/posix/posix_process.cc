#include "platform/posix/posix_process.h"

#include <errno.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace platform {
namespace posix {

void PosixProcess::Sleep(unsigned milliseconds) {
  struct timespec left;
  left.tv_sec = milliseconds / 1000;
  left.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void PosixProcess::Exit(int code) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  _exit(code);
}

}  // namespace posix
}  // namespace platform
