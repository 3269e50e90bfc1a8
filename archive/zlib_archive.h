#ifndef ARCHIVE_ZLIB_ARCHIVE_H_
#define ARCHIVE_ZLIB_ARCHIVE_H_

// The archive reader: opens a ZLB archive, verifies it against its trailer
// CRC, keeps its directory in memory and extracts every entry below a
// destination folder, reporting progress through events. Content is
// streamed in steps of at most 4096 bytes; only the directory is held.
// Decoding is archive/zlb_decoder.h's; this component adds the events and
// writes the files.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/zlb_decoder.h"
#include "archive/zlb_directory.h"
#include "archive/zlb_format.h"
#include "archive/zlb_messages.h"
#include "archive/zlb_names.h"
#include "platform/file_system.h"

namespace archive {

class TZLBArchive;

enum TProgressState { psDirectory, psExtract, psIdle };

using TReplaceFileEvent = std::function<void(const std::string& Filename, bool& Replace)>;
using TFileExtractedEvent = std::function<void(const std::string& filename)>;
using TNotifyEvent = std::function<void(TZLBArchive& Sender)>;
using TErrorLogEvent = std::function<void(const std::string& Msg)>;
using TProgressEvent = std::function<void(const std::string& Msg, int Percentage)>;
using TTotalPercent = std::function<void(int Percentage)>;

// Percentages as the events report them, in extended precision: the quotient
// first, then the product by 100.
int RoundedPercentage(int64_t done, int64_t total);  // nearest, half to even
int TruncatedPercentage(int64_t done, int64_t total);  // toward zero

class TZLBArchive {
 public:
  // Every file goes through `files`; every path is a Windows path.
  explicit TZLBArchive(platform::FileSystem& files);
  ~TZLBArchive();
  TZLBArchive(const TZLBArchive&) = delete;
  TZLBArchive& operator=(const TZLBArchive&) = delete;

  // Opens, verifies and loads an archive, closing any archive still open.
  // False, with nothing raised, only for an empty name.
  bool OpenArchive(const std::string& FileName);
  // Forgets the open archive; harmless when none is open.
  void CloseArchive();
  int Count() const;
  // Copies entry `Index` (from 0): its texts, with zeros after them, and
  // its numbers.
  void GetEntry(int Index, TZLBEntry& Entry) const;
  // The open archive's directory (empty while none is open).
  const ZlbDirectory& Directory() const { return FEntries; }
  // Extracts every entry in directory order below the Windows folder
  // `DestPath`. Entries that archive/zlb_names.h's rule refuses (a name or
  // folder that would leave the destination or land under another name)
  // fail as damaged entries do, before anything is written for them. An
  // entry whose folder a link below `DestPath` leads out of it fails with
  // kUnableToCreatePath before any folder is made for it.
  void ExtractAll(const std::string& DestPath);

  // CRC-32 of the stream's first (size - TailBytes) bytes, read from its
  // start in pieces of at most 10240 bytes; the position is restored.
  uint32_t StreamCRC(platform::File& Stream, int64_t TailBytes) const;

  // Published settings. CompressionLevel, SavePaths and RecursePaths belong
  // to archive writing and change nothing here.
  TFileCompressionLevel CompressionLevel = fcDefault;
  bool ExtractWithPath = false;
  bool CheckCRC = false;
  bool SavePaths = false;
  bool RecursePaths = false;

  TReplaceFileEvent OnReplaceFile;
  TFileExtractedEvent OnFileExtracted;  // receives the path of the file written
  TNotifyEvent OnArchiveOpened;
  TFileExtractedEvent OnStreamExtracted;  // never fired by the reader
  TErrorLogEvent OnErrorLogged;           // never fired by the reader
  TProgressEvent OnProgress;
  TTotalPercent OnTotalProgress;

  const std::string& ArchiveFile() const { return FArchiveFile; }
  const TZLBTrailer& Trailer() const { return FTrailer; }
  TProgressState ProgressState() const { return FProgressState; }
  const std::string& ProgressText() const { return FProgressText; }
  int32_t ProgressTotal() const { return FProgressTotal; }
  int32_t ProgressDone() const { return FProgressDone; }
  // The CRC-32 table of the reflected polynomial 0xEDB88320. StreamCRC
  // gets the same standard CRC-32 from archive/crc32.h, which works on
  // several bytes at a time and is many times faster than a byte-wise table
  // loop.
  const std::array<uint32_t, 256>& CRCTable() const { return FCRCTable; }

 private:
  void BuildCRCTable();
  void ReportProgress();
  void LoadDirectory(platform::File& file);
  void ExtractEntry(ZlbContent& content, EntryNameRule& names, int index,
                    const std::string& DestPath, std::vector<uint8_t>& out_buffer);
  platform::Folder& EntryFolder(const std::string& folder, const std::string& DestPath);

  platform::FileSystem& files_;
  std::string FArchiveFile;
  TZLBTrailer FTrailer;
  ZlbDirectory FEntries;
  std::array<uint32_t, 256> FCRCTable{};
  TProgressState FProgressState = psIdle;
  std::string FProgressText;
  int32_t FProgressTotal = 0;
  int32_t FProgressDone = 0;
  // The entry folder of the last entry extracted, last, after the folders
  // above it that were opened on the way, each opened once it was found to
  // stay inside the destination or made new; empty outside ExtractAll.
  std::vector<std::unique_ptr<platform::Folder>> FFolders;
  bool FDestroying = false;  // progress reports stop while the reader is destroyed
};

}  // namespace archive

#endif  // ARCHIVE_ZLIB_ARCHIVE_H_
