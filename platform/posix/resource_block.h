#ifndef PLATFORM_POSIX_RESOURCE_BLOCK_H_
#define PLATFORM_POSIX_RESOURCE_BLOCK_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {
namespace posix {

// The payload resources of a Linux build travel in a block appended to the
// executable, which the loader ignores:
//
//   data       the resources' bytes, back to back
//   directory  per resource: u32 type length, u32 name length, u64 offset of
//              its data from the block's start, u64 size, type, name
//   footer     the last 40 bytes of the file: 8-byte magic "RSRCBLK1",
//              u64 offset of the block in the file, u64 size of data and
//              directory, u64 offset of the directory in the block, u32
//              number of resources, u32 CRC-32 (zlib's) over data, directory
//              and the footer's bytes before the CRC itself
//
// All numbers are little-endian. Every offset and size is checked against
// the file before anything is read or allocated.

constexpr size_t kResourceFooterSize = 40;

// Random access to the bytes of a file (an executable), so the decoder can
// be fed from disk or from memory.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() = 0;
  // Fills `buffer` with the `n` bytes at `offset`; raises platform::Exception
  // when they cannot all be read.
  virtual void ReadAt(uint64_t offset, void* buffer, size_t n) = 0;
};

// A host file opened read-only; raises platform::Exception when it cannot be
// opened.
class HostFileSource : public ByteSource {
 public:
  explicit HostFileSource(const std::string& host_path);
  ~HostFileSource() override;
  HostFileSource(const HostFileSource&) = delete;
  HostFileSource& operator=(const HostFileSource&) = delete;

  uint64_t Size() override;
  void ReadAt(uint64_t offset, void* buffer, size_t n) override;

 private:
  std::string path_;
  int fd_;
};

struct ResourceEntry {
  std::string name, type;
  uint64_t offset = 0;  // of the bytes, from the start of the file
  uint64_t size = 0;
};

struct ResourceBlock {
  bool present = false;     // false: the file carries no block at all
  uint64_t start = 0;       // where the block starts (the file's size when absent)
  std::vector<ResourceEntry> entries;
};

// What ReadResourceBlock checks of a block.
enum class BlockCheck {
  kWhole,   // its layout, and the CRC over every byte of it
  kLayout,  // its layout alone, reading the footer and the directory only: for
            // a run that reads a few resources, or parts of them, and writes
            // nothing from them
};

// Reads and checks the block at the end of `source`. A file without the
// footer's magic has no block. Raises platform::Exception naming `path` when
// the block is damaged: sizes that do not fit the file, a malformed
// directory, a wrong CRC (when `check` is kWhole).
ResourceBlock ReadResourceBlock(ByteSource& source, const std::string& path,
                                BlockCheck check = BlockCheck::kWhole);

// One resource to attach: its name, type and the host file holding its bytes.
struct ResourceInput {
  std::string name, type, host_path;
};

// Writes `output` as a copy of the executable `input` (without the resource
// block it may already carry) followed by a new block holding `resources`.
// The copy keeps the input's permission bits and replaces `output` only once
// complete (so `output` may be `input`). Raises platform::Exception on an I/O
// failure, a damaged existing block, or a name and type given twice.
void AttachResources(const std::string& input, const std::vector<ResourceInput>& resources,
                     const std::string& output);

}  // namespace posix
}  // namespace platform

#endif  // PLATFORM_POSIX_RESOURCE_BLOCK_H_
