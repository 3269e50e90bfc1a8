/*
 * Walks one reader over a ten-byte resource through reads inside, across and past its end, then
 * checks that bad seeks, writes and out-of-range resource reads raise. The steps share one
 * position, so their order matters.
 */
#include "platform/resource_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/exception.h"
#include "platform/testing/memory_resources.h"

namespace platform {
namespace {

TEST(ResourceFile, ReadsWhereItIsAskedAndNeverWrites) {
  testing::MemoryResources resources;
  resources.Add("A", "T", "0123456789");
  // Added as "A" and "T" but found in lower case.
  ResourceFile file(resources.Find("a", "t"));
  EXPECT_EQ(10, file.Size());
  char buffer[16] = {};
  file.Seek(7);
  EXPECT_EQ(3u, file.Read(buffer, sizeof buffer));  // up to the end, no further
  EXPECT_EQ("789", std::string(buffer, 3));
  EXPECT_EQ(10, file.Position());
  EXPECT_EQ(0u, file.Read(buffer, sizeof buffer));
  // Seeking past the end is allowed; the next read just returns 0.
  file.Seek(50);
  EXPECT_EQ(0u, file.Read(buffer, sizeof buffer));
  file.Seek(2);
  EXPECT_EQ(4u, file.Read(buffer, 4));
  EXPECT_EQ("2345", std::string(buffer, 4));
  EXPECT_THROW(file.Seek(-1), Exception);
  EXPECT_THROW(file.Write("x", 1), Exception);
  // The resource itself refuses what lies beyond it.
  std::unique_ptr<Resource> resource = resources.Find("A", "T");
  EXPECT_THROW(resource->ReadAt(8, buffer, 3), Exception);
  EXPECT_THROW(resource->ReadAt(-1, buffer, 1), Exception);
}

}  // namespace
}  // namespace platform
