/*
 * Writes an archive front to back through a sink, never seeking: entry data goes out as it is
 * added, while the records wait in entries_ until Finish writes the directory and the trailer.
 * Archive bytes pass through Emit, which keeps offset_ and crc_ in step with the sink, so offsets
 * and the final checksum need no second pass. Entries therefore have to be added before Finish,
 * which may run once. The last functions build an archive in memory, renew a changed one's
 * checksum and match file names.
 */
#include "archive/zlb_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/exception.h"

namespace archive {
namespace {

constexpr size_t kBufferSize = 64 * 1024;
// Offsets and sizes are signed 32-bit fields.
constexpr int64_t kMaxArchive = std::numeric_limits<int32_t>::max();

// `stored` is tested first, so the level has no say for a stored entry. Levels 2 to 8 all become
// fcDefault.
archive::TFileCompressionLevel LevelOf(const ZlbEntryMode& mode) {
  if (mode.stored) return archive::fcNone;
  if (mode.level >= 9) return archive::fcMaximum;
  if (mode.level <= 1) return archive::fcFastest;
  return archive::fcDefault;
}

// A record has one length byte per text, and assign() would silently cut a longer one.
void CheckText(const std::string& text) {
  if (text.size() > 255) throw platform::Exception("Name too long for an archive entry: " + text);
}

void CheckLevel(int level) {
  if (level < 0 || level > 9) throw platform::Exception("Compression level must be 0 to 9");
}

}  // namespace

ZlbWriter::ZlbWriter(Sink sink, const ZlbLayout& layout) : sink_(std::move(sink)), layout_(layout) {
  if (layout_.empty_prefix) {
    CheckLevel(layout_.prefix_level);
    // The nested writer counts its own offset and CRC from zero, yet its bytes pass through this
    // writer's Emit and count here too. At level 9 it writes an 8-byte directory stream and a
    // 33-byte trailer, so the first real entry starts at 41. Its own layout asks for no prefix,
    // which ends the recursion.
    ZlbWriter empty([this](const void* p, size_t n) { Emit(p, n); },
                    ZlbLayout{true, layout_.prefix_level, false, 9});
    empty.Finish();
  }
}

void ZlbWriter::Emit(const void* data, size_t n) {
  // Checked before anything changes, so a refused block reaches neither the checksum nor the sink.
  // At offset 2147483000, 647 more bytes fit and 648 throw.
  if (offset_ + static_cast<int64_t>(n) > kMaxArchive)
    throw platform::Exception("The archive would reach 2 GiB, more than its offsets can address");
  crc_ = static_cast<uint32_t>(crc32(crc_, static_cast<const Bytef*>(data), static_cast<uInt>(n)));
  offset_ += static_cast<int64_t>(n);
  sink_(data, n);
}

// Pulls `content` until it returns 0 and emits the zlib stream as it forms. The CRC and size of
// the unpacked bytes are added to what the caller passes in, so both must start at 0; the packed
// size is returned.
int64_t ZlbWriter::Deflate(const Source& content, int level, uint32_t* crc, int64_t* size) {
  z_stream z{};
  if (deflateInit(&z, level) != Z_OK) throw platform::Exception("Out of memory");
  // Frees zlib's state on every way out, also when `content` or Emit throws.
  std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&z, deflateEnd);
  std::vector<uint8_t> in(kBufferSize), out(kBufferSize);
  int64_t packed = 0;
  int flush = Z_NO_FLUSH;
  while (flush != Z_FINISH) {
    size_t got = content(in.data(), in.size());
    // The end shows only as an empty read, so the finishing call brings no new input and just
    // flushes what zlib still holds. Empty content takes this path at once and still yields a
    // complete stream.
    if (got == 0) flush = Z_FINISH;
    *crc = static_cast<uint32_t>(crc32(*crc, in.data(), static_cast<uInt>(got)));
    *size += static_cast<int64_t>(got);
    z.next_in = in.data();
    z.avail_in = static_cast<uInt>(got);
    // A completely filled output buffer may mean more is waiting, so deflate runs again until it
    // leaves room.
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, flush);  // cannot fail with a valid stream and room to write
      size_t have = out.size() - z.avail_out;
      Emit(out.data(), have);
      packed += static_cast<int64_t>(have);
    } while (z.avail_out == 0);
  }
  return packed;
}

