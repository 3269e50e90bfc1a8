#ifndef PLATFORM_POSIX_FILE_ERROR_TEXT_H_
#define PLATFORM_POSIX_FILE_ERROR_TEXT_H_

#include <string>

namespace platform {
namespace posix {

// What Windows says of a missing file whose folder is there, and of a
// missing folder on the way to it.
extern const char kNoFileText[];
extern const char kNoPathText[];
// What Windows says of a file named where a folder is wanted.
extern const char kNotAFolderText[];

// What Windows says for the error that corresponds to `error` (an errno
// value). `parent_found` tells a missing file (the folder is there) from a
// missing path.
std::string FileErrorReason(int error, bool parent_found);

// Raises an Exception whose text is `what` "`path`". and then what Windows
// says for the error that corresponds to `error` (an errno value).
// `parent_found` tells a missing file (the folder is there) from a missing
// path. A full disk (or quota) raises the DiskFull kind.
[[noreturn]] void Raise(const char* what, const std::string& path, int error, bool parent_found);

}  // namespace posix
}  // namespace platform

#endif  // PLATFORM_POSIX_FILE_ERROR_TEXT_H_
