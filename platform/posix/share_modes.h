#ifndef PLATFORM_POSIX_SHARE_MODES_H_
#define PLATFORM_POSIX_SHARE_MODES_H_

#include <string>

#include "platform/file_system.h"

namespace platform {
namespace posix {

// Share modes between the files our processes open (see posix_file_system.h).

// Takes the share markers for an open with read access, write access when
// `write`, and the sharing `share`. Returns 0 or EWOULDBLOCK.
int TakeShare(int fd, bool write, ShareMode share);

// Whether the file at `host` is open anywhere in our processes. Windows
// refuses to delete, rename or replace such a file.
bool InUse(const std::string& host);

}  // namespace posix
}  // namespace platform

#endif  // PLATFORM_POSIX_SHARE_MODES_H_
