// Archives laid out byte by byte here, from the format's own description,
// and never by our writer: a wrong record size or field order in
// archive/zlb_format.h, shared by the writer and the reader, fails these.

#include "archive/zlb_format.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "archive/zlb_decoder.h"
#include "archive/zlib_archive.h"
#include "platform/memory_file.h"
#include "platform/testing/file_contents.h"
#include "platform/testing/temp_prefix.h"

namespace archive {
namespace {

void U32(std::string* s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A 256-byte counted-string field whose unused bytes hold `filler`.
std::string Counted(const std::string& text, char filler) {
  std::string field(1, static_cast<char>(text.size()));
  field += text;
  field.resize(256, filler);
  return field;
}

std::string Record(const std::string& name, const std::string& path, uint32_t size, uint32_t packed,
                   uint32_t offset, uint32_t crc, char stored, char level) {
  std::string r = Counted(name, 'X') + Counted(path, 'Y');
  U32(&r, size);
  U32(&r, packed);
  U32(&r, offset);
  U32(&r, crc);
  r.push_back(stored);
  r.push_back(level);
  return r;
}

// The 33 bytes at the end of every archive, for the bytes before them.
std::string Trailer(const std::string& before, uint32_t count, uint32_t directory_size,
                    uint32_t directory_offset, char compressed) {
  std::string t;
  U32(&t, static_cast<uint32_t>(
              crc32(0, reinterpret_cast<const Bytef*>(before.data()), static_cast<uInt>(before.size()))));
  U32(&t, count);
  U32(&t, 1);  // FormatWord
  U32(&t, directory_size);
  U32(&t, directory_offset);
  t.push_back(compressed);
  t.append(12, '\0');
  return t;
}

// A zlib stream of one stored deflate block: header 78 01, the block
// (final, type 0, LEN, NLEN), the data, and its Adler-32, high byte first.
std::string ZlibStored(const std::string& data) {
  std::string z("\x78\x01\x01", 3);
  const uint16_t len = static_cast<uint16_t>(data.size());
  z.push_back(static_cast<char>(len & 0xFF));
  z.push_back(static_cast<char>(len >> 8));
  z.push_back(static_cast<char>(~len & 0xFF));
  z.push_back(static_cast<char>((~len >> 8) & 0xFF));
  z += data;
  const uint32_t adler = static_cast<uint32_t>(
      adler32(1, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
  for (int i = 3; i >= 0; --i) z.push_back(static_cast<char>((adler >> (8 * i)) & 0xFF));
  return z;
}

TEST(ZlbFormatTest, TheThirtyThreeByteEmptyArchive) {
  // The smallest legal file: a trailer alone, over no bytes (CRC 0), with a
  // plain directory of no entries at offset 0.
  const std::string bytes("\0\0\0\0" "\0\0\0\0" "\1\0\0\0" "\0\0\0\0" "\0\0\0\0" "\0"
                          "\0\0\0\0\0\0\0\0\0\0\0\0", 33);
  ASSERT_EQ(Trailer("", 0, 0, 0, 0), bytes);
  platform::MemoryFile file(bytes);
  const TZLBTrailer t = VerifyZlb(file);
  EXPECT_EQ(0, t.EntryCount);
  EXPECT_EQ(1u, t.FormatWord);
  EXPECT_EQ(0u, LoadZlbDirectory(file, t).size());

  platform::testing::TempPrefix prefix;
  platform::testing::WriteWholeFile(prefix.files(), "C:\\empty.zlb", bytes);
  TZLBArchive reader(prefix.files());
  ASSERT_TRUE(reader.OpenArchive("C:\\empty.zlb"));
  EXPECT_EQ(0, reader.Count());
  reader.ExtractAll("C:\\Dest");

  // One byte less cannot hold a trailer.
  platform::testing::WriteWholeFile(prefix.files(), "C:\\empty.zlb", bytes.substr(1));
  EXPECT_THROW(reader.OpenArchive("C:\\empty.zlb"), platform::Exception);
}

TEST(ZlbFormatTest, AStoredEntryAndAPlainDirectory) {
  std::string bytes = "Hello";
  bytes += Record("hello.txt", "\\D5\\", 5, 5, 0, 0xF7D18982, 1, 0);
  ASSERT_EQ(5u + 530u, bytes.size());
  bytes += Trailer(bytes, 1, 530, 5, 0);

  platform::MemoryFile file(bytes);
  const ZlbDirectory directory = OpenZlb(file);
  ASSERT_EQ(1u, directory.size());
  const ZlbEntryInfo e = directory[0];
  EXPECT_EQ("hello.txt", e.name);  // the filler after the text is never read
  EXPECT_EQ("\\D5\\", e.path);
  EXPECT_EQ(5, e.file_size);
  EXPECT_EQ(5, e.packed_size);
  EXPECT_EQ(0, e.data_offset);
  EXPECT_EQ(0xF7D18982u, e.file_crc);
  EXPECT_TRUE(e.stored);
  EXPECT_EQ(0, e.level);

  platform::testing::TempPrefix prefix;
  platform::testing::WriteWholeFile(prefix.files(), "C:\\one.zlb", bytes);
  TZLBArchive reader(prefix.files());
  reader.ExtractWithPath = true;
  reader.CheckCRC = true;
  reader.OpenArchive("C:\\one.zlb");
  reader.ExtractAll("C:\\Dest\\");
  EXPECT_EQ("Hello", platform::testing::ReadWholeFile(prefix.files(), "C:\\Dest\\D5\\hello.txt"));
}

TEST(ZlbFormatTest, DeflatedEntriesACompressedDirectoryAndTheEmptyArchiveInFront) {
  // The 41 bytes some payload archives begin with: an empty directory
  // stream and its own trailer.
  std::string bytes("\x78\xDA\x03\x00\x00\x00\x00\x01", 8);
  bytes += Trailer(bytes, 0, 8, 0, 1);
  ASSERT_EQ(41u, bytes.size());
  ASSERT_EQ(std::string("\x7F\x4B\xB7\xE4", 4), bytes.substr(8, 4));  // its ArchiveCRC

  const std::string first = "first file", second(3000, 's');
  const std::string first_data = ZlibStored(first), second_data = ZlibStored(second);
  auto crc = [](const std::string& s) {
    return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
  };
  const uint32_t first_at = 41, second_at = first_at + static_cast<uint32_t>(first_data.size());
  bytes += first_data + second_data;
  const uint32_t directory_at = static_cast<uint32_t>(bytes.size());
  const std::string directory =
      ZlibStored(Record("a.txt", "", static_cast<uint32_t>(first.size()),
                        static_cast<uint32_t>(first_data.size()), first_at, crc(first), 0, 3) +
                 Record("b.txt", "\\Help\\", static_cast<uint32_t>(second.size()),
                        static_cast<uint32_t>(second_data.size()), second_at, crc(second), 0, 3));
  bytes += directory;
  bytes += Trailer(bytes, 2, static_cast<uint32_t>(directory.size()), directory_at, 1);

  platform::testing::TempPrefix prefix;
  platform::testing::WriteWholeFile(prefix.files(), "C:\\two.zlb", bytes);
  TZLBArchive reader(prefix.files());
  reader.ExtractWithPath = true;
  reader.CheckCRC = true;
  ASSERT_TRUE(reader.OpenArchive("C:\\two.zlb"));
  ASSERT_EQ(2, reader.Count());
  TZLBEntry e;
  reader.GetEntry(1, e);
  EXPECT_EQ("b.txt", e.FileName.str());
  EXPECT_EQ("\\Help\\", e.FilePath.str());
  EXPECT_EQ(static_cast<int32_t>(second_at), e.DataOffset);
  EXPECT_EQ(fcMaximum, e.Level);
  reader.ExtractAll("C:\\Dest");
  EXPECT_EQ(first, platform::testing::ReadWholeFile(prefix.files(), "C:\\Dest\\a.txt"));
  EXPECT_EQ(second, platform::testing::ReadWholeFile(prefix.files(), "C:\\Dest\\Help\\b.txt"));
}

}  // namespace
}  // namespace archive
