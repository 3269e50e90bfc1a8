#include "platform/file_profiles.h"

#include "platform/exception.h"
#include "platform/ini_profile.h"

namespace platform {

std::unique_ptr<Profile> FileProfiles::Open(const std::string& path) {
  std::string full = path;
  if (!path.empty() && path.find_first_of("\\/:") == std::string::npos) full = files_.WindowsFolder() + "\\" + path;
  std::string bytes;
  try {
    // Others may hold the file open for writing, as the Windows profile
    // functions allow.
    std::unique_ptr<File> file = files_.OpenFile(full, ShareMode::kDenyNone);
    char buffer[4096];
    while (size_t n = file->Read(buffer, sizeof buffer)) bytes.append(buffer, n);
  } catch (const Exception&) {
    bytes.clear();  // an unreadable file reads as empty
  }
  return std::make_unique<IniProfile>(bytes);
}

}  // namespace platform
