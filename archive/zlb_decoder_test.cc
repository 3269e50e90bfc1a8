#include "archive/zlb_decoder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive/zlb_writer.h"
#include "platform/exception.h"
#include "platform/memory_file.h"
#include "platform/testing/read_recording_file.h"

namespace archive {
namespace {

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
    ResealZlb(&a);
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

// A reader that needs only the directory reads the trailer and the
// directory, and no byte of the content: a damaged content byte is the
// extraction's to find.
TEST(ZlbDecoderTest, TheDirectoryAloneIsReadWithoutTheCheck) {
  std::string bytes = BuildZlb({true, 9, false, 9}, [&](ZlbWriter& w) {
    w.AddBytes("big.bin", "\\D5\\", Noise(300000), {false, 9});
  });
  bytes[1000] ^= 0x55;
  std::vector<size_t> asks;
  platform::testing::ReadRecordingFile file(std::make_unique<platform::MemoryFile>(bytes), &asks);
  const ZlbDirectory directory = LoadZlbDirectory(file, ReadZlbTrailer(file));
  ASSERT_EQ(1u, directory.size());
  EXPECT_EQ(300000, directory[0].file_size);
  size_t read = 0;
  for (size_t n : asks) read += n;
  EXPECT_LT(read, 100000u);
  platform::MemoryFile whole(bytes);
  EXPECT_THROW(VerifyZlb(whole), platform::Exception);

  platform::MemoryFile short_file("damaged"), empty("");
  EXPECT_THROW(ReadZlbTrailer(short_file), platform::Exception);
  EXPECT_EQ(0, ReadZlbTrailer(empty).EntryCount);
}

// Small entries are decoded whole and larger ones streamed; around the
// size where the way changes, and for streams a compressor would not make
// small (stored blocks, incompressible bytes), both give the same content,
// read in any piece size, and the same delivery of a stream that is longer
// than its entry.
TEST(ZlbDecoderTest, EverySizeAndCodingDecodesToItsContent) {
  const size_t mib = 1024 * 1024;
  struct {
    std::string content;
    int level;
  } cases[] = {
      {Pattern(mib - 1), 9}, {Pattern(mib), 9},     {Pattern(mib + 1), 9},
      {Noise(mib), 9},       {Noise(mib - 7), 0},   {Pattern(3), 1},
      {Noise(70000), 0},     {Noise(mib + 70000), 0},
  };
  for (const auto& c : cases) {
    const std::string bytes = BuildZlb({true, 9, false, 9}, [&](ZlbWriter& w) {
      w.AddBytes("a.bin", "", c.content, {false, c.level});
      w.AddBytes("b.txt", "", "after", {false, 9});
    });
    platform::MemoryFile file(bytes);
    const ZlbDirectory directory = OpenZlb(file);
    ZlbContent reader(file);
    for (size_t piece : {size_t{4096}, size_t{100000}}) {
      reader.Start(directory[0]);
      std::string got(c.content.size(), '\0');
      size_t at = 0;
      while (size_t n = reader.Read(reinterpret_cast<uint8_t*>(&got[at]),
                                    std::min(piece, got.size() - at)))
        at += n;
      EXPECT_EQ(c.content.size(), at) << c.content.size() << " level " << c.level;
      EXPECT_TRUE(got == c.content) << c.content.size() << " level " << c.level;
    }
    EXPECT_EQ(Crc("after"), reader.Stream(directory[1], 1, [](const uint8_t*, size_t) {}));
  }

  // An entry whose stream holds more than its size gets its size, and no
  // more, whichever way it is decoded.
  for (size_t size : {size_t{1000}, mib + 5}) {
    std::string bytes = BuildZlb({false, 9, false, 9}, [&](ZlbWriter& w) {
      w.AddBytes("long.bin", "", Pattern(size + 500), {false, 9});
    });
    const auto* t = reinterpret_cast<const uint8_t*>(bytes.data() + bytes.size() - kTrailerSize);
    const size_t at = static_cast<size_t>(DecodeTrailer(t).DirectoryOffset) + 512;
    zlb_detail::PutU32(reinterpret_cast<uint8_t*>(&bytes[at]), static_cast<uint32_t>(size));
    ResealZlb(&bytes);
    platform::MemoryFile file(bytes);
    const ZlbDirectory directory = OpenZlb(file);
    ZlbContent reader(file);
    std::string got;
    reader.Stream(directory[0], 0, [&](const uint8_t* p, size_t n) {
      got.append(reinterpret_cast<const char*>(p), n);
    });
    EXPECT_TRUE(got == Pattern(size)) << size;
  }
}

}  // namespace
}  // namespace archive
