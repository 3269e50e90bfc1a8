#ifndef ARCHIVE_ZLB_MESSAGES_H_
#define ARCHIVE_ZLB_MESSAGES_H_

// The archive reader's failure texts, raised as platform::Exception by the
// decoder and by the reader component alike, so every consumer of an
// archive reports damage in the same words.

#include <string>

#include "platform/exception.h"

namespace archive {

extern const char kArchiveNotFound[];       // "Archive file not found"
extern const char kArchiveCorrupted[];      // "The archive file appears to be corrupted"
extern const char kUnableToReadFileList[];  // "Unable to read archive file list"
extern const char kNoArchiveOpen[];         // "No archive is currently open"
extern const char kIndexOutOfBounds[];      // "Index out of bounds"
extern const char kUnableToCreatePath[];    // "Unable to create destination path"
std::string UnableToOpenFile(const std::string& file_name);  // "Unable to open file (%s)"
std::string FileIsCorrupt(int index);                         // "File (%d) is corrupt"

// A failure of the reader whose cause is the file it writes, not the
// archive (a full disk, say): the reader's own text as its message, and the
// file system's text beside it for whoever may show more than the message.
class WriteFailure : public platform::Exception {
 public:
  WriteFailure(const std::string& message, const std::string& reason, bool disk_full = false)
      : Exception(message), reason_(reason), disk_full_(disk_full) {}
  const std::string& Reason() const { return reason_; }
  // Whether the file system refused the write for a full disk.
  bool DiskFull() const { return disk_full_; }

 private:
  std::string reason_;
  bool disk_full_;
};

}  // namespace archive

#endif  // ARCHIVE_ZLB_MESSAGES_H_
