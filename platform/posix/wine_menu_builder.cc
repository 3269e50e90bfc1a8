#include "platform/posix/wine_menu_builder.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "platform/codepage.h"
#include "platform/posix/file_error_text.h"

extern char** environ;

namespace platform {
namespace posix {

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Trim(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(" \t") + 1 - begin);
}

// $NAME, or $HOME/`fallback` where it is unset or empty (the XDG rule).
std::string XdgFolder(const char* name, const char* fallback) {
  const char* value = getenv(name);
  if (value && *value == '/') return value;
  const char* home = getenv("HOME");
  return std::string(home ? home : "") + "/" + fallback;
}

// Where below one of the folders the menu builder writes into it puts its
// files: below `below` (a path of folders, '/' at each end), named
// `prefix`...`suffix`, directly there or at any depth.
struct FilesMade {
  std::string below, prefix, suffix;
  bool directly;
};

// The folders the menu builder writes into, each with the files it makes
// there (none where it makes folders alone), and the folders above them that
// it may make.
struct MenuFolders {
  std::vector<std::pair<std::string, std::vector<FilesMade>>> roots;
  std::vector<std::string> above;
};

MenuFolders FoldersOfTheMenuBuilder() {
  const std::string data = XdgFolder("XDG_DATA_HOME", ".local/share");
  const std::string config = XdgFolder("XDG_CONFIG_HOME", ".config");
  // It also makes the folder for the types of files it associates
  // (mime/packages) as it starts, even for a link alone.
  return {{{data + "/applications", {{"/wine/", "", ".desktop", false}}},
           {data + "/desktop-directories", {{"/", "wine-", ".directory", true}}},
           {data + "/icons", {{"/hicolor/", "", ".png", false}}},
           {data + "/mime/packages", {}},
           {config + "/menus", {{"/applications-merged/", "wine-", ".menu", true}}}},
          {data.substr(0, data.rfind('/')), data, data + "/mime", config}};
}

bool Fits(const std::string& host, const std::string& root, const FilesMade& made) {
  const std::string folder = root + made.below;
  if (host.compare(0, folder.size(), folder) != 0) return false;
  const std::string rest = host.substr(folder.size());
  const std::string name = rest.substr(rest.rfind('/') + 1);
  return (!made.directly || name == rest) &&
         name.size() >= made.prefix.size() + made.suffix.size() &&
         name.compare(0, made.prefix.size(), made.prefix) == 0 &&
         name.compare(name.size() - made.suffix.size(), made.suffix.size(), made.suffix) == 0;
}

bool Refuse(std::string* why_not, const std::string& reason) {
  *why_not = reason;
  return false;
}

// The host path of a path below drive Z: (the host's root) as HostToDriveZ
// writes it, "\\?\" before it or not; false for any other path, or one
// with an empty name, "." or "..", which could climb out of a folder.
bool DriveZToHost(const std::string& path, std::string* host) {
  std::string rest = path.compare(0, 4, "\\\\?\\") == 0 ? path.substr(4) : path;
  if (rest.size() < 3 || (rest[0] != 'Z' && rest[0] != 'z') || rest.compare(1, 2, ":\\") != 0) {
    return false;
  }
  *host = AnsiToUtf8(rest.substr(2));
  std::replace(host->begin(), host->end(), '\\', '/');
  for (size_t at = 1, end; at <= host->size(); at = end + 1) {
    end = std::min(host->find('/', at), host->size());
    const std::string name = host->substr(at, end - at);
    if (name.empty() || name == "." || name == "..") return false;
  }
  return true;
}

// Every entry below the folders the menu builder writes into, and the
// folders above them that it may make, folders marked with a trailing '/'.
// Never follows a link; a folder that cannot be read counts as empty.
std::set<std::string> Snapshot(const MenuFolders& folders) {
  namespace fs = std::filesystem;
  std::set<std::string> entries;
  for (const std::string& folder : folders.above) {
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(folder, error))) entries.insert(folder + "/");
  }
  for (const auto& [root, files] : folders.roots) {
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(root, error))) continue;
    entries.insert(root + "/");
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied,
                                             error), end;
         !error && it != end; it.increment(error)) {
      const bool folder = it->is_directory(error) && !it->is_symlink(error);
      entries.insert(it->path().string() + (folder ? "/" : ""));
    }
  }
  return entries;
}

// Runs `args` (found on the PATH) with no input and its output discarded,
// and waits for it. -1 when it could not be started (errno says why).
int Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    errno = error;
    return -1;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

}  // namespace

bool OverridesDisable(const std::string& overrides, const std::string& name) {
  const std::string bare = name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0
                               ? name.substr(0, name.size() - 4)
                               : name;
  bool disabled = false;
  size_t at = 0;
  while (at <= overrides.size()) {
    size_t end = overrides.find(';', at);
    if (end == std::string::npos) end = overrides.size();
    const std::string entry = overrides.substr(at, end - at);
    at = end + 1;
    const size_t equals = entry.find('=');
    if (equals == std::string::npos) continue;
    const std::string mode = Lower(Trim(entry.substr(equals + 1)));
    const std::string modules = entry.substr(0, equals);
    size_t from = 0;
    while (from <= modules.size()) {
      size_t comma = modules.find(',', from);
      if (comma == std::string::npos) comma = modules.size();
      const std::string module = Lower(Trim(modules.substr(from, comma - from)));
      from = comma + 1;
      // A later entry for the module overrides an earlier one, as in Wine.
      if (module == name || module == bare) disabled = mode.empty() || mode[0] == 'd';
    }
  }
  return disabled;
}

