#include "archive/zlb_check.h"

#include <gtest/gtest.h>

#include <string>

#include "archive/zlb_format.h"
#include "archive/zlb_messages.h"
#include "platform/exception.h"
#include "platform/testing/temp_prefix.h"
#include "tools/zlb_writer.h"

namespace archive {
namespace {

std::string Failure(platform::FileSystem& fs, const std::string& path) {
  try {
    TestArchive(fs, path);
  } catch (const platform::Exception& e) {
    return e.Message();
  }
  return "";
}

TEST(TestArchiveTest, ChecksEveryContentAndWritesNothing) {
  platform::testing::TempPrefix prefix;
  auto& fs = prefix.files();
  auto archive = [](uint32_t second_crc_xor, const std::string& second_path) {
    std::string a = tools::BuildZlb({false, 9, false, 9}, [&](tools::ZlbWriter& w) {
      w.AddBytes("a.txt", "\\D5\\", "first", {false, 9});
      w.AddBytes("b.txt", second_path, "second", {true, 0});
    });
    size_t crc_at = a.size() - kTrailerSize - kEntrySize + 524;
    auto* p = reinterpret_cast<uint8_t*>(&a[crc_at]);
    zlb_detail::PutU32(p, zlb_detail::GetU32(p) ^ second_crc_xor);
    tools::ResealZlb(&a);
    return a;
  };
  struct {
    const char* what;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"good", archive(0, "\\Help\\"), ""},
      {"content differs from its CRC", archive(1, "\\Help\\"), FileIsCorrupt(1)},
      {"folder leaves the destination", archive(0, "\\..\\"), FileIsCorrupt(1)},
      {"damaged archive", archive(0, "\\Help\\").substr(1), kArchiveCorrupted},
  };
  for (const auto& c : cases) {
    fs.CreateFile("C:\\t.zlb")->Write(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(c.expected, Failure(fs, "C:\\t.zlb")) << c.what;
    EXPECT_FALSE(fs.FolderExists("C:\\D5")) << c.what;
    EXPECT_FALSE(fs.FolderExists("C:\\Help")) << c.what;
  }
  EXPECT_EQ(kArchiveNotFound, Failure(fs, "C:\\missing.zlb"));
}

}  // namespace
}  // namespace archive
