#ifndef PLATFORM_POSIX_PREFIX_H_
#define PLATFORM_POSIX_PREFIX_H_

#include <string>

namespace platform {
namespace posix {

// The host folder that holds the Windows side of the machine, laid out the
// way a Wine prefix is: drive_c/ with the Windows folders, dosdevices/ with
// one link per drive letter ("c:" -> ../drive_c, "z:" -> /), and the hive
// files (written by the registry, not here).
class Prefix {
 public:
  // `folder` is the host path of the prefix, `user` the host user's name
  // (UTF-8), which names the profile folder drive_c/users/<user>.
  Prefix(std::string folder, std::string user);

  // The prefix named by WINEPREFIX (default $HOME/.wine) for the current
  // user. Raises platform::Exception when WINEPREFIX is not an absolute path
  // (Wine refuses one too) or no home folder can be found.
  static Prefix FromEnvironment();
  // $USER when it can name a folder, else the name of the passwd entry of
  // the real user id.
  static std::string CurrentUser();

  const std::string& folder() const { return folder_; }
  const std::string& user() const { return user_; }
  // The host path of the link that stands for drive `letter` (either case):
  // <folder>/dosdevices/<letter>:, whether it exists or not.
  std::string DriveLink(char letter) const;
  // Whether the host path `path` (relative to the host's current folder)
  // names the prefix folder or an entry in it, the links of the folders on
  // its way followed: the log, say, must not be one of the prefix's files.
  bool Holds(const std::string& path) const;

  // Why the folder cannot be taken for a prefix, "" when it can: it is
  // missing or empty (a prefix is made there), or holds a hive file,
  // drive_c or dosdevices. Otherwise it is a file, another user's folder,
  // or a folder of the user's own files. Writes nothing.
  std::string NotAPrefix() const;
  // Whether the folder holds a hive file, drive_c or dosdevices: false for
  // a missing or empty one, where nothing can have been installed yet.
  bool Made() const;

  // Creates whatever is missing of the layout: the prefix folder itself,
  // drive_c with windows/system32, the program-files folders (the "(x86)"
  // one only in a 64-bit prefix: a system.reg that says "#arch=win32" makes
  // it a 32-bit one, and a missing one a new 64-bit one) and the user's
  // profile folders, and the c: and z: links. Existing entries, including
  // links a real installation put there instead of folders, are left alone.
  // Returns true when the prefix folder itself had to be created. Raises
  // platform::Exception naming the host path that could not be made.
  bool EnsureLayout() const;

 private:
  bool MadeBy32BitWine() const;

  std::string folder_;
  std::string user_;
};

}  // namespace posix
}  // namespace platform

#endif  // PLATFORM_POSIX_PREFIX_H_
