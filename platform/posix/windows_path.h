#ifndef PLATFORM_POSIX_WINDOWS_PATH_H_
#define PLATFORM_POSIX_WINDOWS_PATH_H_

#include <string>
#include <vector>

namespace platform {
namespace posix {

// Windows path rules that need no disk: parsing against a current folder,
// name validity, letter case and wildcards. All text is Windows-1252.

// Whether Windows could hold `name` as one path component: not empty, no
// control characters and none of < > : " | ? * / \.
bool IsValidName(const std::string& name);

// Whether `name` matches `pattern`, regardless of letter case: '*' stands for
// any run of characters, '?' for exactly one. A pattern ending in ".*" also
// matches the name without that part, so "*.*" matches every name and
// "readme.*" matches "README".
bool MatchesPattern(const std::string& pattern, const std::string& name);

// An absolute path: a drive and the names below its root, with "." and ".."
// already resolved.
struct WindowsPath {
  char drive = 'C';                // upper case
  std::vector<std::string> names;  // empty for the root of the drive

  // "C:\" for a root, "C:\dir\file" otherwise.
  std::string ToString() const;
};

enum class PathError {
  kNone,
  kInvalidName,  // a component Windows could not hold
  kBadPath,      // empty, or a network or device path, which we do not serve
};

// Makes `path` absolute against the folder `current`, as Windows does:
// - "X:\..." is absolute; "X:rest" is relative to the current folder when X is
//   its drive and to X's root otherwise (we keep one current folder, not one
//   per drive); "\rest" is on the current drive; anything else is relative to
//   the current folder. "/" counts as "\", and runs of separators as one.
// - "." is dropped; ".." removes the name before it and stops at the root.
// - A component ending in a single period loses it; the last component, when
//   the path does not end in a separator, loses all its trailing periods and
//   spaces ("C:\dir\name. " is "C:\dir\name", "C:\dir \" keeps "dir ").
PathError ParseWindowsPath(const std::string& path, const WindowsPath& current, WindowsPath* out);

// Whether `path` is a network path ("\\server\share\...", "/" counting as
// "\"), which the rules above would read as one on the current drive.
bool IsNetworkPath(const std::string& path);

}  // namespace posix
}  // namespace platform

#endif  // PLATFORM_POSIX_WINDOWS_PATH_H_
