#include "archive/zlib_archive.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/exception.h"
#include "platform/folders.h"

namespace archive {

const char kArchiveNotFound[] = "Archive file not found";
const char kArchiveCorrupted[] = "The archive file appears to be corrupted";
const char kUnableToReadFileList[] = "Unable to read archive file list";
const char kNoArchiveOpen[] = "No archive is currently open";
const char kIndexOutOfBounds[] = "Index out of bounds";
const char kUnableToCreatePath[] = "Unable to create destination path";

std::string UnableToOpenFile(const std::string& file_name) {
  return "Unable to open file (" + file_name + ")";
}

std::string FileIsCorrupt(int index) { return "File (" + std::to_string(index) + ") is corrupt"; }

// long double is the x87 format with a 64-bit mantissa on x86; the figures
// the events report depend on that precision (53 / 100 * 100 comes out just
// below 53 there).
int RoundedPercentage(int64_t done, int64_t total) {
  long double quotient = static_cast<long double>(done) / static_cast<long double>(total);
  return static_cast<int>(std::nearbyint(quotient * 100.0L));  // default mode: half to even
}

int TruncatedPercentage(int64_t done, int64_t total) {
  long double quotient = static_cast<long double>(done) / static_cast<long double>(total);
  return static_cast<int>(quotient * 100.0L);
}

namespace {

constexpr size_t kStep = 4096;       // output bytes per step
constexpr size_t kCRCPiece = 10240;  // bytes per read of a CRC pass
constexpr size_t kInputBuffer = 64 * 1024;
constexpr size_t kOutputBuffer = 64 * 1024;  // a whole number of steps
// Deflate cannot expand one input byte into more than 1032 output bytes
// (a 258-byte match coded in two bits), which bounds what a compressed
// directory of a given size can deliver.
constexpr int64_t kMaxInflateRatio = 1032;

// Reads until `n` bytes are in or the file ends; returns the count read.
size_t ReadFully(platform::File& file, uint8_t* buffer, size_t n) {
  size_t got = 0;
  while (got < n) {
    size_t r = file.Read(buffer + got, n - got);
    if (r == 0) break;
    got += r;
  }
  return got;
}

// One zlib stream read from the current position of a file. Take delivers
// exactly the bytes asked for or raises: damaged data, a stream that ends
// early and input that runs out all fail the same way, and the caller
// replaces the failure with its own text.
class Inflater {
 public:
  Inflater(platform::File& input, std::vector<uint8_t>& buffer) : input_(input), buffer_(buffer) {
    if (inflateInit(&z_) != Z_OK) throw platform::Exception("Out of memory");
  }
  ~Inflater() { inflateEnd(&z_); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  void Take(uint8_t* out, size_t n) {
    if (Fill(out, n) != n) throw platform::Exception("damaged zlib stream");
  }

  // Inflates up to `n` bytes into `out` and returns how many came: fewer
  // than `n` only when the stream fails. The bytes before a failure are
  // those that Take would have delivered step by step, and a failure found
  // only after the last byte asked for does not count, as there.
  size_t Fill(uint8_t* out, size_t n) {
    z_.next_out = out;
    z_.avail_out = static_cast<uInt>(n);
    while (z_.avail_out > 0) {
      if (z_.avail_in == 0 && !eof_) {
        size_t got = input_.Read(buffer_.data(), buffer_.size());
        eof_ = got == 0;
        z_.next_in = buffer_.data();
        z_.avail_in = static_cast<uInt>(got);
      }
      int ret = inflate(&z_, Z_NO_FLUSH);
      if (z_.avail_out == 0) break;
      bool starved = ret == Z_BUF_ERROR && z_.avail_in == 0 && eof_;
      if (ret == Z_STREAM_END || starved || (ret != Z_OK && ret != Z_BUF_ERROR)) break;
    }
    return n - z_.avail_out;
  }

 private:
  platform::File& input_;
  std::vector<uint8_t>& buffer_;
  z_stream z_{};
  bool eof_ = false;
};

// Whether an entry's name and folder keep it inside the destination folder
// under the name it shows. Names of one component only; a folder that starts
// with a separator (without one it would be glued to the destination's last
// name, a sibling folder) and has no ".." component; no NUL, which would cut
// the name short further down.
bool IsSafeName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of(std::string("\\/:\0", 4)) == std::string::npos;
}

bool IsSafeFolder(const std::string& path) {
  if (path.find('\0') != std::string::npos) return false;
  if (!path.empty() && path[0] != '\\' && path[0] != '/') return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("\\/", start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

// Shrinks every run of backslashes to one and drops one trailing backslash.
std::string JoinedFolder(const std::string& folder) {
  std::string out;
  out.reserve(folder.size());
  for (char c : folder)
    if (c != '\\' || out.empty() || out.back() != '\\') out.push_back(c);
  if (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

}  // namespace

TZLBArchive::TZLBArchive(platform::FileSystem& files) : files_(files) { BuildCRCTable(); }

TZLBArchive::~TZLBArchive() {
  FDestroying = true;
  if (!FArchiveFile.empty()) CloseArchive();
}

void TZLBArchive::BuildCRCTable() {
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    FCRCTable[n] = c;
  }
}

uint32_t TZLBArchive::StreamCRC(platform::File& Stream, int64_t TailBytes) const {
  int64_t position = Stream.Position();
  Stream.Seek(0);
  uLong crc = crc32(0, Z_NULL, 0);
  int64_t remaining = Stream.Size() - TailBytes;
  uint8_t piece[kCRCPiece];
  while (remaining > 0) {
    size_t ask = static_cast<size_t>(std::min<int64_t>(remaining, kCRCPiece));
    size_t got = ReadFully(Stream, piece, ask);
    crc = crc32(crc, piece, static_cast<uInt>(got));
    if (got < ask) break;  // the stream ended early
    remaining -= static_cast<int64_t>(ask);
  }
  Stream.Seek(position);
  return static_cast<uint32_t>(crc);
}

void TZLBArchive::ReportProgress() {
  if (FDestroying || !OnProgress) return;
  if (FProgressState == psIdle)
    OnProgress(FArchiveFile, 0);
  else
    OnProgress(FProgressText, RoundedPercentage(FProgressDone, FProgressTotal));
}

void TZLBArchive::CloseArchive() {
  FEntries.clear();
  FTrailer = TZLBTrailer();
  FArchiveFile.clear();
  FProgressState = psIdle;
  ReportProgress();
}

bool TZLBArchive::OpenArchive(const std::string& FileName) {
  CloseArchive();
  FArchiveFile = FileName;
  if (FileName.empty()) return false;
  if (!files_.FileExists(FileName)) {
    FArchiveFile.clear();
    throw platform::Exception(kArchiveNotFound);
  }
  std::unique_ptr<platform::File> file;
  try {
    file = files_.OpenFile(FileName, platform::ShareMode::kDenyWrite);
  } catch (const platform::Exception&) {
    FArchiveFile.clear();
    throw platform::Exception(UnableToOpenFile(FileName));
  }
  try {
    uint32_t crc = StreamCRC(*file, kTrailerSize);
    int64_t size = file->Size();
    // A zero-length file is an archive with no entries; a file too short
    // for a trailer is a damaged one.
    bool valid = size == 0;
    if (size >= static_cast<int64_t>(kTrailerSize)) {
      uint8_t bytes[kTrailerSize];
      file->Seek(size - static_cast<int64_t>(kTrailerSize));
      valid = ReadFully(*file, bytes, kTrailerSize) == kTrailerSize;
      FTrailer = DecodeTrailer(bytes);
      valid = valid && FTrailer.ArchiveCRC == crc;
    }
    if (!valid) throw platform::Exception(kArchiveCorrupted);
  } catch (...) {
    // Whatever stopped the check, a failed open leaves the reader closed.
    FArchiveFile.clear();
    FTrailer = TZLBTrailer();
    throw;
  }
  try {
    LoadDirectory(*file);
    if (OnArchiveOpened) OnArchiveOpened(*this);
  } catch (...) {
    CloseArchive();
    file.reset();
    throw platform::Exception(kUnableToReadFileList);
  }
  file.reset();
  FProgressState = psIdle;
  ReportProgress();
  return true;
}

void TZLBArchive::LoadDirectory(platform::File& file) {
  const int32_t count = FTrailer.EntryCount;
  const int64_t total = static_cast<int64_t>(count) * static_cast<int64_t>(kEntrySize);
  const int64_t available = file.Size() - FTrailer.DirectoryOffset;
  // No entries: nothing is read. A negative count loads none from a plain
  // directory and fails below for a compressed one, whose buffer of that
  // size cannot be made.
  if (count == 0 || (count < 0 && !FTrailer.DirectoryCompressed)) return;
  // Records are decoded as their bytes arrive, so only the entries are ever
  // held, one allocation each; they join the list once all are in.
  std::deque<TZLBEntry> loaded;
  uint8_t record[kEntrySize];
  size_t partial = 0;
  auto append = [&](const uint8_t* data, size_t n) {
    while (n > 0) {
      size_t take = std::min(n, kEntrySize - partial);
      std::memcpy(record + partial, data, take);
      partial += take;
      data += take;
      n -= take;
      if (partial == kEntrySize) {
        loaded.push_back(DecodeEntry(record));
        partial = 0;
      }
    }
  };
  uint8_t step[kStep];
  if (FTrailer.DirectoryCompressed) {
    // A directory is never allocated beyond what the file can deliver.
    if (count < 0 || total > std::numeric_limits<int32_t>::max() ||
        total > available * kMaxInflateRatio)
      throw platform::Exception(kUnableToReadFileList);
    file.Seek(FTrailer.DirectoryOffset);
    std::vector<uint8_t> input(kInputBuffer);
    Inflater inflater(file, input);
    FProgressState = psDirectory;
    FProgressTotal = static_cast<int32_t>(total);
    FProgressDone = 0;
    FProgressText = "Extracting archive registry";
    for (int64_t remaining = total; remaining > 0;) {
      size_t chunk = static_cast<size_t>(std::min<int64_t>(remaining, kStep));
      inflater.Take(step, chunk);
      FProgressDone += static_cast<int32_t>(chunk);
      ReportProgress();
      append(step, chunk);
      remaining -= static_cast<int64_t>(chunk);
    }
  } else {
    if (total > available) throw platform::Exception(kUnableToReadFileList);
    file.Seek(FTrailer.DirectoryOffset);
    for (int64_t remaining = total; remaining > 0;) {
      size_t chunk = static_cast<size_t>(std::min<int64_t>(remaining, kStep));
      if (ReadFully(file, step, chunk) != chunk) throw platform::Exception(kUnableToReadFileList);
      append(step, chunk);
      remaining -= static_cast<int64_t>(chunk);
    }
  }
  FEntries.swap(loaded);
}

int TZLBArchive::Count() const {
  if (FArchiveFile.empty()) throw platform::Exception(kNoArchiveOpen);
  return static_cast<int>(FEntries.size());
}

void TZLBArchive::GetEntry(int Index, TZLBEntry& Entry) const {
  if (Index < 0 || static_cast<size_t>(Index) >= FEntries.size())
    throw platform::Exception(kIndexOutOfBounds);
  Entry = FEntries[static_cast<size_t>(Index)];
}

void TZLBArchive::ExtractAll(const std::string& DestPath) {
  if (FArchiveFile.empty()) throw platform::Exception(kNoArchiveOpen);
  std::unique_ptr<platform::File> archive;
  try {
    archive = files_.OpenFile(FArchiveFile, platform::ShareMode::kDenyWrite);
  } catch (const platform::Exception&) {
    throw platform::Exception(UnableToOpenFile(FArchiveFile));
  }
  try {
    std::vector<uint8_t> input(kInputBuffer), output(kOutputBuffer);
    const int n = Count();
    for (int i = 0; i < n; ++i) {
      ExtractEntry(*archive, i, DestPath, input, output);
      if (OnTotalProgress) OnTotalProgress(n == 1 ? 100 : TruncatedPercentage(i, n - 1));
    }
  } catch (...) {
    archive.reset();
    FProgressState = psIdle;
    ReportProgress();
    throw;
  }
  archive.reset();
  FProgressState = psIdle;
  ReportProgress();
}

void TZLBArchive::ExtractEntry(platform::File& archive, int index, const std::string& DestPath,
                               std::vector<uint8_t>& in_buffer, std::vector<uint8_t>& out_buffer) {
  TZLBEntry entry;
  GetEntry(index, entry);
  const std::string name = entry.FileName.str();
  const std::string path = entry.FilePath.str();
  if (!IsSafeName(name) || (ExtractWithPath && !IsSafeFolder(path)))
    throw platform::Exception(FileIsCorrupt(index));

  const std::string folder = JoinedFolder(ExtractWithPath ? DestPath + path : DestPath);
  // An empty folder names no place at all; it is refused like one that
  // cannot be made rather than taken as the current folder. A folder that
  // is there already, as for all but the first of its files, is asked about
  // once.
  if (folder.empty() || !(files_.FolderExists(folder) ||
                          (platform::ForceDirectories(files_, folder) && files_.FolderExists(folder))))
    throw platform::Exception(kUnableToCreatePath);
  const std::string target = folder + "\\" + name;

  bool replace = true;
  if (OnReplaceFile && files_.FileExists(target)) {
    replace = false;
    OnReplaceFile(target, replace);
  }
  if (!replace) return;

  std::unique_ptr<platform::File> out = files_.CreateFile(target);
  try {
    archive.Seek(entry.DataOffset);
  } catch (...) {
    throw platform::Exception(FileIsCorrupt(index));  // a negative offset
  }
  std::unique_ptr<Inflater> inflater;
  if (!entry.Stored) inflater = std::make_unique<Inflater>(archive, in_buffer);
  FProgressState = psExtract;
  FProgressTotal = entry.FileSize;
  FProgressDone = 0;
  FProgressText = "Extracting " + name;
  // Steps land in a larger buffer that is written out when full and in the
  // entry's last step, so a write failure still fails a step of this entry
  // while a disk sees a few large writes instead of one per step.
  size_t pending = 0;
  // Deflated steps are inflated a buffer at a time, which costs zlib far
  // less than a call per step; a step that the inflated bytes do not cover
  // fails where stepwise inflating would have failed.
  size_t inflated = 0;
  bool at_end = false;  // the archive cannot grow while we hold it deny-write
  for (int64_t remaining = entry.FileSize; remaining > 0;) {
    size_t chunk = static_cast<size_t>(std::min<int64_t>(remaining, kStep));
    try {
      uint8_t* step = out_buffer.data() + pending;
      size_t got = chunk;
      if (inflater) {
        if (pending == 0) {
          inflated = inflater->Fill(
              out_buffer.data(), static_cast<size_t>(std::min<int64_t>(remaining, out_buffer.size())));
        }
        if (pending + chunk > inflated) throw platform::Exception("damaged zlib stream");
      } else {
        got = at_end ? 0 : ReadFully(archive, step, chunk);
        at_end = got < chunk;  // stored data past the end: the file comes out shorter
      }
      FProgressDone += static_cast<int32_t>(got);
      ReportProgress();
      pending += got;
      if (pending > 0 && (pending + kStep > out_buffer.size() || remaining <= static_cast<int64_t>(kStep))) {
        out->Write(out_buffer.data(), pending);
        pending = 0;
      }
    } catch (...) {
      throw platform::Exception(FileIsCorrupt(index));
    }
    remaining -= static_cast<int64_t>(chunk);
  }
  inflater.reset();
  if (CheckCRC && StreamCRC(*out, 0) != entry.FileCRC) throw platform::Exception(FileIsCorrupt(index));
  out.reset();
  if (OnFileExtracted) OnFileExtracted(target);
}

}  // namespace archive
