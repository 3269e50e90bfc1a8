#ifndef PLATFORM_POSIX_CLAIM_EXISTING_H_
#define PLATFORM_POSIX_CLAIM_EXISTING_H_

#include <string>

#include "platform/file_system.h"

namespace platform {
namespace posix {

// Checks the existing file `name` of the folder open as `dir` (AT_FDCWD:
// `name` is a host path), open as `*fd`, and takes its share markers;
// then, when `replace`, empties it: a file of more than one name is not cut
// but replaced by a new file (see SeparateFromLinks), so our bytes never
// reach the other names; a file opened to write without `replace` is
// likewise made a file of its own, with its bytes. Returns 0 or the errno
// value of the failure.
int ClaimExisting(int dir, const std::string& name, int* fd, bool write, ShareMode share,
                  bool replace);

}  // namespace posix
}  // namespace platform

#endif  // PLATFORM_POSIX_CLAIM_EXISTING_H_
