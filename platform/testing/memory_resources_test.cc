#include "platform/testing/memory_resources.h"

#include <gtest/gtest.h>

namespace platform {
namespace testing {
namespace {

// Collects what a resource writes.
class StringFile : public File {
 public:
  std::string data;
  size_t Read(void*, size_t) override { return 0; }
  void Write(const void* buffer, size_t n) override { data.append(static_cast<const char*>(buffer), n); }
  void Seek(int64_t) override {}
  int64_t Position() override { return static_cast<int64_t>(data.size()); }
  int64_t Size() override { return static_cast<int64_t>(data.size()); }
  void Sync() override {}
};

TEST(MemoryResources, FindsByNameAndTypeRegardlessOfCase) {
  MemoryResources resources;
  resources.Add("SETUP", "GLOBAL", "[General]\r\n");
  resources.Add("D5", "GLOBAL", std::string("z\0b", 3));
  resources.Add("d5", "global", "replaced");

  auto setup = resources.Find("Setup", "Global");
  ASSERT_NE(setup, nullptr);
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
