#ifndef PLATFORM_POSIX_POSIX_SHELL_H_
#define PLATFORM_POSIX_POSIX_SHELL_H_

#include <memory>

#include "platform/file_system.h"
#include "platform/shell_link.h"

namespace platform {
namespace posix {

// Shell links written as .lnk files through the file system, so a link's
// Windows path lands in the prefix. The link object behaves as the shell's:
// - SetPath makes the target a full path against the current folder (an
//   empty one clears it); it declines a path with a name Windows cannot hold
//   or one of MAX_PATH (260) characters or more, keeping the previous target.
// - SetWorkingDirectory declines MAX_PATH characters or more; SetDescription
//   declines INFOTIPSIZE (1024) or more. Both keep the text as given.
// - Save declines a path whose file cannot be created (a name Windows cannot
//   hold, a missing folder, a folder of that name, a file held open) and
//   replaces an existing file. A Save that fails while writing removes what
//   it wrote.
class PosixShell : public Shell {
 public:
  explicit PosixShell(FileSystem& files) : files_(files) {}

  std::unique_ptr<ShellLink> CreateShellLink() override;

 private:
  FileSystem& files_;
};

}  // namespace posix
}  // namespace platform

#endif  // PLATFORM_POSIX_POSIX_SHELL_H_
