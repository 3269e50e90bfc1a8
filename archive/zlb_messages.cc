/*
 * Defines the fixed failure texts, which get external linkage from the header's extern
 * declarations, and builds on each call the two that carry a value: FileIsCorrupt(3) gives "File
 * (3) is corrupt".
 */
#include "archive/zlb_messages.h"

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

}  // namespace archive