std::string HostToDriveZ(const std::string& host) {
  std::string path = "Z:" + Utf8ToAnsi(host);
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

MenuEntries WineMenuBuilder::AddEntries(const std::vector<std::string>& links) {
  MenuEntries made;
  if (links.empty()) return made;
  if (access((prefix_ + "/.update-timestamp").c_str(), F_OK) != 0) {
    made.note = "no menu entries: the prefix was not made by Wine";
    return made;
  }
  const char* overrides = getenv("WINEDLLOVERRIDES");
  if (overrides && OverridesDisable(overrides, "winemenubuilder.exe")) {
    made.note = "no menu entries: WINEDLLOVERRIDES switches winemenubuilder.exe off";
    return made;
  }
  const MenuFolders folders = FoldersOfTheMenuBuilder();
  // A 64-bit prefix has the menu builder as a 64-bit program alone. Wine's
  // 32-bit loader, the `wine` of a system with Wine's 32-bit half, looks for
  // it in syswow64 and fails; its start program reaches the 64-bit system
  // folder through sysnative, which a 64-bit loader lacks. So there that way
  // is tried first and the plain name after it.
  const bool wow64 = access((prefix_ + "/drive_c/windows/syswow64").c_str(), F_OK) == 0;
  const std::set<std::string> before = Snapshot(folders);
  for (const std::string& link : links) {
    // Without -w: with it, a link whose icon cannot be had waits for its
    // parent (here Wine's start program, which waits for it) to end.
    const std::string name = AnsiToUtf8(link);
    int status = 1;
    if (wow64) {
      status = Run({"wine", "start", "/wait", "C:\\windows\\sysnative\\winemenubuilder.exe", name});
    }
    if (status > 0) status = Run({"wine", "winemenubuilder.exe", name});
    if (status < 0) {
      made.note = errno == ENOENT ? "no menu entries: Wine is not installed (no wine on the PATH)"
                                  : std::string("no menu entries: wine: ") + strerror(errno);
      return made;
    }
  }
  // The menu builder's server saves the registry as it ends.
  Run({"wineserver", "-w"});
  for (const std::string& entry : Snapshot(folders)) {
    if (before.count(entry)) continue;
    if (entry.back() == '/') {
      made.folders.push_back(HostToDriveZ(entry.substr(0, entry.size() - 1)));
      continue;
    }
    made.files.push_back(HostToDriveZ(entry));
    const std::string kind = entry.substr(entry.rfind('.') + 1);
    if (kind == "desktop" || kind == "menu") {
      // Wine names the file by its drive when one maps it, else as a host path.
      std::string host = "\\\\?\\unix" + Utf8ToAnsi(entry);
      std::replace(host.begin(), host.end(), '/', '\\');
      made.values.push_back("\\\\?\\" + made.files.back());
      made.values.push_back(host);
    }
  }
  return made;
}

bool WineMenuBuilder::Removable(const std::string& path, bool folder, std::string* why_not) {
  std::string host;
  if (!DriveZToHost(path, &host)) return Refuse(why_not, "not in the menu builder's folders");
  const MenuFolders folders = FoldersOfTheMenuBuilder();
  // Each name from the menu builder's folder down is looked at as it is:
  // a link is never gone through, nor removed in place of what it names.
  const auto as_made = [&](const std::string& from) {
    for (size_t end = from.size();; end = host.find('/', end + 1)) {
      const bool last = end >= host.size();
      const std::string at = host.substr(0, end);
      struct stat st;
      if (lstat(at.c_str(), &st) != 0) {
        return errno == ENOENT || Refuse(why_not, FileErrorReason(errno, true));
      }
      if (S_ISLNK(st.st_mode)) return Refuse(why_not, last ? "a link" : "through a link");
      if (last) {
        if (folder && !S_ISDIR(st.st_mode)) return Refuse(why_not, "not a folder");
        if (!folder && !S_ISREG(st.st_mode)) return Refuse(why_not, "not a plain file");
        return true;
      }
      if (!S_ISDIR(st.st_mode)) return Refuse(why_not, "not a folder on the way");
    }
  };
  if (folder && std::count(folders.above.begin(), folders.above.end(), host)) return as_made(host);
  for (const auto& [root, files] : folders.roots) {
    if (host != root && host.compare(0, root.size() + 1, root + "/") != 0) continue;
    if (!folder && std::none_of(files.begin(), files.end(), [&](const FilesMade& made) {
          return Fits(host, root, made);
        })) {
      return Refuse(why_not, "not of a kind the menu builder makes there");
    }
    return as_made(root);
  }
  return Refuse(why_not, "not in the menu builder's folders");
}

}  // namespace posix
}  // namespace platform
