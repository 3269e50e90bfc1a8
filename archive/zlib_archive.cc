#include "archive/zlib_archive.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "archive/crc32.h"
#include "archive/zlb_names.h"
#include "platform/exception.h"
#include "platform/folders.h"

namespace archive {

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
constexpr size_t kOutputBuffer = 64 * 1024;  // a whole number of steps

// Writes `n` bytes of entry `index`. A failure keeps the reader's text and
// carries the file system's reason (a full disk is not a damaged archive).
void Flush(platform::File& out, const void* data, size_t n, int index) {
  try {
    out.Write(data, n);
  } catch (const platform::DiskFull& error) {
    throw WriteFailure(FileIsCorrupt(index), error.Message(), true);
  } catch (const platform::Exception& error) {
    throw WriteFailure(FileIsCorrupt(index), error.Message());
  }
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
  uint32_t crc = 0;
  int64_t remaining = Stream.Size() - TailBytes;
  uint8_t piece[kCRCPiece];
  while (remaining > 0) {
    size_t ask = static_cast<size_t>(std::min<int64_t>(remaining, kCRCPiece));
    size_t got = ReadFully(Stream, piece, ask);
    crc = Crc32(crc, piece, got);
    if (got < ask) break;  // the stream ended early
    remaining -= static_cast<int64_t>(ask);
  }
  Stream.Seek(position);
  return crc;
}

void TZLBArchive::ReportProgress() {
  if (FDestroying || !OnProgress) return;
  if (FProgressState == psIdle)
    OnProgress(FArchiveFile, 0);
  else
    OnProgress(FProgressText, RoundedPercentage(FProgressDone, FProgressTotal));
}

void TZLBArchive::CloseArchive() {
  FEntries = ZlbDirectory();
  FTrailer = TZLBTrailer();
  FArchiveFile.clear();
  FProgressState = psIdle;
  ReportProgress();
}

bool TZLBArchive::OpenArchive(const std::string& FileName) {
  CloseArchive();
  FArchiveFile = FileName;
  if (FileName.empty()) return false;
  std::unique_ptr<platform::File> file;
  try {
    file = OpenZlbFile(files_, FileName);
    FTrailer = VerifyZlb(*file);
  } catch (...) {
    // Whatever stopped the check, a failed open leaves the reader closed.
    FArchiveFile.clear();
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
  FEntries = LoadZlbDirectory(file, FTrailer, [this](int64_t done, int64_t total) {
    FProgressState = psDirectory;
    FProgressTotal = static_cast<int32_t>(total);
    FProgressDone = static_cast<int32_t>(done);
    FProgressText = "Extracting archive registry";
    ReportProgress();
  });
}

int TZLBArchive::Count() const {
  if (FArchiveFile.empty()) throw platform::Exception(kNoArchiveOpen);
  return static_cast<int>(FEntries.size());
}

void TZLBArchive::GetEntry(int Index, TZLBEntry& Entry) const {
  if (Index < 0 || static_cast<size_t>(Index) >= FEntries.size())
    throw platform::Exception(kIndexOutOfBounds);
  Entry = FEntries.Record(static_cast<size_t>(Index));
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
    ZlbContent content(*archive);
    EntryNameRule names(ExtractWithPath);
    std::vector<uint8_t> output(kOutputBuffer);
    const int n = Count();
    for (int i = 0; i < n; ++i) {
      ExtractEntry(content, names, i, DestPath, output);
      if (OnTotalProgress) OnTotalProgress(n == 1 ? 100 : TruncatedPercentage(i, n - 1));
    }
  } catch (...) {
    FFolders.clear();
    archive.reset();
    FProgressState = psIdle;
    ReportProgress();
    throw;
  }
  FFolders.clear();
  archive.reset();
  FProgressState = psIdle;
  ReportProgress();
}

namespace {

// Whether `path` is `folder` or lies below it, by name.
bool Within(const std::string& path, const std::string& folder) {
  return path.compare(0, folder.size(), folder) == 0 &&
         (path.size() == folder.size() || path[folder.size()] == '\\');
}

}  // namespace

// An empty folder names no place at all; it is refused like one that cannot
// be made rather than taken as the current folder. A folder is opened once
// for the run of entries that share it, and the folders above it stay open
// while entries lie below them: a folder missing below an open one is made
// in it and opened by that handle, so a tree of new folders costs a few
// calls a folder and no walk of its path. Everything else takes the long
// way, in which a link below the destination that leads out of it, and would
// carry the entry and the folders made for it elsewhere, is refused before
// any folder is made. A link at an entry's own name is refused by
// CreateFile.
platform::Folder& TZLBArchive::EntryFolder(const std::string& folder, const std::string& DestPath) {
  if (!FFolders.empty() && FFolders.back()->Path() == folder) return *FFolders.back();
  if (folder.empty()) throw WriteFailure(kUnableToCreatePath, "the entry names no folder");
  while (!FFolders.empty() && !Within(folder, FFolders.back()->Path())) FFolders.pop_back();
  const auto open_long_way = [&](const std::string& path) {
    std::unique_ptr<platform::Folder> opened = files_.OpenFolder(path, DestPath);
    if (!opened && (files_.LeadsOutOf(path, DestPath) || !platform::ForceDirectories(files_, path) ||
                    !(opened = files_.OpenFolder(path, DestPath))))
      throw WriteFailure(kUnableToCreatePath, "the folder \"" + folder + "\"");
    FFolders.push_back(std::move(opened));
  };
  if (FFolders.empty()) {
    // The destination first, for the entries' folders to be made below it;
    // a drive ("C:") is a folder only with its backslash, so is left alone.
    const std::string base = JoinedFolder(DestPath);
    open_long_way(!base.empty() && base.back() != ':' && Within(folder, base) ? base : folder);
  }
  for (size_t at = FFolders.back()->Path().size(); at < folder.size();) {
    const size_t end = std::min(folder.find('\\', at + 1), folder.size());
    std::unique_ptr<platform::Folder> made =
        FFolders.back()->CreateFolder(folder.substr(at + 1, end - at - 1));
    if (!made) {
      open_long_way(folder);
      break;
    }
    FFolders.push_back(std::move(made));
    at = end;
  }
  return *FFolders.back();
}

void TZLBArchive::ExtractEntry(ZlbContent& content, EntryNameRule& names, int index,
                               const std::string& DestPath, std::vector<uint8_t>& out_buffer) {
  const ZlbEntryInfo entry = FEntries[static_cast<size_t>(index)];
  if (!names.Accept(entry.name, entry.path)) throw platform::Exception(FileIsCorrupt(index));
  const std::string name(entry.name);
  const std::string path(entry.path);

  const std::string folder = JoinedFolder(ExtractWithPath ? DestPath + path : DestPath);
  platform::Folder& opened = EntryFolder(folder, DestPath);
  const std::string target = folder + "\\" + name;

  bool replace = true;
  if (OnReplaceFile && files_.FileExists(target)) {
    replace = false;
    OnReplaceFile(target, replace);
  }
  if (!replace) return;

  std::unique_ptr<platform::File> out = opened.CreateFile(name);
  content.Start(entry);
  FProgressState = psExtract;
  FProgressTotal = entry.file_size;
  FProgressDone = 0;
  FProgressText = "Extracting " + name;
  // The content comes a buffer at a time, which costs zlib far less than a
  // call per step, and goes out when the buffer is full and in the entry's
  // last step, so a disk sees a few large writes. Progress is still
  // reported per step, and a step that the content does not cover fails
  // where reading step by step would have failed: the steps before it are
  // reported, and written as far as they fill whole buffers.
  size_t pending = 0, filled = 0;
  for (int64_t remaining = entry.file_size; remaining > 0;) {
    size_t chunk = static_cast<size_t>(std::min<int64_t>(remaining, kStep));
    try {
      if (pending == 0)
        filled = content.Read(out_buffer.data(),
                              static_cast<size_t>(std::min<int64_t>(remaining, out_buffer.size())));
      if (pending + chunk > filled) throw platform::Exception("damaged entry data");
      FProgressDone += static_cast<int32_t>(chunk);
      ReportProgress();
      pending += chunk;
      if (pending + kStep > out_buffer.size() || remaining <= static_cast<int64_t>(kStep)) {
        Flush(*out, out_buffer.data(), pending, index);
        pending = 0;
      }
    } catch (const WriteFailure&) {
      throw;
    } catch (...) {
      throw platform::Exception(FileIsCorrupt(index));
    }
    remaining -= static_cast<int64_t>(chunk);
  }
  if (CheckCRC && StreamCRC(*out, 0) != entry.file_crc) throw platform::Exception(FileIsCorrupt(index));
  out.reset();
  if (OnFileExtracted) OnFileExtracted(target);
}

}  // namespace archive