void ZlbWriter::Add(const std::string& name, const std::string& path, const Source& content,
                    const ZlbEntryMode& mode) {
  if (finished_) throw platform::Exception("The archive is already finished");
  CheckText(name);
  CheckText(path);
  TZLBEntry e;
  e.FileName.assign(name);
  e.FilePath.assign(path);
  // Taken before any data is emitted, since Emit moves offset_ on. Emit's limit keeps it within 32
  // bits.
  e.DataOffset = static_cast<int32_t>(offset_);
  e.Stored = mode.stored ? 1 : 0;
  e.Level = LevelOf(mode);
  uint32_t crc = 0;
  int64_t size = 0, packed = 0;
  if (mode.stored) {
    std::vector<uint8_t> buffer(kBufferSize);
    while (size_t got = content(buffer.data(), buffer.size())) {
      crc = static_cast<uint32_t>(crc32(crc, buffer.data(), static_cast<uInt>(got)));
      Emit(buffer.data(), got);
      size += static_cast<int64_t>(got);
    }
    packed = size;
  } else {
    CheckLevel(mode.level);
    packed = Deflate(content, mode.level, &crc, &size);
  }
  // Both stay below the archive's own size, already checked by Emit, except
  // a content that deflates well below 2 GiB but is larger itself.
  if (size > kMaxArchive) throw platform::Exception("A file of 2 GiB or more cannot be stored: " + name);
  e.FileSize = static_cast<int32_t>(size);
  e.PackedSize = static_cast<int32_t>(packed);
  e.FileCRC = crc;
  // Recorded last: if reading or writing throws, the bytes already emitted stay but no entry names
  // them.
  entries_.push_back(e);
}

void ZlbWriter::AddBytes(const std::string& name, const std::string& path,
                         const std::string& content, const ZlbEntryMode& mode) {
  // `pos` lives across the calls to the lambda: 100,000 bytes go out as 65,536, then 34,464, then
  // 0, which ends the entry.
  size_t pos = 0;
  Add(name, path,
      [&](void* buffer, size_t n) {
        size_t take = std::min(n, content.size() - pos);
        std::memcpy(buffer, content.data() + pos, take);
        pos += take;
        return take;
      },
      mode);
}

void ZlbWriter::AddFolder(platform::FileSystem& files, const std::string& folder,
                          const std::function<ZlbEntryMode(const std::string& name)>& mode_for) {
  // Trailing separators go because the walk adds its own backslash before each name.
  std::string root = folder;
  while (!root.empty() && (root.back() == '\\' || root.back() == '/')) root.pop_back();
  AddFolderTree(files, root, "\\", mode_for);
}

void ZlbWriter::AddFolderTree(platform::FileSystem& files, const std::string& folder,
                              const std::string& relative,
                              const std::function<ZlbEntryMode(const std::string& name)>& mode_for) {
  std::vector<std::string> names, folders;
  platform::FindData found;
  auto find = files.FindFirst(folder + "\\*.*",
                              platform::kAttrDirectory | platform::kAttrHidden | platform::kAttrSystem,
                              &found);
  // A search that finds nothing does not tell an empty folder from a missing one, so the folder
  // itself is asked for.
  if (!find && !files.FolderExists(folder)) throw platform::Exception("Folder not found: " + folder);
  if (find) {
    do {
      if (found.name == "." || found.name == "..") continue;
      (found.attributes & platform::kAttrDirectory ? folders : names).push_back(found.name);
    } while (find->Next(&found));
  }
  // Sorting makes the archive's order independent of the file system's listing order. It compares
  // bytes, so "B" comes before "a".
  std::sort(names.begin(), names.end());
  std::sort(folders.begin(), folders.end());
  // Files of the root itself carry an empty FilePath.
  const std::string path = relative == "\\" ? std::string() : relative;
  for (const std::string& name : names) {
    auto in = files.OpenFile(folder + "\\" + name, platform::ShareMode::kDenyWrite);
    // Add reads the content to its end before it returns, so the lambda may refer to the local
    // `in`.
    Add(name, path, [&](void* buffer, size_t n) { return in->Read(buffer, n); }, mode_for(name));
  }
  // Subfolders follow the files, which keeps one folder's entries together. From the root, "D5"
  // gives "\D5\", and "Sub" below it "\D5\Sub\".
  for (const std::string& sub : folders)
    AddFolderTree(files, folder + "\\" + sub, relative + sub + "\\", mode_for);
}

