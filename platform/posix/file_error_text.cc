/*
 * Turns errno values into the sentences Windows uses for the matching errors and raises them.
 * Raise joins the action, the quoted path and the reason from FileErrorReason, then chooses the
 * exception type by the errno value.
 */
#include "platform/posix/file_error_text.h"

#include <errno.h>
#include <string.h>

#include "platform/exception.h"

namespace platform {
namespace posix {

const char kNoFileText[] = "The system cannot find the file specified.";
const char kNoPathText[] = "The system cannot find the path specified.";
const char kNotAFolderText[] = "The directory name is invalid.";

std::string FileErrorReason(int error, bool parent_found) {
  switch (error) {
    // One errno value covers both a missing file and a missing folder on the way, so the caller
    // has to find out which it was and pass it in.
    case ENOENT:
      return parent_found ? kNoFileText : kNoPathText;
    case ENOTDIR:
      return kNoPathText;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return "Access is denied.";
    case EWOULDBLOCK:
      return "The process cannot access the file because it is being used by another process.";
    case ENOSPC:
    case EDQUOT:
      return "There is not enough space on the disk.";
    case EINVAL:
      return "The filename, directory name, or volume label syntax is incorrect.";
    case ENAMETOOLONG:
      return "The filename or extension is too long.";
    case EEXIST:
      return "Cannot create a file when that file already exists.";
    case ENOTEMPTY:
      return "The directory is not empty.";
    case ELOOP:
      return "The name of the file cannot be resolved by the system.";
    default:
      // strerror gives no full stop, and the other reasons end in one.
      return std::string(strerror(error)) + ".";
  }
}

void Raise(const char* what, const std::string& path, int error, bool parent_found) {
  const std::string text = std::string(what) + " \"" + path + "\". " + FileErrorReason(error, parent_found);
  // The text is the same for both types; DiskFull lets a caller tell this case without reading it.
  if (error == ENOSPC || error == EDQUOT) throw DiskFull(text);
  throw Exception(text);
}

}  // namespace posix
}  // namespace platform
