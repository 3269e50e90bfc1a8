#ifndef ARCHIVE_ZLB_WRITER_H_
#define ARCHIVE_ZLB_WRITER_H_

// Builds ZLB archives for publishers and for tests: every layout the reader
// accepts (deflated or stored entries, compressed or plain directory, the
// 41-byte empty archive in front). It sits beside the reader but in a
// library of its own: the setup program only reads.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archive/zlb_format.h"
#include "platform/file_system.h"

namespace archive {

// How one entry's content is put into the archive.
struct ZlbEntryMode {
  bool stored = false;  // copy the bytes as they are
  int level = 9;        // zlib level 0..9 when deflated
};

struct ZlbLayout {
  // The directory as one zlib stream (level 9 writes 78 DA, level 6 78 9C,
  // as zlib marks its levels) or as plain 530-byte records.
  bool compress_directory = true;
  int directory_level = 9;
  // Start the file with a complete archive of no entries (an 8-byte empty
  // zlib stream and its trailer), as some shipped archives do.
  bool empty_prefix = false;
  int prefix_level = 9;
};

class ZlbWriter {
 public:
  // Receives the archive's bytes in order.
  using Sink = std::function<void(const void* data, size_t n)>;
  // Delivers up to n bytes of an entry's content; 0 at its end.
  using Source = std::function<size_t(void* buffer, size_t n)>;

  ZlbWriter(Sink sink, const ZlbLayout& layout);
  ZlbWriter(const ZlbWriter&) = delete;
  ZlbWriter& operator=(const ZlbWriter&) = delete;

  // Appends one entry. `name` and `path` are taken as given (up to 255
  // characters each), so tests can also write names a reader must refuse.
  // Raises platform::Exception when a text is too long or the archive would
  // reach 2 GiB, which its signed 32-bit offsets cannot address.
  void Add(const std::string& name, const std::string& path, const Source& content,
           const ZlbEntryMode& mode);
  void AddBytes(const std::string& name, const std::string& path, const std::string& content,
                const ZlbEntryMode& mode);
  // Appends every file below the Windows folder `folder` of `files`, with
  // FilePath "\sub\folder\" (empty for the folder itself), files before
  // subfolders, each group in byte order of the names.
  void AddFolder(platform::FileSystem& files, const std::string& folder,
                 const std::function<ZlbEntryMode(const std::string& name)>& mode_for);
  // Writes the directory and the trailer. Nothing may be added afterwards.
  void Finish();

  const std::vector<TZLBEntry>& entries() const { return entries_; }

 private:
  void Emit(const void* data, size_t n);
  // Deflates `content` at `level` into the archive; returns the bytes written.
  int64_t Deflate(const Source& content, int level, uint32_t* crc, int64_t* size);
  void AddFolderTree(platform::FileSystem& files, const std::string& folder,
                     const std::string& relative,
                     const std::function<ZlbEntryMode(const std::string& name)>& mode_for);

  Sink sink_;
  ZlbLayout layout_;
  int64_t offset_ = 0;
  uint32_t crc_ = 0;  // running CRC-32 of everything emitted
  std::vector<TZLBEntry> entries_;
  bool finished_ = false;
};

// Builds a whole archive in memory.
std::string BuildZlb(const ZlbLayout& layout, const std::function<void(ZlbWriter&)>& fill);

// Stores a fresh ArchiveCRC in the trailer of an archive held in memory, so a
// test can alter a field and still pass the validity test.
void ResealZlb(std::string* archive_bytes);

// Whether `name` matches `pattern` with * and ?, ignoring ASCII letter case
// as Windows file names do.
bool MatchesGlob(const std::string& pattern, const std::string& name);

}  // namespace archive

#endif  // ARCHIVE_ZLB_WRITER_H_
