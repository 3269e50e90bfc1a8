/*
 * Verifies and loads the directory first, then takes entries in order, name before content, and
 * stops at the first failure.
 */
#include "archive/zlb_check.h"

#include <memory>

#include "archive/zlb_decoder.h"
#include "archive/zlb_names.h"
#include "platform/exception.h"

namespace archive {

void TestArchive(platform::FileSystem& files, const std::string& archive_file) {
  std::unique_ptr<platform::File> file = OpenZlbFile(files, archive_file);
  const ZlbDirectory directory = OpenZlb(*file);
  ZlbContent content(*file);
  // One instance serves the whole loop, since an entry can clash with an earlier one.
  EntryNameRule names(true);
  for (size_t i = 0; i < directory.size(); ++i) {
    const ZlbEntryInfo entry = directory[i];
    const int index = static_cast<int>(i);
    if (!names.Accept(entry.name, entry.path))
      throw platform::Exception(FileIsCorrupt(index));
    // Stream itself throws when data ends early, so this comparison catches full-length content
    // with wrong bytes.
    if (content.Stream(entry, index, [](const uint8_t*, size_t) {}) != entry.file_crc)
      throw platform::Exception(FileIsCorrupt(index));
  }
}

}  // namespace archive
