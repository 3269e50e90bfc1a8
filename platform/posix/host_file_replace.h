#ifndef PLATFORM_POSIX_HOST_FILE_REPLACE_H_
#define PLATFORM_POSIX_HOST_FILE_REPLACE_H_

#include <string>

namespace platform {
namespace posix {

// What stopped a replace: the step ("Cannot write", ...) and the errno value.
struct ReplaceFailure {
  const char* step = "";
  int error = 0;
};

// Replaces the host file `path` with `text` so that it holds the old or the
// new content at any moment, even if the process dies or the disk fills up
// midway: a new file is made under a name nobody else can have chosen
// (exclusively, never through an existing name) in the same folder, given
// the old file's mode and owner, flushed, renamed over the old one, and the
// folder flushed so the rename itself lasts. A link is kept and the file it
// names replaced. A missing file is made with mode 0644. On failure the new
// file is removed, the old one is left as it was, `*failure` says why, and
// the result is false. (A kill between making the new file and the rename
// leaves it behind under its unique name, never in the way of the next run.)
bool ReplaceHostFile(const std::string& path, const std::string& text, ReplaceFailure* failure);

}  // namespace posix
}  // namespace platform

#endif  // PLATFORM_POSIX_HOST_FILE_REPLACE_H_
