#ifndef PLATFORM_POSIX_READ_ONLY_H_
#define PLATFORM_POSIX_READ_ONLY_H_

#include <sys/stat.h>

namespace platform {
namespace posix {

// Whether a (non-folder) entry counts as read-only: no write permission for
// its owner. Links are never read-only themselves.
inline bool ReadOnly(const struct stat& st) {
  return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

}  // namespace posix
}  // namespace platform

#endif  // PLATFORM_POSIX_READ_ONLY_H_
