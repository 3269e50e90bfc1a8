#ifndef ARCHIVE_ZLB_CHECK_H_
#define ARCHIVE_ZLB_CHECK_H_

#include <string>

#include "archive/zlib_archive.h"
#include "platform/file_system.h"

namespace archive {

// Opens `archive_file` and runs every entry through the reader exactly as an
// extraction with paths would, but into nothing: no folder or file is made.
// Each entry's content is checked against its CRC-32. Raises the reader's
// own failures; a content that differs fails as "File (%d) is corrupt", as
// an extraction with CheckCRC does. `progress` receives the reader's
// OnProgress reports.
void TestArchive(platform::FileSystem& files, const std::string& archive_file,
                 const TProgressEvent& progress);

}  // namespace archive

#endif  // ARCHIVE_ZLB_CHECK_H_
