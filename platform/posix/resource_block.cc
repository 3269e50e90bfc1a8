/*
 * Reads and writes the block of resources that follows a program's own bytes in its executable.
 * Reading starts at the footer: its magic decides whether there is a block, its numbers are tested
 * against the file size, and then the directory is walked entry by entry. Writing runs the other
 * way: AttachResources asks ReadResourceBlock where the program ends, copies that much, streams
 * the resources while it builds the directory in memory, and appends directory and footer. Both
 * sides run one CRC through data, directory and footer in that order, so they must change
 * together.
 */
#include "platform/posix/resource_block.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <libdeflate.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/codepage.h"
#include "platform/exception.h"
#include "platform/posix/host_output_file.h"

namespace platform {
namespace posix {
namespace {

const char kMagic[8] = {'R', 'S', 'R', 'C', 'B', 'L', 'K', '1'};
constexpr size_t kEntryFixedSize = 24;
// A resource name or type is at most 65535 characters, as in a Windows
// executable's resource directory.
constexpr uint32_t kMaxNameLength = 65535;
constexpr size_t kChunk = 64 * 1024;

uint32_t Get32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t Get64(const unsigned char* p) { return Get32(p) | uint64_t(Get32(p + 4)) << 32; }
void Put32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void Put64(unsigned char* p, uint64_t v) {
  Put32(p, static_cast<uint32_t>(v));
  Put32(p + 4, static_cast<uint32_t>(v >> 32));
}

// The same CRC-32 as zlib's crc32, folded with carry-less multiplication:
// the check reads the whole payload, and zlib's routine took most of a
// --list's time.
uint32_t Crc(uint32_t crc, const void* data, size_t n) { return libdeflate_crc32(crc, data, n); }

[[noreturn]] void Damaged(const std::string& path, const char* what) {
  throw Exception("The resource block of \"" + path + "\" is damaged: " + what + ".");
}

[[noreturn]] void HostFailure(const char* action, const std::string& path) {
  throw Exception(std::string("Cannot ") + action + " \"" + path + "\". " + std::strerror(errno));
}

}  // namespace

HostFileSource::HostFileSource(const std::string& host_path) : path_(host_path) {
  fd_ = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) HostFailure("open file", host_path);
}

HostFileSource::~HostFileSource() { ::close(fd_); }

uint64_t HostFileSource::Size() {
  struct stat st;
  if (::fstat(fd_, &st) != 0) HostFailure("read file", path_);
  return static_cast<uint64_t>(st.st_size);
}

// pread may return fewer bytes than asked for, so the loop goes on from where it stopped. Zero
// bytes mean the end of the file; without the exception the loop would not end.
void HostFileSource::ReadAt(uint64_t offset, void* buffer, size_t n) {
  char* p = static_cast<char*>(buffer);
  while (n > 0) {
    ssize_t got = ::pread(fd_, p, n, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) HostFailure("read file", path_);
    if (got == 0) throw Exception("Cannot read file \"" + path_ + "\". It ends early.");
    p += got, n -= static_cast<size_t>(got), offset += static_cast<uint64_t>(got);
  }
}

ResourceBlock ReadResourceBlock(ByteSource& source, const std::string& path, BlockCheck check) {
  ResourceBlock block;
  const uint64_t file_size = source.Size();
  // Stays the file size on the returns for a file without a block, so AttachResources then copies
  // the whole file.
  block.start = file_size;
  unsigned char footer[kResourceFooterSize];
  if (file_size < kResourceFooterSize) return block;
  source.ReadAt(file_size - kResourceFooterSize, footer, sizeof footer);
  if (std::memcmp(footer, kMagic, sizeof kMagic) != 0) return block;

  const uint64_t start = Get64(footer + 8), size = Get64(footer + 16), directory = Get64(footer + 24);
  const uint32_t count = Get32(footer + 32), crc = Get32(footer + 36);
  const uint64_t room = file_size - kResourceFooterSize;
  // `size > room` comes first so that the subtraction cannot wrap. In a 98-byte file room is 58,
  // and a size of 36 demands a start of 22.
  if (size > room || start != room - size) Damaged(path, "its size does not match the file");
  if (directory > size) Damaged(path, "its directory lies outside it");
  // Counts fixed parts alone: 26 bytes of directory hold 26 / 24 = 1 entry at most. Names take
  // space too, so the loop tests again.
  if (count > (size - directory) / kEntryFixedSize) Damaged(path, "its directory is too short");

  if (check == BlockCheck::kWhole) {
    uint32_t actual = 0;
    std::unique_ptr<unsigned char[]> chunk(new unsigned char[kChunk]);
    for (uint64_t done = 0; done < size;) {
      size_t n = static_cast<size_t>(std::min<uint64_t>(kChunk, size - done));
      source.ReadAt(start + done, chunk.get(), n);
      actual = Crc(actual, chunk.get(), n);
      done += n;
    }
    actual = Crc(actual, footer, kResourceFooterSize - 4);
    if (actual != crc) Damaged(path, "its checksum does not match");
  }

  // Never passes `size`, since it grows only after a test of what is left; `size - at` thus cannot
  // wrap.
  uint64_t at = directory;  // from the block's start
  for (uint32_t i = 0; i < count; ++i) {
    unsigned char fixed[kEntryFixedSize];
    if (size - at < kEntryFixedSize) Damaged(path, "its directory is too short");
    source.ReadAt(start + at, fixed, sizeof fixed);
    at += kEntryFixedSize;
    const uint32_t type_length = Get32(fixed), name_length = Get32(fixed + 4);
    const uint64_t offset = Get64(fixed + 8), bytes = Get64(fixed + 16);
    if (type_length > kMaxNameLength || name_length > kMaxNameLength ||
        size - at < uint64_t(type_length) + name_length)
      Damaged(path, "a name in its directory is too long");
    // The data ends where the directory begins. An empty resource may sit right at that end.
    if (offset > directory || bytes > directory - offset) Damaged(path, "a resource lies outside its data");
    ResourceEntry entry;
    entry.type.resize(type_length);
    entry.name.resize(name_length);
    source.ReadAt(start + at, &entry.type[0], type_length);
    source.ReadAt(start + at + type_length, &entry.name[0], name_length);
    at += uint64_t(type_length) + name_length;
    entry.offset = start + offset;
    entry.size = bytes;
    block.entries.push_back(std::move(entry));
  }
  if (at != size) Damaged(path, "its directory has bytes to spare");
  block.present = true;
  block.start = start;
  return block;
}

void AttachResources(const std::string& input, const std::vector<ResourceInput>& resources,
                     const std::string& output) {
  // Names are tested before a file is opened or written. The comparison ignores case, so "Setup"
  // and "SETUP" of one type clash.
  for (size_t i = 0; i < resources.size(); ++i) {
    const ResourceInput& r = resources[i];
    if (r.name.size() > kMaxNameLength || r.type.size() > kMaxNameLength)
      throw Exception("The resource name \"" + r.name + "\" is too long.");
    for (size_t j = 0; j < i; ++j) {
      if (AnsiEqualNoCase(resources[j].name, r.name) && AnsiEqualNoCase(resources[j].type, r.type))
        throw Exception("The resource \"" + r.name + "\" of type \"" + r.type + "\" is given twice.");
    }
  }

  HostFileSource executable(input);
  struct stat st;
  if (::stat(input.c_str(), &st) != 0) HostFailure("open file", input);
  // The default whole check runs here, so a damaged block stops the work before the output is
  // begun. Leaving out what follows `start` drops the old block.
  const uint64_t program_size = ReadResourceBlock(executable, input).start;

  HostOutputFile out(output);
  std::unique_ptr<unsigned char[]> chunk(new unsigned char[kChunk]);
  // Copies the first `n` bytes of `from`. The program is copied without a CRC, because the
  // checksum covers the block alone.
  auto copy = [&](ByteSource& from, uint64_t n, uint32_t* crc) {
    for (uint64_t done = 0; done < n;) {
      size_t piece = static_cast<size_t>(std::min<uint64_t>(kChunk, n - done));
      from.ReadAt(done, chunk.get(), piece);
      if (crc) *crc = Crc(*crc, chunk.get(), piece);
      out.Write(chunk.get(), piece);
      done += piece;
    }
  };
  copy(executable, program_size, nullptr);

  uint32_t crc = 0;
  std::string directory;
  for (const ResourceInput& r : resources) {
    HostFileSource bytes(r.host_path);
    // Asked once and used for both the entry and the copy: a file that shrinks meanwhile raises an
    // exception, and bytes added to it are left out.
    const uint64_t size = bytes.Size();
    unsigned char fixed[kEntryFixedSize];
    Put32(fixed, static_cast<uint32_t>(r.type.size()));
    Put32(fixed + 4, static_cast<uint32_t>(r.name.size()));
    // Must be taken before the copy below, while the output still ends where this resource starts.
    Put64(fixed + 8, out.written() - program_size);
    Put64(fixed + 16, size);
    directory.append(reinterpret_cast<const char*>(fixed), sizeof fixed);
    directory += r.type + r.name;
    copy(bytes, size, &crc);
  }
  const uint64_t directory_offset = out.written() - program_size;
  crc = Crc(crc, directory.data(), directory.size());
  out.Write(directory.data(), directory.size());

  unsigned char footer[kResourceFooterSize];
  std::memcpy(footer, kMagic, sizeof kMagic);
  Put64(footer + 8, program_size);
  // The footer is not written yet, so the count ends with the directory. A 22-byte program, 10
  // data bytes and a 26-byte directory give a size of 36 and a directory offset of 10.
  Put64(footer + 16, out.written() - program_size);
  Put64(footer + 24, directory_offset);
  Put32(footer + 32, static_cast<uint32_t>(resources.size()));
  // Has to come last, as it covers the 36 footer bytes set above.
  Put32(footer + 36, Crc(crc, footer, kResourceFooterSize - 4));
  out.Write(footer, sizeof footer);
  out.Commit(st.st_mode & 07777);
}

}  // namespace posix
}  // namespace platform
