#ifndef PLATFORM_POSIX_POSIX_FOLDER_H_
#define PLATFORM_POSIX_POSIX_FOLDER_H_

#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/posix/windows_path.h"

namespace platform {
namespace posix {

// The Folder open as host descriptor `fd`, which it closes; `path` and `win`
// are its Windows path as given and parsed. `empty`: the folder is known to
// be empty, so the first file made in it needs no listing.
std::unique_ptr<Folder> MakePosixFolder(int fd, std::string path, WindowsPath win, bool empty);

}  // namespace posix
}  // namespace platform

#endif  // PLATFORM_POSIX_POSIX_FOLDER_H_
