#ifndef PLATFORM_POSIX_RESOLVED_PATH_H_
#define PLATFORM_POSIX_RESOLVED_PATH_H_

#include <sys/stat.h>

#include <string>

#include "platform/posix/windows_path.h"

namespace platform {
namespace posix {

// Where a Windows path lands on the host, as PosixFileSystem::Resolve finds it.
struct ResolvedPath {
  int error = 0;              // 0, or the errno value that stands for the failure
  bool parent_found = false;  // the folder that would hold the last name exists
  bool exists = false;        // `host` is on disk; `st` is its lstat (stat for a root)
  struct stat st = {};
  // The folder of the last name was looked into when its status was
  // `parent_st`.
  bool parent_checked = false;
  struct stat parent_st = {};
  std::string host;
  WindowsPath win;

  // The status of what the path names, through a link. False when it is not
  // there.
  bool Follow(struct stat* out) const {
    *out = st;
    return exists && (!S_ISLNK(st.st_mode) || stat(host.c_str(), out) == 0);
  }
  bool IsFolder() const {
    struct stat target;
    return error == 0 && Follow(&target) && S_ISDIR(target.st_mode);
  }
};

}  // namespace posix
}  // namespace platform

#endif  // PLATFORM_POSIX_RESOLVED_PATH_H_
