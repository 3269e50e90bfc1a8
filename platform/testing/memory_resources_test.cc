/*
 * Checks that lookup ignores case but needs the full name and type, and that adding again
 * replaces.
 */
#include "platform/testing/memory_resources.h"

#include <gtest/gtest.h>

#include "platform/testing/string_file.h"

namespace platform {
namespace testing {
namespace {

TEST(MemoryResources, FindsByNameAndTypeRegardlessOfCase) {
  MemoryResources resources;
  resources.Add("SETUP", "GLOBAL", "[General]\r\n");
  resources.Add("D5", "GLOBAL", std::string("z\0b", 3));
  // Differs from the entry above only in case, so it takes its place.
  resources.Add("d5", "global", "replaced");

  auto setup = resources.Find("Setup", "Global");
  ASSERT_NE(setup, nullptr);
  // Nine characters plus the line break's two.
  EXPECT_EQ(setup->Size(), 11);
  StringFile out;
  resources.Find("D5", "GLOBAL")->WriteTo(out);
  EXPECT_EQ(out.data, "replaced");

  EXPECT_EQ(resources.Find("Setup", "RCDATA"), nullptr);
  EXPECT_EQ(resources.Find("Setu", "GLOBAL"), nullptr);
}

}  // namespace
}  // namespace testing
}  // namespace platform
