#include "platform/posix/posix_file_system.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/codepage.h"
#include "platform/exception.h"

namespace platform {
namespace posix {

namespace {

// The reason part of our error texts: what Windows says for the error that
// corresponds to `error` (an errno value). `parent_found` tells a missing
// file (the folder is there) from a missing path.
std::string Reason(int error, bool parent_found) {
  switch (error) {
    case ENOENT:
      return parent_found ? "The system cannot find the file specified."
                          : "The system cannot find the path specified.";
    case ENOTDIR:
      return "The system cannot find the path specified.";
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
    default:
      return std::string(strerror(error)) + ".";
  }
}

[[noreturn]] void Raise(const char* what, const std::string& path, int error, bool parent_found) {
  throw Exception(std::string(what) + " \"" + path + "\". " + Reason(error, parent_found));
}

// Share modes. Every open file holds shared OFD locks on marker bytes: one
// for each access it has and one for each access it denies others. A new
// open fails when someone denies an access it wants or has an access it
// denies. Each side sets its own markers before it looks at the others', so
// of two racing opens at least one sees the other.
constexpr off_t kMarkerBase = INT64_MAX - 16;
enum Marker : off_t { kHasRead = 0, kHasWrite = 1, kDeniesRead = 2, kDeniesWrite = 3 };

bool SetMarker(int fd, Marker m) {
  struct flock lock = {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kMarkerBase + m;
  lock.l_len = 1;
  if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
  // A file system without locks gets no share modes rather than no files.
  return errno != EAGAIN && errno != EACCES;
}

// Whether another open file holds marker `m`.
bool MarkerHeld(int fd, Marker m) {
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kMarkerBase + m;
  lock.l_len = 1;
  if (fcntl(fd, F_OFD_GETLK, &lock) != 0) return false;
  return lock.l_type != F_UNLCK;
}

// Takes the share markers for an open with read access, write access when
// `write`, and the sharing `share`. Returns 0 or EWOULDBLOCK.
int TakeShare(int fd, bool write, ShareMode share) {
  const bool deny_read = share == ShareMode::kExclusive;
  const bool deny_write = share != ShareMode::kDenyNone;
  if (!SetMarker(fd, kHasRead) || (write && !SetMarker(fd, kHasWrite)) ||
      (deny_read && !SetMarker(fd, kDeniesRead)) || (deny_write && !SetMarker(fd, kDeniesWrite))) {
    return EWOULDBLOCK;
  }
  if (MarkerHeld(fd, kDeniesRead) || (write && MarkerHeld(fd, kDeniesWrite)) ||
      (deny_read && MarkerHeld(fd, kHasRead)) || (deny_write && MarkerHeld(fd, kHasWrite))) {
    return EWOULDBLOCK;
  }
  return 0;
}

// Whether the file at `host` is open anywhere in our processes. Windows
// refuses to delete, rename or replace such a file.
bool InUse(const std::string& host) {
  const int fd = open(host.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = MarkerHeld(fd, kHasRead);
  close(fd);
  return held;
}

// Whether a (non-folder) entry counts as read-only: no write permission for
// its owner. Links are never read-only themselves.
bool ReadOnly(const struct stat& st) { return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0; }

class PosixFile : public File {
 public:
  PosixFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixFile() override { close(fd_); }

  size_t Read(void* buffer, size_t n) override {
    size_t done = 0;
    while (done < n) {
      const ssize_t got = read(fd_, static_cast<char*>(buffer) + done, n - done);
      if (got < 0) {
        if (errno == EINTR) continue;
        Raise("Cannot read file", path_, errno, true);
      }
      if (got == 0) break;
      done += static_cast<size_t>(got);
    }
    return done;
  }

  void Write(const void* buffer, size_t n) override {
    size_t done = 0;
    while (done < n) {
      const ssize_t put = write(fd_, static_cast<const char*>(buffer) + done, n - done);
      if (put < 0) {
        if (errno == EINTR) continue;
        Raise("Cannot write to file", path_, errno, true);
      }
      if (put == 0) Raise("Cannot write to file", path_, ENOSPC, true);
      done += static_cast<size_t>(put);
    }
  }

  void Seek(int64_t offset) override {
    if (offset < 0) {
      throw Exception("Cannot seek in file \"" + path_ +
                      "\". An attempt was made to move the file pointer before the beginning "
                      "of the file.");
    }
    if (lseek(fd_, offset, SEEK_SET) < 0) Raise("Cannot seek in file", path_, errno, true);
  }

  int64_t Position() override {
    const off_t at = lseek(fd_, 0, SEEK_CUR);
    if (at < 0) Raise("Cannot seek in file", path_, errno, true);
    return at;
  }

  int64_t Size() override {
    struct stat st;
    if (fstat(fd_, &st) != 0) Raise("Cannot read file", path_, errno, true);
    return st.st_size;
  }

  void Sync() override {
    if (fsync(fd_) != 0) Raise("Cannot write to file", path_, errno, true);
  }

 private:
  int fd_;
  std::string path_;
};

struct Entry {
  FindData data;
  std::string key;  // the name in upper case, the order NTFS lists in
};

class PosixFindHandle : public FindHandle {
 public:
  explicit PosixFindHandle(std::vector<Entry> entries) : entries_(std::move(entries)) {}
  bool Next(FindData* out) override {
    if (next_ >= entries_.size()) return false;
    *out = entries_[next_++].data;
    return true;
  }

 private:
  std::vector<Entry> entries_;
  size_t next_ = 0;
};

std::string Upper(const std::string& name) {
  std::string upper = name;
  for (char& c : upper) c = AnsiUpperChar(c);
  return upper;
}

bool IsFolder(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool SameEntry(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return lstat(a.c_str(), &sa) == 0 && lstat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Whether the host name `host` (UTF-8) is `name` (Windows-1252) regardless
// of letter case. ASCII names, nearly all of them, compare without
// converting, as a folder is scanned once for every new name made in it.
bool SameHostName(const char* host, const std::string& name) {
  size_t i = 0;
  for (; host[i] != '\0'; ++i) {
    if (static_cast<unsigned char>(host[i]) >= 0x80) return AnsiEqualNoCase(Utf8ToAnsi(host), name);
    if (i == name.size() || AnsiUpperChar(host[i]) != AnsiUpperChar(name[i])) return false;
  }
  return i == name.size();
}

// The entry of host folder `folder` whose name is `name` regardless of
// letter case ("" when none is); of several, the first in byte order, so the
// choice does not depend on the order the disk lists them in.
std::string FindCaseVariant(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return "";
  std::string found;
  while (const struct dirent* e = readdir(dir)) {
    if (SameHostName(e->d_name, name) && (found.empty() || e->d_name < found)) found = e->d_name;
  }
  closedir(dir);
  return found;
}

bool HasWildcards(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

}  // namespace

struct PosixFileSystem::Resolved {
  int error = 0;              // 0, or the errno value that stands for the failure
  bool parent_found = false;  // the folder that would hold the last name exists
  std::string host;
  WindowsPath win;
};

PosixFileSystem::PosixFileSystem(const Prefix& prefix) : prefix_(prefix) {
  current_.drive = 'C';
  current_.names = {"windows"};

  char* cwd = getcwd(nullptr, 0);
  if (cwd == nullptr) return;
  const std::string host_cwd = cwd;
  free(cwd);
  size_t best = 0;
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    char* target = realpath(prefix_.DriveLink(letter).c_str(), nullptr);
    if (target == nullptr) continue;
    std::string root = target;
    free(target);
    if (root == "/") root.clear();
    if (host_cwd.compare(0, root.size(), root) != 0 ||
        (host_cwd.size() > root.size() && host_cwd[root.size()] != '/') ||
        (best != 0 && root.size() + 1 <= best)) {
      continue;
    }
    bool lossless = true;
    const std::string rest = Utf8ToAnsi(host_cwd.substr(root.size()), &lossless);
    std::string text(1, static_cast<char>(letter - 'a' + 'A'));
    text += ":" + (rest.empty() ? "/" : rest);
    WindowsPath parsed;
    if (!lossless || ParseWindowsPath(text, current_, &parsed) != PathError::kNone) continue;
    // Names that parsing would change (trailing dots or spaces, say) cannot
    // be reached from Windows.
    std::string back(1, '/');
    for (size_t i = 0; i < parsed.names.size(); ++i) back += (i ? "/" : "") + parsed.names[i];
    if (back != (rest.empty() ? "/" : rest)) continue;
    current_ = parsed;
    best = root.size() + 1;
  }
}

PosixFileSystem::Resolved PosixFileSystem::Resolve(const std::string& path) {
  WindowsPath win;
  switch (ParseWindowsPath(path, current_, &win)) {
    case PathError::kNone:
      return Resolve(win);
    case PathError::kInvalidName: {
      Resolved r;
      r.error = EINVAL;
      return r;
    }
    case PathError::kBadPath:
      break;
  }
  Resolved r;
  r.error = ENOENT;
  return r;
}

PosixFileSystem::Resolved PosixFileSystem::Resolve(const WindowsPath& win) {
  Resolved r;
  r.win = win;
  r.host = prefix_.DriveLink(win.drive);
  if (!IsFolder(r.host)) {
    r.error = ENOENT;
    return r;
  }
  bool exists = true;
  for (size_t i = 0; i < win.names.size(); ++i) {
    if (i + 1 == win.names.size()) r.parent_found = exists;
    const std::string name = AnsiToUtf8(win.names[i]);
    const std::string exact = r.host + "/" + name;
    struct stat st;
    if (!exists || lstat(exact.c_str(), &st) == 0) {
      r.host = exact;
    } else {
      const std::string variant = FindCaseVariant(r.host, win.names[i]);
      exists = !variant.empty();
      r.host += "/" + (exists ? variant : name);
    }
    if (exists && i + 1 < win.names.size()) exists = IsFolder(r.host);
  }
  if (win.names.empty()) r.parent_found = true;
  return r;
}

bool PosixFileSystem::ToHostPath(const std::string& path, std::string* host) {
  Resolved r = Resolve(path);
  if (r.error != 0) return false;
  *host = r.host;
  return true;
}

std::unique_ptr<File> PosixFileSystem::Open(const std::string& path, bool create, bool write,
                                            ShareMode share) {
  const char* what = create ? "Cannot create file" : "Cannot open file";
  Resolved r = Resolve(path);
  if (r.error != 0) Raise(what, path, r.error, r.parent_found);
  if (r.win.names.empty()) Raise(what, path, EACCES, true);

  // O_NONBLOCK keeps a named pipe from stalling the open; regular files
  // ignore it.
  int flags = (write ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK;
  if (create) flags |= O_CREAT;
  const int fd = open(r.host.c_str(), flags, 0666);
  if (fd < 0) Raise(what, path, errno, r.parent_found);
  struct stat st;
  int error = 0;
  if (fstat(fd, &st) != 0) {
    error = errno;
  } else if (!S_ISREG(st.st_mode) || (write && ReadOnly(st))) {
    error = EACCES;  // folders, devices and read-only files, as Windows refuses them
  } else {
    error = TakeShare(fd, write, share);
  }
  // The file is only cut once it is known to be ours, as a refused
  // create must leave the other holder's data alone.
  if (error == 0 && create && ftruncate(fd, 0) != 0) error = errno;
  if (error != 0) {
    close(fd);
    Raise(what, path, error, true);
  }
  return std::make_unique<PosixFile>(fd, path);
}

std::unique_ptr<File> PosixFileSystem::CreateFile(const std::string& path) {
  return Open(path, true, true, ShareMode::kExclusive);
}

std::unique_ptr<File> PosixFileSystem::OpenFile(const std::string& path, ShareMode share) {
  return Open(path, false, false, share);
}

std::unique_ptr<File> PosixFileSystem::OpenFileReadWrite(const std::string& path, ShareMode share) {
  return Open(path, false, true, share);
}

bool PosixFileSystem::DeleteFile(const std::string& path) {
  Resolved r = Resolve(path);
  struct stat st;
  if (r.error != 0 || r.win.names.empty() || lstat(r.host.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode) || ReadOnly(st) || InUse(r.host)) return false;
  return unlink(r.host.c_str()) == 0;
}

bool PosixFileSystem::RenameFile(const std::string& from, const std::string& to) {
  Resolved source = Resolve(from);
  Resolved target = Resolve(to);
  struct stat st;
  if (source.error != 0 || target.error != 0 || source.win.names.empty() ||
      target.win.names.empty() || lstat(source.host.c_str(), &st) != 0 || InUse(source.host)) {
    return false;
  }
  if (lstat(target.host.c_str(), &st) == 0) {
    if (SameEntry(source.host, target.host)) {
      // Only the letter case changes: give the entry the name as written.
      const size_t slash = target.host.rfind('/');
      target.host = target.host.substr(0, slash + 1) + AnsiToUtf8(target.win.names.back());
    } else if (S_ISDIR(st.st_mode) || ReadOnly(st) || InUse(target.host)) {
      return false;
    }
  }
  return rename(source.host.c_str(), target.host.c_str()) == 0;
}

bool PosixFileSystem::FileExists(const std::string& path) {
  Resolved r = Resolve(path);
  struct stat st;
  return r.error == 0 && !r.win.names.empty() && stat(r.host.c_str(), &st) == 0 &&
         !S_ISDIR(st.st_mode);
}

bool PosixFileSystem::FolderExists(const std::string& path) {
  Resolved r = Resolve(path);
  return r.error == 0 && IsFolder(r.host);
}

bool PosixFileSystem::CreateFolder(const std::string& path) {
  Resolved r = Resolve(path);
  return r.error == 0 && !r.win.names.empty() && mkdir(r.host.c_str(), 0777) == 0;
}

bool PosixFileSystem::RemoveFolder(const std::string& path) {
  Resolved r = Resolve(path);
  if (r.error != 0 || r.win.names.empty()) return false;
  // Windows keeps the current folder open, so it cannot be removed.
  Resolved current = Resolve(current_);
  if (current.error == 0 && SameEntry(r.host, current.host)) return false;
  return rmdir(r.host.c_str()) == 0;
}

bool PosixFileSystem::SetCurrentFolder(const std::string& path) {
  Resolved r = Resolve(path);
  if (r.error != 0 || !IsFolder(r.host)) return false;
  current_ = r.win;
  return true;
}

std::string PosixFileSystem::CurrentFolder() { return current_.ToString(); }

std::unique_ptr<FindHandle> PosixFileSystem::FindFirst(const std::string& pattern,
                                                       uint32_t attr_mask, FindData* first) {
  // Split into the folder and the last name, which may hold wildcards.
  size_t cut = pattern.find_last_of("\\/");
  cut = cut == std::string::npos ? (pattern.size() >= 2 && pattern[1] == ':' ? 2 : 0) : cut + 1;
  const std::string folder = pattern.substr(0, cut);
  std::string name = pattern.substr(cut);
  if (!HasWildcards(name)) {
    // Without wildcards the name follows the rules of any last name.
    WindowsPath parsed;
    if (ParseWindowsPath(name, WindowsPath(), &parsed) != PathError::kNone ||
        parsed.names.size() != 1) {
      return nullptr;
    }
    name = parsed.names[0];
  }
  std::string checked = name;
  for (char& c : checked) {
    if (c == '*' || c == '?') c = 'x';
  }
  if (!IsValidName(checked)) return nullptr;

  Resolved r;
  if (folder.empty()) {
    r = Resolve(current_);
  } else {
    r = Resolve(folder);
  }
  if (r.error != 0) return nullptr;
  DIR* dir = opendir(r.host.c_str());
  if (dir == nullptr) return nullptr;

  // Folders, hidden and system entries need their bit in the mask.
  const uint32_t excluded =
      ~attr_mask & (kAttrHidden | kAttrSystem | kAttrVolumeLabel | kAttrDirectory);
  std::vector<Entry> entries;
  auto add = [&](const std::string& ansi_name, uint32_t attributes, int64_t size) {
    if ((attributes & excluded) != 0 || !MatchesPattern(name, ansi_name)) return;
    Entry e;
    e.data.name = ansi_name;
    e.data.attributes = attributes;
    e.data.size = size;
    e.key = Upper(ansi_name);
    entries.push_back(std::move(e));
  };
  // A drive's root has no "." and ".." entries on Windows either.
  if (!r.win.names.empty()) {
    add(".", kAttrDirectory, 0);
    add("..", kAttrDirectory, 0);
  }
  const size_t dots = entries.size();
  while (const struct dirent* e = readdir(dir)) {
    const std::string host_name = e->d_name;
    if (host_name == "." || host_name == "..") continue;
    const std::string host = r.host + "/" + host_name;
    struct stat st;
    if (stat(host.c_str(), &st) != 0 && lstat(host.c_str(), &st) != 0) continue;
    uint32_t attributes = S_ISDIR(st.st_mode) ? kAttrDirectory : kAttrArchive;
    if (ReadOnly(st)) attributes |= kAttrReadOnly;
    if (host_name[0] == '.') attributes |= kAttrHidden;
    add(Utf8ToAnsi(host_name), attributes, S_ISDIR(st.st_mode) ? 0 : st.st_size);
  }
  closedir(dir);
  std::sort(entries.begin() + dots, entries.end(),
            [](const Entry& a, const Entry& b) { return a.key < b.key; });
  if (entries.empty()) return nullptr;
  auto handle = std::make_unique<PosixFindHandle>(std::move(entries));
  handle->Next(first);
  return handle;
}

std::string PosixFileSystem::TempPath() {
  return "C:\\users\\" + Utf8ToAnsi(prefix_.user()) + "\\Temp\\";
}

std::string PosixFileSystem::WindowsFolder() { return "C:\\windows"; }

std::string PosixFileSystem::SystemFolder() { return "C:\\windows\\system32"; }

}  // namespace posix
}  // namespace platform
