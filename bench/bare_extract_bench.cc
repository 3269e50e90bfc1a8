// The floors that bench/extract_peers sets `zlb extract` against, each a
// whole process so that it can be timed beside the other programs:
//
//   bare_extract_bench zlib ARCHIVE OUT       each entry inflated with zlib
//                                             into its file, 64 KiB at a time
//   bare_extract_bench libdeflate ARCHIVE OUT each entry decoded whole with
//                                             libdeflate into its file
//   bare_extract_bench chosen ARCHIVE OUT     libdeflate up to 1 MiB, zlib
//                                             above, as the reader chooses
//   bare_extract_bench write ARCHIVE OUT      the same files written from
//                                             memory, nothing decoded
//   bare_extract_bench decode ARCHIVE         each entry decoded as in
//                                             "chosen", nothing written
//   bare_extract_bench crc ARCHIVE            a CRC-32 read of the whole
//                                             archive in 128 KiB pieces
//   bare_extract_bench crc-tree FOLDER        a CRC-32 read of every file
//                                             below FOLDER
//
// No checks, no link safety, no letter case: only what a program that
// trusts its input and wants the bytes must do. The CRC-32 is libdeflate's
// where it is built with it, zlib's otherwise.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>
#ifdef SETUP_WITH_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/zlb_format.h"

namespace {

uint32_t Crc(uint32_t crc, const uint8_t* data, size_t n) {
#ifdef SETUP_WITH_LIBDEFLATE
  return libdeflate_crc32(crc, data, n);
#else
  return static_cast<uint32_t>(crc32(crc, data, static_cast<uInt>(n)));
#endif
}

bool ReadAt(int fd, int64_t offset, void* buffer, size_t n) {
  return pread(fd, buffer, n, offset) == static_cast<ssize_t>(n);
}

std::vector<archive::TZLBEntry> Directory(int fd) {
  const int64_t size = lseek(fd, 0, SEEK_END);
  uint8_t tb[archive::kTrailerSize];
  ReadAt(fd, size - archive::kTrailerSize, tb, sizeof tb);
  const archive::TZLBTrailer t = archive::DecodeTrailer(tb);
  std::vector<uint8_t> packed(static_cast<size_t>(size - archive::kTrailerSize - t.DirectoryOffset));
  ReadAt(fd, t.DirectoryOffset, packed.data(), packed.size());
  std::vector<uint8_t> records(static_cast<size_t>(t.EntryCount) * archive::kEntrySize);
  uLongf len = records.size();
  if (t.DirectoryCompressed)
    uncompress(records.data(), &len, packed.data(), packed.size());
  else
    records = packed;
  std::vector<archive::TZLBEntry> entries;
  for (int i = 0; i < t.EntryCount; ++i)
    entries.push_back(archive::DecodeEntry(records.data() + i * archive::kEntrySize));
  return entries;
}

// Opens the entry's file below `out`, making its folder when it is new.
int OpenOutput(const std::string& out, const archive::TZLBEntry& e, std::string* last_folder) {
  std::string folder = out + e.FilePath.str();
  for (char& c : folder)
    if (c == '\\') c = '/';
  if (folder != *last_folder) {
    std::filesystem::create_directories(folder);
    *last_folder = folder;
  }
  return open((folder + "/" + e.FileName.str()).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
              0644);
}

int Extract(const std::string& mode, const std::string& path, const std::string& out) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 1;
  const std::vector<archive::TZLBEntry> entries = Directory(fd);
  std::vector<uint8_t> in(64 * 1024), buf(64 * 1024);
  std::string last_folder;
#ifdef SETUP_WITH_LIBDEFLATE
  libdeflate_decompressor* whole = libdeflate_alloc_decompressor();
#endif
  uint32_t sum = 0;
  for (const archive::TZLBEntry& e : entries) {
    const int w = out.empty() ? -1 : OpenOutput(out, e, &last_folder);
    const size_t size = static_cast<size_t>(e.FileSize);
    if (mode == "write" || e.Stored) {
      if (buf.size() < size) buf.resize(size);
      if (e.Stored && !ReadAt(fd, e.DataOffset, buf.data(), size)) return 1;
      if (w >= 0 && size > 0 && write(w, buf.data(), size) < 0) return 1;
#ifdef SETUP_WITH_LIBDEFLATE
    } else if (mode == "libdeflate" || (mode != "zlib" && size <= (1u << 20))) {
      in.resize(size + size / 8 + 1024);
      buf.resize(size);
      const ssize_t got = pread(fd, in.data(), in.size(), e.DataOffset);
      size_t done = 0;
      if (got < 0 || libdeflate_zlib_decompress(whole, in.data(), static_cast<size_t>(got),
                                                buf.data(), size, &done) != LIBDEFLATE_SUCCESS)
        return 1;
      if (w < 0)
        sum += size > 0 ? buf[0] : 0;
      else if (size > 0 && write(w, buf.data(), size) < 0)
        return 1;
#endif
    } else {
      z_stream z{};
      inflateInit(&z);
      int64_t pos = e.DataOffset;
      size_t left = size;
      int ret = Z_OK;
      while (ret != Z_STREAM_END && left > 0) {
        if (z.avail_in == 0) {
          const ssize_t got = pread(fd, in.data(), in.size(), pos);
          if (got <= 0) break;
          pos += got;
          z.next_in = in.data();
          z.avail_in = static_cast<uInt>(got);
        }
        z.next_out = buf.data();
        z.avail_out = static_cast<uInt>(std::min(buf.size(), left));
        const size_t asked = z.avail_out;
        ret = inflate(&z, Z_NO_FLUSH);
        if (ret != Z_OK && ret != Z_STREAM_END) break;
        const size_t made = asked - z.avail_out;
        left -= made;
        if (w < 0)
          sum += buf[0];
        else if (write(w, buf.data(), made) < 0)
          return 1;
      }
      inflateEnd(&z);
    }
    if (w >= 0) close(w);
  }
  close(fd);
  return sum == 1 ? 1 : 0;  // keeps the work of "decode" from being dropped
}

uint32_t CrcFile(const std::string& path, std::vector<uint8_t>& block) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  uint32_t crc = 0;
  for (ssize_t got; (got = read(fd, block.data(), block.size())) > 0;)
    crc = Crc(crc, block.data(), static_cast<size_t>(got));
  close(fd);
  return crc;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s zlib|libdeflate|chosen|write|decode|crc|crc-tree PATH [OUT]\n",
                 argv[0]);
    return 2;
  }
  const std::string mode = argv[1], path = argv[2];
  std::vector<uint8_t> block(128 * 1024);
  if (mode == "crc") return CrcFile(path, block) == 1 ? 1 : 0;
  if (mode == "crc-tree") {
    uint32_t all = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(path))
      if (e.is_regular_file()) all ^= CrcFile(e.path().string(), block);
    return all == 1 ? 1 : 0;
  }
  if (mode == "decode") return Extract(mode, path, "");
  if (argc < 4) return 2;
  return Extract(mode, path, argv[3]);
}
