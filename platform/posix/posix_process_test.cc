#include "platform/posix/posix_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "platform/testing/temp_folder.h"

namespace platform {
namespace posix {
namespace {

TEST(PosixProcess, SleepLastsAtLeastItsTimeThroughSignals) {
  // A signal that interrupts the sleep must not cut it short.
  struct sigaction action = {};
  action.sa_handler = [](int) {};
  struct sigaction old;
  ASSERT_EQ(sigaction(SIGUSR1, &action, &old), 0);
  const pthread_t sleeper = pthread_self();
  std::thread poke([sleeper] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pthread_kill(sleeper, SIGUSR1);
  });
  const auto start = std::chrono::steady_clock::now();
  PosixProcess().Sleep(120);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  poke.join();
  sigaction(SIGUSR1, &old, nullptr);
  EXPECT_GE(elapsed, std::chrono::milliseconds(120));
}

TEST(PosixProcess, ExitFlushesAndEndsWithTheCode) {
  testing::TempFolder temp;
  const std::string out = temp.path() + "/out";
  EXPECT_EXIT(
      {
        if (!freopen(out.c_str(), "w", stdout)) abort();
        printf("buffered");  // still in the C library's buffer
        std::cout << " and streamed";
        PosixProcess().Exit(7);
      },
      ::testing::ExitedWithCode(7), "");
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "buffered and streamed");
}

}  // namespace
}  // namespace posix
}  // namespace platform
