#ifndef ARCHIVE_ZLB_FORMAT_H_
#define ARCHIVE_ZLB_FORMAT_H_

// The on-disk records of a ZLB archive. Everything is found from the end of
// the file: a 33-byte trailer locates the directory of 530-byte entries, and
// each entry locates its data. Integers are little-endian; the records are
// decoded field by field so that the host's byte order and padding never
// matter. Header-only so that the writer in tools/ shares it without linking
// the reader.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace archive {

constexpr size_t kTrailerSize = 33;
constexpr size_t kEntrySize = 530;

// How an entry was written; carried in each entry's Level byte and ignored by
// readers.
enum TFileCompressionLevel : uint8_t { fcNone = 0, fcFastest = 1, fcDefault = 2, fcMaximum = 3 };

// A 256-byte counted-string field: a length byte and up to 255 characters.
// The bytes after the text are undefined and are kept as read, never looked
// at, so that a copied record is byte for byte the one in the file.
struct TCountedString {
  uint8_t Length = 0;
  std::array<char, 255> Chars{};

  std::string str() const { return std::string(Chars.data(), Length); }
  // Keeps at most 255 characters; the caller checks longer texts first.
  void assign(const std::string& text) {
    Length = static_cast<uint8_t>(text.size() < 255 ? text.size() : 255);
    std::memcpy(Chars.data(), text.data(), Length);
  }
};

struct TZLBTrailer {
  uint32_t ArchiveCRC = 0;     // CRC-32 of every byte before the trailer
  int32_t EntryCount = 0;
  uint32_t FormatWord = 0;     // 1 in every archive; ignored
  uint32_t DirectorySize = 0;  // bytes of the directory in the file; ignored
  int32_t DirectoryOffset = 0;
  uint8_t DirectoryCompressed = 0;
  std::array<uint8_t, 12> Reserved{};
};

struct TZLBEntry {
  TCountedString FileName;
  TCountedString FilePath;  // "\D5\" style, or empty for the root
  int32_t FileSize = 0;
  int32_t PackedSize = 0;  // ignored by readers
  int32_t DataOffset = 0;
  uint32_t FileCRC = 0;
  uint8_t Stored = 0;
  uint8_t Level = 0;  // a TFileCompressionLevel ordinal; ignored by readers
};

namespace zlb_detail {

inline uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline void PutU32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
inline void GetCounted(const uint8_t* p, TCountedString* s) {
  s->Length = p[0];
  std::memcpy(s->Chars.data(), p + 1, s->Chars.size());
}
inline void PutCounted(uint8_t* p, const TCountedString& s) {
  p[0] = s.Length;
  std::memcpy(p + 1, s.Chars.data(), s.Chars.size());
}

}  // namespace zlb_detail

inline TZLBTrailer DecodeTrailer(const uint8_t* p) {
  using namespace zlb_detail;
  TZLBTrailer t;
  t.ArchiveCRC = GetU32(p);
  t.EntryCount = static_cast<int32_t>(GetU32(p + 4));
  t.FormatWord = GetU32(p + 8);
  t.DirectorySize = GetU32(p + 12);
  t.DirectoryOffset = static_cast<int32_t>(GetU32(p + 16));
  t.DirectoryCompressed = p[20];
  std::memcpy(t.Reserved.data(), p + 21, t.Reserved.size());
  return t;
}

inline void EncodeTrailer(const TZLBTrailer& t, uint8_t* p) {
  using namespace zlb_detail;
  PutU32(p, t.ArchiveCRC);
  PutU32(p + 4, static_cast<uint32_t>(t.EntryCount));
  PutU32(p + 8, t.FormatWord);
  PutU32(p + 12, t.DirectorySize);
  PutU32(p + 16, static_cast<uint32_t>(t.DirectoryOffset));
  p[20] = t.DirectoryCompressed;
  std::memcpy(p + 21, t.Reserved.data(), t.Reserved.size());
}

inline TZLBEntry DecodeEntry(const uint8_t* p) {
  using namespace zlb_detail;
  TZLBEntry e;
  GetCounted(p, &e.FileName);
  GetCounted(p + 256, &e.FilePath);
  e.FileSize = static_cast<int32_t>(GetU32(p + 512));
  e.PackedSize = static_cast<int32_t>(GetU32(p + 516));
  e.DataOffset = static_cast<int32_t>(GetU32(p + 520));
  e.FileCRC = GetU32(p + 524);
  e.Stored = p[528];
  e.Level = p[529];
  return e;
}

inline void EncodeEntry(const TZLBEntry& e, uint8_t* p) {
  using namespace zlb_detail;
  PutCounted(p, e.FileName);
  PutCounted(p + 256, e.FilePath);
  PutU32(p + 512, static_cast<uint32_t>(e.FileSize));
  PutU32(p + 516, static_cast<uint32_t>(e.PackedSize));
  PutU32(p + 520, static_cast<uint32_t>(e.DataOffset));
  PutU32(p + 524, e.FileCRC);
  p[528] = e.Stored;
  p[529] = e.Level;
}

}  // namespace archive

#endif  // ARCHIVE_ZLB_FORMAT_H_
