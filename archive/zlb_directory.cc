/*
 * Packs each decoded record into a small slot of numbers plus offsets into one growing string, and
 * rebuilds either a view or a full record from that slot on request. Append is the one place that
 * adds slots and texts. It or Trim may move the string, so views taken from operator[] are good
 * only until the next such call.
 */
#include "archive/zlb_directory.h"

namespace archive {

// `i` must be below size(), as nothing here checks it.
ZlbEntryInfo ZlbDirectory::operator[](size_t i) const {
  const Slot& s = slots_[i];
  ZlbEntryInfo e;
  e.name = std::string_view(texts_).substr(s.name_at, s.name_length);
  e.path = std::string_view(texts_).substr(s.path_at, s.path_length);
  e.file_size = s.file_size;
  e.packed_size = s.packed_size;
  e.data_offset = s.data_offset;
  e.file_crc = s.file_crc;
  e.stored = s.stored != 0;
  e.level = s.level;
  return e;
}

TZLBEntry ZlbDirectory::Record(size_t i) const {
  const Slot& s = slots_[i];
  TZLBEntry e;
  e.FileName.assign(texts_.substr(s.name_at, s.name_length));
  e.FilePath.assign(texts_.substr(s.path_at, s.path_length));
  e.FileSize = s.file_size;
  e.PackedSize = s.packed_size;
  e.DataOffset = s.data_offset;
  e.FileCRC = s.file_crc;
  e.Stored = s.stored;
  e.Level = s.level;
  return e;
}

void ZlbDirectory::Append(const uint8_t* record) {
  const TZLBEntry e = DecodeEntry(record);
  Slot s;
  s.name_length = e.FileName.Length;
  s.path_length = e.FilePath.Length;
  const std::string_view path(e.FilePath.Chars.data(), s.path_length);
  // Entries of one folder follow each other, so comparing with the last
  // entry's folder finds nearly every repeat.
  if (!slots_.empty() && std::string_view(texts_).substr(slots_.back().path_at,
                                                         slots_.back().path_length) == path) {
    // With "\D5\" and "a.txt" first, the path sits at 0 and the name at 4; "b.txt" of the same
    // folder reuses 0 and goes to 9.
    s.path_at = slots_.back().path_at;
  } else {
    s.path_at = static_cast<uint32_t>(texts_.size());
    texts_.append(path);
  }
  s.name_at = static_cast<uint32_t>(texts_.size());
  texts_.append(e.FileName.Chars.data(), s.name_length);
  s.file_size = e.FileSize;
  s.packed_size = e.PackedSize;
  s.data_offset = e.DataOffset;
  s.file_crc = e.FileCRC;
  s.stored = e.Stored;
  s.level = e.Level;
  slots_.push_back(s);
}

}  // namespace archive
