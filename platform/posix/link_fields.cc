/*
 * Checks link texts against fixed byte limits before storing them; the target alone is also parsed
 * and made absolute.
 */
#include "platform/posix/link_fields.h"

#include "platform/posix/windows_path.h"

namespace platform {
namespace posix {
namespace {

// The comparisons use >=, so the longest path accepted is 259 bytes.
constexpr size_t kMaxPath = 260;
constexpr size_t kInfoTipSize = 1024;

}  // namespace

bool SetLinkDescription(const std::string& text, ShellLinkData* link) {
  if (text.size() >= kInfoTipSize) return false;
  link->description = text;
  return true;
}

bool SetLinkPath(FileSystem& files, const std::string& path, ShellLinkData* link) {
  if (path.empty()) {
    link->path.clear();
    return true;
  }
  WindowsPath current, full;
  if (ParseWindowsPath(files.CurrentFolder(), WindowsPath(), &current) != PathError::kNone ||
      ParseWindowsPath(path, current, &full) != PathError::kNone) {
    return false;
  }
  std::string text = full.ToString();
  // Measures the full path: a short relative name is refused when the current folder before it
  // brings the whole to 260 bytes.
  if (text.size() >= kMaxPath) return false;
  link->path = text;
  return true;
}

bool SetLinkWorkingDirectory(const std::string& path, ShellLinkData* link) {
  if (path.size() >= kMaxPath) return false;
  link->working_directory = path;
  return true;
}

}  // namespace posix
}  // namespace platform
