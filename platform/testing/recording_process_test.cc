/*
 * Checks that sleeps are kept one by one and summed, and that Exit records its code and raises
 * ProcessExit with the same code.
 */
#include "platform/testing/recording_process.h"

#include <gtest/gtest.h>

namespace platform {
namespace testing {
namespace {

TEST(RecordingProcess, RecordsSleepsAndExits) {
  RecordingProcess process;
  process.Sleep(100);
  // A sleep of zero still gets its own entry.
  process.Sleep(0);
  process.Sleep(4000000000u);
  EXPECT_EQ(process.sleeps(), (std::vector<unsigned>{100, 0, 4000000000u}));
  EXPECT_EQ(process.slept(), 4000000100u);  // no 32-bit wrap-around

  try {
    process.Exit(3);
    FAIL() << "Exit returned";
  } catch (const ProcessExit& exit) {
    EXPECT_EQ(exit.code, 3);
  }
  EXPECT_EQ(process.exits(), std::vector<int>{3});
}

}  // namespace
}  // namespace testing
}  // namespace platform
