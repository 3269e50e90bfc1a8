#ifndef PLATFORM_POSIX_POSIX_FILE_H_
#define PLATFORM_POSIX_POSIX_FILE_H_

#include <memory>
#include <string>

#include "platform/file_system.h"

namespace platform {
namespace posix {

// The File of the open host file `fd`, which it closes; `path` is the
// Windows path its error texts name. With `read_ahead` (nobody else may
// write the file) small reads are served from a block read ahead.
std::unique_ptr<File> MakePosixFile(int fd, std::string path, bool read_ahead);

}  // namespace posix
}  // namespace platform

#endif  // PLATFORM_POSIX_POSIX_FILE_H_
