#ifndef ARCHIVE_ZLB_DECODER_H_
#define ARCHIVE_ZLB_DECODER_H_

// Reading a ZLB archive without writing anything: the validity check, the
// directory, and each entry's content as a stream of bytes. The archive
// reader component (TZLBArchive) extracts files on top of this; whatever
// only needs to look at an archive (list, test, verify) reads it here,
// from any platform::File: a file on disk, or bytes held in memory.
//
//   std::unique_ptr<platform::File> file = archive::OpenZlbFile(files, path);
//   archive::ZlbDirectory directory = archive::OpenZlb(*file);
//   archive::ZlbContent content(*file);
//   for (size_t i = 0; i < directory.size(); ++i) {
//     archive::ZlbEntryInfo entry = directory[i];  // name, path, size, CRC
//     uint32_t crc = content.Stream(entry, static_cast<int>(i),
//                                   [&](const uint8_t* data, size_t n) { /* use the bytes */ });
//     if (crc != entry.file_crc) ...;  // the content differs from its CRC
//   }
//
// Failures carry the reader's own texts (archive/zlb_messages.h); a failure
// of the file itself passes through unchanged. Whether an entry's name is
// one to write anywhere is for archive/zlb_names.h to say.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/zlb_directory.h"
#include "archive/zlb_format.h"
#include "archive/zlb_messages.h"
#include "platform/file_system.h"

namespace archive {
namespace zlb_detail {
class Inflater;
class WholeDecoder;
}  // namespace zlb_detail

// Reads until `n` bytes are in or the file ends; returns the count read.
size_t ReadFully(platform::File& file, uint8_t* buffer, size_t n);

// Opens an archive file for reading, others may read it too. Raises
// kArchiveNotFound when there is no such file and UnableToOpenFile when it
// cannot be opened.
std::unique_ptr<platform::File> OpenZlbFile(platform::FileSystem& files, const std::string& path);

// Reads the trailer and checks the CRC-32 of every byte before it, reading
// the file in large blocks. A zero-length file is an archive with no
// entries (its trailer all zero); a file too short for a trailer, or one
// whose CRC differs, raises kArchiveCorrupted.
TZLBTrailer VerifyZlb(platform::File& archive);

// The trailer alone, unchecked, for a reader that needs only the directory:
// the file's last bytes are read and no others. A file too short for a
// trailer raises kArchiveCorrupted; an empty one has no entries.
TZLBTrailer ReadZlbTrailer(platform::File& archive);

// Called after each step of up to 4096 bytes while a compressed directory
// is inflated, with the bytes delivered so far and the directory's size.
using ZlbDirectoryProgress = std::function<void(int64_t done, int64_t total)>;

// Loads the directory that `trailer` locates. Raises kUnableToReadFileList
// when it cannot be read in full; a declared size that the file could not
// deliver is refused before anything is inflated. A failure raised by
// `progress` passes through.
ZlbDirectory LoadZlbDirectory(platform::File& archive, const TZLBTrailer& trailer,
                              const ZlbDirectoryProgress& progress = nullptr);

// VerifyZlb, then LoadZlbDirectory.
ZlbDirectory OpenZlb(platform::File& archive);

// Each entry's content, one entry at a time, from the archive file (which
// it moves about in). One instance serves any number of entries.
class ZlbContent {
 public:
  // Receives the content in order, in pieces of any size.
  using Sink = std::function<void(const uint8_t* data, size_t n)>;

  explicit ZlbContent(platform::File& archive);
  ~ZlbContent();
  ZlbContent(const ZlbContent&) = delete;
  ZlbContent& operator=(const ZlbContent&) = delete;

  // Starts on `entry`'s content. Raises only when no inflater can be made.
  void Start(const ZlbEntryInfo& entry);
  // Delivers up to `n` more bytes into `out`, never past the entry's
  // size. Fewer than min(n, left()) only when the data ends early: a
  // damaged stream, one that ends or runs out of input before the size,
  // or stored data that runs past the end of the archive.
  size_t Read(uint8_t* out, size_t n);
  int64_t left() const { return left_; }

  // Start and Read to the end, handing every byte to `sink`; returns the
  // content's CRC-32. Raises FileIsCorrupt(index) when the data ends early.
  uint32_t Stream(const ZlbEntryInfo& entry, int index, const Sink& sink);

 private:
  platform::File& archive_;
  std::unique_ptr<zlb_detail::Inflater> inflater_;
  // A small entry decoded whole at Start (whole_size_ > 0), handed out
  // from whole_at_.
  std::unique_ptr<zlb_detail::WholeDecoder> whole_decoder_;
  std::unique_ptr<uint8_t[]> whole_;
  size_t whole_size_ = 0;
  size_t whole_at_ = 0;
  bool inflating_ = false;
  bool ended_ = false;  // the data ran out or broke off
  int64_t left_ = 0;
};

}  // namespace archive

#endif  // ARCHIVE_ZLB_DECODER_H_
