#ifndef PLATFORM_FILE_PROFILES_H_
#define PLATFORM_FILE_PROFILES_H_

#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/profile.h"

namespace platform {

// Profiles read from files through the file system. Open reads and parses
// the file once; the reader does not see later changes to it (the program
// never writes a profile it reads). A name without a folder part is looked
// for in the Windows folder, as Windows does.
class FileProfiles : public Profiles {
 public:
  explicit FileProfiles(FileSystem& files) : files_(files) {}

  std::unique_ptr<Profile> Open(const std::string& path) override;

 private:
  FileSystem& files_;
};

}  // namespace platform

#endif  // PLATFORM_FILE_PROFILES_H_