void ZlbWriter::Finish() {
  if (finished_) throw platform::Exception("The archive is already finished");
  // Set before anything is written, so a Finish that throws midway cannot be run again.
  finished_ = true;
  archive::TZLBTrailer t;
  t.EntryCount = static_cast<int32_t>(entries_.size());
  t.FormatWord = 1;
  t.DirectoryOffset = static_cast<int32_t>(offset_);
  t.DirectoryCompressed = layout_.compress_directory ? 1 : 0;
  std::vector<uint8_t> records(entries_.size() * archive::kEntrySize);
  for (size_t i = 0; i < entries_.size(); ++i)
    archive::EncodeEntry(entries_[i], records.data() + i * archive::kEntrySize);
  int64_t start = offset_;
  if (layout_.compress_directory) {
    CheckLevel(layout_.directory_level);
    size_t pos = 0;
    // Deflate reports these for entries; the trailer has no field for the unpacked directory's CRC
    // or size.
    uint32_t ignored_crc = 0;
    int64_t ignored_size = 0;
    Deflate(
        [&](void* buffer, size_t n) {
          size_t take = std::min(n, records.size() - pos);
          // An empty directory has no storage at all: memcpy must not see
          // its null pointer, even for no bytes.
          if (take > 0) std::memcpy(buffer, records.data() + pos, take);
          pos += take;
          return take;
        },
        layout_.directory_level, &ignored_crc, &ignored_size);
  } else {
    Emit(records.data(), records.size());
  }
  // The size as written, so the packed one for a compressed directory; one plain entry gives 530.
  t.DirectorySize = static_cast<uint32_t>(offset_ - start);
  // Read before the trailer is emitted, because that Emit changes crc_ as well.
  t.ArchiveCRC = crc_;
  uint8_t bytes[archive::kTrailerSize];
  archive::EncodeTrailer(t, bytes);
  Emit(bytes, sizeof bytes);
}

std::string BuildZlb(const ZlbLayout& layout, const std::function<void(ZlbWriter&)>& fill) {
  std::string out;
  ZlbWriter writer([&](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); },
                   layout);
  fill(writer);
  writer.Finish();
  return out;
}

// Recomputes the CRC after the bytes before the trailer were edited. It is the trailer's first
// field, so only the four bytes at `body` change; a string too short for a trailer is left alone.
void ResealZlb(std::string* archive_bytes) {
  if (archive_bytes->size() < archive::kTrailerSize) return;
  size_t body = archive_bytes->size() - archive::kTrailerSize;
  uint32_t crc = static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(archive_bytes->data()), static_cast<uInt>(body)));
  auto* trailer = reinterpret_cast<uint8_t*>(&(*archive_bytes)[body]);
  archive::zlb_detail::PutU32(trailer, crc);
}

bool MatchesGlob(const std::string& pattern, const std::string& name) {
  // Iterative matcher: remembers the last * to retry from, so it runs in
  // O(pattern × name) at worst.
  size_t p = 0, n = 0, star = std::string::npos, resume = 0;
  auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string::npos) {
      // Lets the last * take one more character and retries from there. "*.txt" on "a.txt.txt"
      // first matches the inner ".txt", has name left over, and comes back here until the final
      // ".txt" fits.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace archive
