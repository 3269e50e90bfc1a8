#ifndef PLATFORM_TESTING_FILE_CONTENTS_H_
#define PLATFORM_TESTING_FILE_CONTENTS_H_

#include <memory>
#include <string>

#include "platform/file_system.h"

namespace platform {
namespace testing {

// Whole-file reads and writes through a FileSystem, for tests that set up
// and check files by their Windows paths. Both raise as the file system does.

inline void WriteWholeFile(FileSystem& files, const std::string& path, const std::string& bytes) {
  std::unique_ptr<File> file = files.CreateFile(path);
  file->Write(bytes.data(), bytes.size());
}

inline std::string ReadWholeFile(FileSystem& files, const std::string& path) {
  std::unique_ptr<File> file = files.OpenFile(path, ShareMode::kDenyNone);
  std::string bytes;
  char buffer[4096];
  for (size_t got; (got = file->Read(buffer, sizeof buffer)) != 0;) bytes.append(buffer, got);
  return bytes;
}

}  // namespace testing
}  // namespace platform

#endif  // PLATFORM_TESTING_FILE_CONTENTS_H_
