#ifndef ARCHIVE_ZLB_DIRECTORY_H_
#define ARCHIVE_ZLB_DIRECTORY_H_

// An archive's directory as the program keeps it in memory: each entry's
// name and folder as texts of their real length in one shared store (a
// folder shared with the entry before is stored once), and the few numbers
// beside them. A 530-byte record costs 28 bytes here plus its texts, so a
// directory's memory follows what the archive really names, whatever its
// records' padding holds.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/zlb_format.h"

namespace archive {

// One entry's fields that readers use, and the two they carry along. The
// texts are views into the directory and live as long as it does.
struct ZlbEntryInfo {
  std::string_view name;  // the file's name, no folder
  std::string_view path;  // "\D5\" style, or empty for the root
  int32_t file_size = 0;
  int32_t packed_size = 0;  // ignored by readers
  int32_t data_offset = 0;
  uint32_t file_crc = 0;
  bool stored = false;
  uint8_t level = 0;  // a TFileCompressionLevel ordinal; ignored by readers
};

class ZlbDirectory {
 public:
  size_t size() const { return slots_.size(); }
  ZlbEntryInfo operator[](size_t i) const;
  // Entry `i` as a record; the bytes after each counted string's length
  // are zero, since only the texts themselves are kept.
  TZLBEntry Record(size_t i) const;

  // Makes room for `entries` entries at once, so that loading a large
  // directory never holds a grown copy beside the old one.
  void Reserve(size_t entries) { slots_.reserve(entries); }
  // Appends the entry held in the 530 bytes at `record`.
  void Append(const uint8_t* record);
  // Gives back what growing the texts left unused, once every entry is in.
  void Trim() { texts_.shrink_to_fit(); }
  // Bytes held for the entries and their texts.
  size_t MemoryBytes() const { return slots_.capacity() * sizeof(Slot) + texts_.capacity(); }

 private:
  struct Slot {
    uint32_t name_at = 0;  // offsets into texts_
    uint32_t path_at = 0;
    int32_t file_size = 0;
    int32_t packed_size = 0;
    int32_t data_offset = 0;
    uint32_t file_crc = 0;
    uint8_t name_length = 0;
    uint8_t path_length = 0;
    uint8_t stored = 0;
    uint8_t level = 0;
  };

  std::vector<Slot> slots_;
  std::string texts_;
};

}  // namespace archive

#endif  // ARCHIVE_ZLB_DIRECTORY_H_
