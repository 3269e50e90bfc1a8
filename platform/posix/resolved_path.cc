// Path resolution of PosixFileSystem: Windows paths to host paths (see
// posix_file_system.h for the rules).

#include "platform/posix/resolved_path.h"

#include <errno.h>
#include <sys/stat.h>

#include "platform/codepage.h"
#include "platform/posix/folder_names.h"
#include "platform/posix/posix_file_system.h"

namespace platform {
namespace posix {

ResolvedPath PosixFileSystem::Resolve(const std::string& path, bool likely_new) {
  WindowsPath win;
  switch (ParseWindowsPath(path, current_, &win)) {
    case PathError::kNone:
      return Resolve(win, likely_new);
    case PathError::kInvalidName: {
      ResolvedPath r;
      r.error = EINVAL;
      return r;
    }
    case PathError::kBadPath:
      break;
  }
  ResolvedPath r;
  r.error = ENOENT;
  return r;
}

ResolvedPath PosixFileSystem::Resolve(const WindowsPath& win, bool likely_new) {
  ResolvedPath r;
  r.win = win;
  const std::string root = prefix_.DriveLink(win.drive);
  if (win.names.empty()) {
    r.host = root;
    r.parent_found = true;
    r.exists = stat(root.c_str(), &r.st) == 0 && S_ISDIR(r.st.st_mode);
    if (!r.exists) r.error = ENOENT;
    return r;
  }

  // Nearly every path names an entry in the case it has on disk, or a new
  // one in a folder named so: one or two status calls find it, and a name
  // that the folder's remembered names lack needs no look for itself.
  std::string exact = root;
  for (const std::string& name : win.names) exact += "/" + AnsiToUtf8(name);
  r.host = exact;
  if (!likely_new && lstat(exact.c_str(), &r.st) == 0) {
    r.parent_found = r.exists = true;
    return r;
  }
  const std::string parent = exact.substr(0, exact.rfind('/'));
  if (stat(parent.c_str(), &r.parent_st) == 0 && S_ISDIR(r.parent_st.st_mode)) {
    r.parent_found = r.parent_checked = true;
    if (!names_->MayHold(parent, r.parent_st, win.names.back())) return r;
    if (likely_new && lstat(exact.c_str(), &r.st) == 0) {
      r.exists = true;
      return r;
    }
    std::string variant;
    ScanFolder(parent, win.names.back(), &variant, nullptr);
    if (!variant.empty()) r.host = parent + "/" + variant;
    r.exists = !variant.empty() && lstat(r.host.c_str(), &r.st) == 0;
    return r;
  }

  // Otherwise name by name, each as given or else in another case.
  r.host = root;
  struct stat folder;
  if (stat(root.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
    r.error = ENOENT;
    return r;
  }
  bool exists = true;
  for (size_t i = 0; i < win.names.size(); ++i) {
    const bool last = i + 1 == win.names.size();
    if (last) r.parent_found = exists;
    const std::string name = AnsiToUtf8(win.names[i]);
    const std::string given = r.host + "/" + name;
    struct stat st;
    if (!exists || lstat(given.c_str(), &st) == 0) {
      r.host = given;
    } else {
      std::string variant;
      if (names_->MayHold(r.host, folder, win.names[i])) {
        ScanFolder(r.host, win.names[i], &variant, nullptr);
      }
      exists = !variant.empty();
      r.host += "/" + (exists ? variant : name);
    }
    if (exists && !last) exists = stat(r.host.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode);
  }
  r.exists = exists && lstat(r.host.c_str(), &r.st) == 0;
  return r;
}

bool PosixFileSystem::ToHostPath(const std::string& path, std::string* host) {
  ResolvedPath r = Resolve(path);
  if (r.error != 0) return false;
  *host = r.host;
  return true;
}

}  // namespace posix
}  // namespace platform
