#include "platform/posix/appended_resources.h"

#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "platform/exception.h"
#include "platform/testing/string_file.h"
#include "platform/testing/temp_folder.h"

namespace platform {
namespace posix {
namespace {

using platform::testing::StringFile;

class AppendedResourcesTest : public ::testing::Test {
 protected:
  std::string Put(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ + name, std::ios::binary) << bytes;
    return dir_ + name;
  }
  std::string Read(Resource& r) {
    StringFile out;
    r.WriteTo(out);
    return out.data;
  }

  testing::TempFolder temp_;
  const std::string dir_ = temp_.path() + "/";
  // Needs temp_ and dir_ to be declared above it, since members are initialised in that order and
  // Put writes into the folder.
  const std::string exe_ = Put("setup", "program");
};

TEST_F(AppendedResourcesTest, FindsByNameAndTypeRegardlessOfCase) {
  AttachResources(exe_, {{"SETUP", "GLOBAL", Put("s", "[General]")}, {"D5", "GLOBAL", Put("d", "zlb")}}, exe_);
  AppendedResources resources(exe_);
  struct Case {
    const char *name, *type, *bytes;  // null bytes: not found
  } cases[] = {
      {"Setup", "GLOBAL", "[General]"}, {"setup", "global", "[General]"}, {"d5", "Global", "zlb"},
      {"Setu", "GLOBAL", nullptr},      {"SETUP", "RCDATA", nullptr},     {"License", "GLOBAL", nullptr},
  };
  for (const Case& c : cases) {
    auto r = resources.Find(c.name, c.type);
    if (c.bytes == nullptr) {
      EXPECT_EQ(r, nullptr) << c.name;
    } else {
      ASSERT_NE(r, nullptr) << c.name;
      EXPECT_EQ(r->Size(), static_cast<int64_t>(std::string(c.bytes).size()));
      EXPECT_EQ(Read(*r), c.bytes);
    }
  }
}

TEST_F(AppendedResourcesTest, ProgramWithoutBlockHasNoResources) {
  EXPECT_EQ(AppendedResources(exe_).Find("Setup", "GLOBAL"), nullptr);
}

TEST_F(AppendedResourcesTest, DamagedOrMissingExecutableRaisesEveryTime) {
  AttachResources(exe_, {{"SETUP", "GLOBAL", Put("s", "[General]")}}, exe_);
  // Keeps 20 bytes and adds 40 'x', 60 in all; the magic then overwrites bytes 20 to 27 and leaves
  // 32 'x' behind it, which cannot form a size that fits.
  ASSERT_EQ(::truncate(exe_.c_str(), 20), 0);
  std::ofstream(exe_, std::ios::binary | std::ios::app) << std::string(40, 'x');
  {
    std::fstream f(exe_, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(20);
    f << "RSRCBLK1";  // a footer magic in front of nonsense
  }
  AppendedResources damaged(exe_);
  // The second round shows that a failed read is not remembered as an empty block, which would
  // make Find return null.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      damaged.Find("Setup", "GLOBAL");
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "The resource block of \"" + exe_ + "\" is damaged: its size does not match the file.");
    }
  }
  EXPECT_THROW(AppendedResources(dir_ + "absent").Find("Setup", "GLOBAL"), Exception);
}

TEST_F(AppendedResourcesTest, WritesALargeResourceInPieces) {
  std::string big(300000, '\0');
  // 65536 leaves 9 when divided by 253, so the five pieces start at different points of the
  // pattern and a swapped or repeated piece would show.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i % 253);
  AttachResources(exe_, {{"D5", "GLOBAL", Put("d", big)}}, exe_);
  AppendedResources resources(exe_);
  auto r = resources.Find("d5", "GLOBAL");
  ASSERT_NE(r, nullptr);
  StringFile out;
  r->WriteTo(out);
  EXPECT_EQ(out.data, big);
  EXPECT_GT(out.writes, 1u);

  StringFile full;
  // The failure of the target file must come out of WriteTo and not end the copy quietly.
  full.full = true;
  EXPECT_THROW(r->WriteTo(full), Exception);
}

TEST_F(AppendedResourcesTest, ResourceOutlivesItsFinder) {
  AttachResources(exe_, {{"SETUP", "GLOBAL", Put("s", "[General]")}}, exe_);
  // Declared outside the inner scope, so the finder is gone when the bytes are read; the
  // resource's share in the source keeps the file readable.
  std::unique_ptr<Resource> r;
  {
    AppendedResources resources(exe_);
    r = resources.Find("Setup", "GLOBAL");
  }
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(Read(*r), "[General]");
}

}  // namespace
}  // namespace posix
}  // namespace platform
