#include "archive/zlb_decoder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/exception.h"
#include "platform/memory_file.h"
#include "platform/testing/read_recording_file.h"
#include "tools/zlb_writer.h"

namespace archive {
namespace {

using tools::BuildZlb;
using tools::ZlbWriter;

std::string Pattern(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>((i * 7 + i / 251) & 0xFF));
  return s;
}

// Bytes that deflate cannot shrink.
std::string Noise(size_t n) {
  std::string s;
  uint32_t x = 12345;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    s.push_back(static_cast<char>(x >> 24));
  }
  return s;
}

uint32_t Crc(const std::string& s) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}


TEST(ZlbDecoderTest, ReadsEveryEntryFromBytesInMemory) {
  const std::string big = Noise(300000), text(9000, 'x');
  const std::string bytes = BuildZlb({true, 9, true, 9}, [&](ZlbWriter& w) {
    w.AddBytes("big.bin", "\\D5\\", big, {false, 9});
    w.AddBytes("stored.txt", "", text, {true, 0});
    w.AddBytes("empty.txt", "\\Help\\Sub\\", "", {false, 1});
  });
  std::vector<size_t> asks;
  platform::testing::ReadRecordingFile file(std::make_unique<platform::MemoryFile>(bytes), &asks);
  const ZlbDirectory directory = OpenZlb(file);
  // The check reads the bytes before the trailer in blocks of 128 KiB.
  ASSERT_GE(asks.size(), 3u);
  EXPECT_EQ(128u * 1024, asks[0]);

  ASSERT_EQ(3u, directory.size());
  struct {
    const char* name;
    const char* path;
    const std::string& content;
    bool stored;
    int32_t data_offset;
  } expected[] = {
      {"big.bin", "\\D5\\", big, false, 41},
      {"stored.txt", "", text, true, -1},
      {"empty.txt", "\\Help\\Sub\\", std::string(), false, -1},
  };
  ZlbContent content(file);
  for (size_t i = 0; i < 3; ++i) {
    const ZlbEntryInfo e = directory[i];
    EXPECT_EQ(expected[i].name, e.name);
    EXPECT_EQ(expected[i].path, e.path);
    EXPECT_EQ(static_cast<int32_t>(expected[i].content.size()), e.file_size);
    EXPECT_EQ(Crc(expected[i].content), e.file_crc);
    EXPECT_EQ(expected[i].stored, e.stored);
    if (expected[i].data_offset >= 0) {
      EXPECT_EQ(expected[i].data_offset, e.data_offset);
    }
    std::string streamed;
    uint32_t crc = content.Stream(e, static_cast<int>(i), [&](const uint8_t* p, size_t n) {
      streamed.append(reinterpret_cast<const char*>(p), n);
    });
    EXPECT_TRUE(expected[i].content == streamed) << e.name;
    EXPECT_EQ(e.file_crc, crc) << e.name;
  }
}

TEST(ZlbDecoderTest, DataThatEndsEarlyFailsWithTheEntrysIndex) {
  const std::string content = Pattern(100000);
  // Entry 1 of a plain directory, its fields altered after writing.
  auto archive = [&](bool stored, size_t field, uint32_t value) {
    std::string a = BuildZlb({false, 9, false, 9}, [&](ZlbWriter& w) {
      w.AddBytes("first.txt", "", "first", {false, 9});
      w.AddBytes("second.txt", "", content, {stored, stored ? 0 : 9});
    });
    const auto* t = reinterpret_cast<const uint8_t*>(a.data() + a.size() - kTrailerSize);
    size_t at = static_cast<size_t>(DecodeTrailer(t).DirectoryOffset) + kEntrySize + field;
    zlb_detail::PutU32(reinterpret_cast<uint8_t*>(&a[at]), value);
    tools::ResealZlb(&a);
    return a;
  };
  struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"deflated stream ends before its size", archive(false, 512, 100001)},
      {"stored data runs past the end", archive(true, 512, 200000)},
      {"data at a negative offset", archive(true, 520, 0xFFFFFFF0)},
      {"deflated data past the end", archive(false, 520, 1 << 30)},
  };
  for (const auto& c : cases) {
    platform::MemoryFile file(c.bytes);
    const ZlbDirectory directory = OpenZlb(file);
    ZlbContent reader(file);
    EXPECT_EQ(Crc("first"), reader.Stream(directory[0], 0, [](const uint8_t*, size_t) {}));
    std::string streamed;
    std::string failure;
    try {
      reader.Stream(directory[1], 1, [&](const uint8_t* p, size_t n) {
        streamed.append(reinterpret_cast<const char*>(p), n);
      });
    } catch (const platform::Exception& e) {
      failure = e.Message();
    }
    EXPECT_EQ(FileIsCorrupt(1), failure) << c.what;
    // What came before the end is the entry's own data (and, for stored
    // data, the bytes that follow it in the file).
    const size_t common = std::min(streamed.size(), content.size());
    EXPECT_TRUE(content.substr(0, common) == streamed.substr(0, common)) << c.what;
  }
}

}  // namespace
}  // namespace archive
