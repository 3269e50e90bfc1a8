#ifndef PLATFORM_POSIX_LINK_FIELDS_H_
#define PLATFORM_POSIX_LINK_FIELDS_H_

#include <string>

#include "platform/file_system.h"
#include "platform/shell_link_format.h"

namespace platform {
namespace posix {

// What the shell's link object does with the fields it is given: the texts
// it takes and the full path a target becomes. Each returns false for what
// the shell declines, leaving `link` as it was.

// A description of fewer than 1024 bytes.
bool SetLinkDescription(const std::string& text, ShellLinkData* link);
// A target as a full path from the current folder of `files`, of fewer
// than 260 bytes; "" clears it.
bool SetLinkPath(FileSystem& files, const std::string& path, ShellLinkData* link);
// A working folder of fewer than 260 bytes, kept as given.
bool SetLinkWorkingDirectory(const std::string& path, ShellLinkData* link);

}  // namespace posix
}  // namespace platform

#endif  // PLATFORM_POSIX_LINK_FIELDS_H_
