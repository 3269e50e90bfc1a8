#ifndef ARCHIVE_ZLB_CHECK_H_
#define ARCHIVE_ZLB_CHECK_H_

#include <string>

#include "platform/file_system.h"

namespace archive {

// Checks the archive `archive_file` as an extraction with paths and the CRC
// check would, and writes nothing: the validity test, the directory, every
// entry's name and folder by the rule extraction applies, and every
// content against its CRC-32. Raises the reader's own failures; an entry
// that extraction would refuse, or whose content differs, fails as "File
// (%d) is corrupt".
void TestArchive(platform::FileSystem& files, const std::string& archive_file);

}  // namespace archive

#endif  // ARCHIVE_ZLB_CHECK_H_
