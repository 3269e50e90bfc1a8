#include "platform/posix/prefix.h"

#include <errno.h>
#include <pwd.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <utility>

#include "platform/codepage.h"
#include "platform/exception.h"
#include "platform/posix/windows_path.h"

namespace platform {
namespace posix {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

const struct passwd* OwnEntry() { return getpwuid(getuid()); }

// Whether `user` (UTF-8) can be the profile folder's name, one name of a
// Windows path as an archive entry's must be: a USER of "../../x" would put
// the user's Temp, Desktop and AppData outside the prefix.
bool UsableUserName(const std::string& user) {
  bool lossless = true;
  const std::string name = Utf8ToAnsi(user, &lossless);
  return lossless && IsValidName(name) && name.back() != '.' && name.back() != ' ';
}

std::string StripTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
  throw Exception("Cannot " + what + " \"" + path + "\": " + strerror(error));
}

// mkdir that accepts an entry already there (a folder, or a link that a real
// installation made in its place).
void MakeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) Fail("create the folder", path, errno);
}

void MakeFolderWithParents(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    MakeFolder(path.substr(0, slash));
  }
  MakeFolder(path);
}

void MakeLink(const std::string& target, const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) return;
  if (symlink(target.c_str(), path.c_str()) != 0 && errno != EEXIST)
    Fail("create the link", path, errno);
}

// Whether `folder` holds an entry only a prefix has.
bool HoldsAPrefixMark(const std::string& folder) {
  struct stat st;
  for (const char* mark : {"system.reg", "user.reg", "drive_c", "dosdevices"}) {
    if (lstat((folder + "/" + mark).c_str(), &st) == 0) return true;
  }
  return false;
}

}  // namespace

bool Prefix::MadeBy32BitWine() const {
  // The line sits in the header, within the first few lines.
  std::ifstream hive(folder_ + "/system.reg", std::ios::binary);
  std::string line;
  for (int i = 0; i < 8 && std::getline(hive, line); ++i) {
    if (line.rfind("#arch=win32", 0) == 0) return true;
  }
  return false;
}

Prefix::Prefix(std::string folder, std::string user)
    : folder_(StripTrailingSlashes(std::move(folder))), user_(std::move(user)) {}

Prefix Prefix::FromEnvironment() {
  std::string folder = Env("WINEPREFIX");
  if (folder.empty()) {
    std::string home = Env("HOME");
    if (home.empty()) {
      const struct passwd* entry = OwnEntry();
      if (entry == nullptr || entry->pw_dir == nullptr || entry->pw_dir[0] == '\0') {
        throw Exception("Cannot find the home folder: set HOME or WINEPREFIX");
      }
      home = entry->pw_dir;
    }
    folder = StripTrailingSlashes(home) + "/.wine";
  }
  if (folder[0] != '/') {
    throw Exception("WINEPREFIX must be an absolute path; \"" + folder + "\" is not one. Nothing "
                    "has been changed.");
  }
  return Prefix(folder, CurrentUser());
}

std::string Prefix::CurrentUser() {
  std::string user = Env("USER");
  if (UsableUserName(user)) return user;
  const struct passwd* entry = OwnEntry();
  if (entry != nullptr && entry->pw_name != nullptr && UsableUserName(entry->pw_name))
    return entry->pw_name;
  // Without any name the profile folder still needs one; this is the name a
  // process without an account gets on Windows' own side, too.
  return "unknown";
}

std::string Prefix::DriveLink(char letter) const {
  if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
  return folder_ + "/dosdevices/" + letter + ":";
}

bool Prefix::Holds(const std::string& path) const {
  // The folder that would hold the entry, resolved; the last name as given
  // (a link there is the caller's to refuse).
  auto resolved = [](const std::string& host) {
    const std::string stripped = StripTrailingSlashes(host);
    const size_t slash = stripped.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : stripped.substr(0, slash);
    const std::string name = slash == std::string::npos ? stripped : stripped.substr(slash + 1);
    char* real = realpath(folder.c_str(), nullptr);
    if (real == nullptr) return stripped;
    std::string out = real;
    free(real);
    return (out == "/" ? "" : out) + "/" + name;
  };
  char* real = realpath(folder_.c_str(), nullptr);
  const std::string prefix = real != nullptr ? real : folder_;
  free(real);
  const std::string place = resolved(path);
  return place == prefix || place.compare(0, prefix.size() + 1, prefix + "/") == 0 ||
         place == folder_ || place.compare(0, folder_.size() + 1, folder_ + "/") == 0;
}

std::string Prefix::NotAPrefix() const {
  struct stat st;
  if (stat(folder_.c_str(), &st) != 0) {
    return errno == ENOENT ? "" : std::string("it cannot be looked at (") + strerror(errno) + ")";
  }
  if (!S_ISDIR(st.st_mode)) return "it is not a folder";
  if (st.st_uid != getuid()) return "the folder is not your own";
  if (HoldsAPrefixMark(folder_)) return "";
  DIR* dir = opendir(folder_.c_str());
  if (dir == nullptr) return std::string("its folder cannot be read (") + strerror(errno) + ")";
  bool empty = true;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") empty = false;
  }
  closedir(dir);
  return empty ? "" : "the folder holds files but is no Wine prefix (no system.reg, drive_c or "
                      "dosdevices in it)";
}

bool Prefix::Made() const { return HoldsAPrefixMark(folder_); }

bool Prefix::EnsureLayout() const {
  struct stat st;
  const bool created = stat(folder_.c_str(), &st) != 0;
  MakeFolderWithParents(folder_);

  const std::string c = folder_ + "/drive_c";
  const std::string profile = c + "/users/" + user_;
  const std::string roaming = profile + "/AppData/Roaming";
  const std::string start_menu = roaming + "/Microsoft/Windows/Start Menu";
  // Parents come before their children.
  const std::string folders[] = {
      c,
      c + "/windows",
      c + "/windows/system32",
      c + "/Program Files",
      c + "/users",
      profile,
      profile + "/Temp",
      profile + "/Desktop",
      profile + "/Documents",
      profile + "/AppData",
      roaming,
      roaming + "/Microsoft",
      roaming + "/Microsoft/Windows",
      start_menu,
      start_menu + "/Programs",
      start_menu + "/Programs/StartUp",
      folder_ + "/dosdevices",
  };
  for (const std::string& f : folders) MakeFolder(f);
  if (!MadeBy32BitWine()) MakeFolder(c + "/Program Files (x86)");
  MakeLink("../drive_c", DriveLink('c'));
  MakeLink("/", DriveLink('z'));
  return created;
}

}  // namespace posix
}  // namespace platform
