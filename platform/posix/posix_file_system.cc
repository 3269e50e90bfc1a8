#include "platform/posix/posix_file_system.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <linux/openat2.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/codepage.h"
#include "platform/exception.h"
#include "platform/posix/host_file_replace.h"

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
    case ELOOP:
      return "The name of the file cannot be resolved by the system.";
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
// of two racing opens at least one sees the other. The markers are laid out
// so that what one open sets and what it looks at are short runs of bytes,
// one lock call each.
constexpr off_t kMarkerBase = INT64_MAX - 16;
enum Marker : off_t { kHasRead = 0, kHasWrite = 1, kDeniesRead = 2, kDeniesWrite = 3 };

// Locks markers `first` to `last` with `type`. False when another open file
// holds a conflicting lock.
bool LockMarkers(int fd, short type, Marker first, Marker last) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = kMarkerBase + first;
  lock.l_len = last - first + 1;
  if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
  // A file system without locks gets no share modes rather than no files.
  return errno != EAGAIN && errno != EACCES;
}

// Whether another open file holds any of markers `first` to `last`.
bool MarkersHeld(int fd, Marker first, Marker last) {
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kMarkerBase + first;
  lock.l_len = last - first + 1;
  if (fcntl(fd, F_OFD_GETLK, &lock) != 0) return false;
  return lock.l_type != F_UNLCK;
}

// Takes the share markers for an open with read access, write access when
// `write`, and the sharing `share`. Returns 0 or EWOULDBLOCK.
int TakeShare(int fd, bool write, ShareMode share) {
  if (write && share == ShareMode::kExclusive) {
    // Such an open conflicts with any other, and any other holds a marker:
    // one exclusive lock over all of them sets and checks at once.
    return LockMarkers(fd, F_WRLCK, kHasRead, kDeniesWrite) ? 0 : EWOULDBLOCK;
  }
  const bool deny_read = share == ShareMode::kExclusive;
  const bool deny_write = share != ShareMode::kDenyNone;
  if (!LockMarkers(fd, F_RDLCK, kHasRead, write ? kHasWrite : kHasRead) ||
      (deny_write &&
       !LockMarkers(fd, F_RDLCK, deny_read ? kDeniesRead : kDeniesWrite, kDeniesWrite))) {
    return EWOULDBLOCK;
  }
  // Others' markers that conflict: denies-read always, denies-write when we
  // write, has-write when we deny writing, has-read when we deny reading.
  const Marker first = deny_read ? kHasRead : deny_write ? kHasWrite : kDeniesRead;
  return MarkersHeld(fd, first, write ? kDeniesWrite : kDeniesRead) ? EWOULDBLOCK : 0;
}

// Whether the file at `host` is open anywhere in our processes. Windows
// refuses to delete, rename or replace such a file.
bool InUse(const std::string& host) {
  const int fd = open(host.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = MarkersHeld(fd, kHasRead, kHasRead);
  close(fd);
  return held;
}

// Whether a (non-folder) entry counts as read-only: no write permission for
// its owner. Links are never read-only themselves.
bool ReadOnly(const struct stat& st) { return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0; }

// An open file. Reads and writes go to our own position with pread and
// pwrite, so Seek and Position cost no system call. When nobody else may
// write the file, small reads are served from a block read ahead, which
// saves a system call per read for callers that read in small pieces; our
// own writes drop the block.
class PosixFile : public File {
 public:
  PosixFile(int fd, std::string path, bool read_ahead)
      : fd_(fd), path_(std::move(path)), read_ahead_(read_ahead) {}
  ~PosixFile() override { close(fd_); }

  size_t Read(void* buffer, size_t n) override {
    char* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < n) {
      if (position_ >= block_start_ &&
          position_ < block_start_ + static_cast<int64_t>(block_size_)) {
        const size_t at = static_cast<size_t>(position_ - block_start_);
        const size_t take = std::min(n - done, block_size_ - at);
        memcpy(out + done, block_.get() + at, take);
        done += take;
        position_ += static_cast<int64_t>(take);
        continue;
      }
      const bool direct = !read_ahead_ || n - done >= kBlock;
      if (!direct && !block_) block_.reset(new char[kBlock]);
      const size_t got = ReadAt(direct ? out + done : block_.get(), direct ? n - done : kBlock);
      if (got == 0) break;
      if (direct) {
        done += got;
        position_ += static_cast<int64_t>(got);
      } else {
        block_start_ = position_;
        block_size_ = got;
      }
    }
    return done;
  }

  void Write(const void* buffer, size_t n) override {
    block_size_ = 0;
    size_t done = 0;
    while (done < n) {
      const ssize_t put = pwrite(fd_, static_cast<const char*>(buffer) + done, n - done, position_);
      if (put < 0) {
        if (errno == EINTR) continue;
        Raise("Cannot write to file", path_, errno, true);
      }
      if (put == 0) Raise("Cannot write to file", path_, ENOSPC, true);
      done += static_cast<size_t>(put);
      position_ += put;
    }
  }

  void Seek(int64_t offset) override {
    if (offset < 0) {
      throw Exception("Cannot seek in file \"" + path_ +
                      "\". An attempt was made to move the file pointer before the beginning "
                      "of the file.");
    }
    position_ = offset;
  }

  int64_t Position() override { return position_; }

  int64_t Size() override {
    struct stat st;
    if (fstat(fd_, &st) != 0) Raise("Cannot read file", path_, errno, true);
    return st.st_size;
  }

  void Sync() override {
    if (fsync(fd_) != 0) Raise("Cannot write to file", path_, errno, true);
  }

 private:
  static constexpr size_t kBlock = 128 * 1024;

  // Reads up to `n` bytes at the position into `to`; 0 at the end.
  size_t ReadAt(char* to, size_t n) {
    for (;;) {
      const ssize_t got = pread(fd_, to, n, position_);
      if (got >= 0) return static_cast<size_t>(got);
      if (errno != EINTR) Raise("Cannot read file", path_, errno, true);
    }
  }

  int fd_;
  std::string path_;
  bool read_ahead_;
  int64_t position_ = 0;
  std::unique_ptr<char[]> block_;  // the block read ahead, from block_start_
  int64_t block_start_ = 0;
  size_t block_size_ = 0;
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

bool SameEntry(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return lstat(a.c_str(), &sa) == 0 && lstat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Whether the host name `host` (UTF-8) is `name` (Windows-1252) regardless
// of letter case. ASCII names, nearly all of them, compare without
// converting.
bool SameHostName(const char* host, const std::string& name) {
  size_t i = 0;
  for (; host[i] != '\0'; ++i) {
    if (static_cast<unsigned char>(host[i]) >= 0x80) return AnsiEqualNoCase(Utf8ToAnsi(host), name);
    if (i == name.size() || AnsiUpperChar(host[i]) != AnsiUpperChar(name[i])) return false;
  }
  return i == name.size();
}

// What a folder's names are remembered by: the hash of a Windows-1252 name
// in upper case, so all its letter cases share one.
size_t NameKey(const std::string& ansi) { return std::hash<std::string>()(AnsiUpper(ansi)); }

// The entry of host folder `folder` whose name is `name` regardless of
// letter case ("" when none is); of several, the first in byte order, so the
// choice does not depend on the order the disk lists them in. Each of
// `found` and `keys` may be null; `keys` gets the key of every entry. False
// when the folder cannot be read.
bool ScanFolder(const std::string& folder, const std::string& name, std::string* found,
                std::unordered_set<size_t>* keys) {
  if (found != nullptr) found->clear();
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return false;
  while (const struct dirent* e = readdir(dir)) {
    if (keys != nullptr) keys->insert(NameKey(Utf8ToAnsi(e->d_name)));
    if (found != nullptr && SameHostName(e->d_name, name) &&
        (found->empty() || e->d_name < *found)) {
      *found = e->d_name;
    }
  }
  closedir(dir);
  return true;
}

// What tells one state of a folder from another: any entry made, removed or
// renamed in it moves its modification and change times.
struct Stamp {
  dev_t dev;
  ino_t ino;
  struct timespec mtime, ctime;

  explicit Stamp(const struct stat& st)
      : dev(st.st_dev), ino(st.st_ino), mtime(st.st_mtim), ctime(st.st_ctim) {}
  bool operator==(const Stamp& o) const {
    return dev == o.dev && ino == o.ino && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
           ctime.tv_nsec == o.ctime.tv_nsec;
  }
};

bool HasWildcards(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

}  // namespace

// The names of the last few folders looked into, so that making many new
// files in one folder does not list it once per file. A folder's names are
// trusted only while its stamp is the one taken before they were listed, or
// after a file we made there; whatever else changes the folder makes the
// next look list it again. (Where the kernel stamps changes only to its
// clock tick, as before Linux 6.13, a change by someone else in the same
// tick as our look can go unseen.) Only keys are kept: a key that is there
// means the name may exist in some letter case, and the folder is then
// looked at.
class PosixFileSystem::FolderNames {
 public:
  // Whether host folder `folder`, whose status is `now`, may hold `name` in
  // any letter case. False is certain, or the folder cannot be listed.
  bool MayHold(const std::string& folder, const struct stat& now, const std::string& name) {
    Listing* known = Known(folder);
    if (known == nullptr || !(known->stamp == Stamp(now))) {
      Listing listing{folder, Stamp(now), {}};
      if (!ScanFolder(folder, "", nullptr, &listing.keys)) return false;
      known = Remember(std::move(listing));
    }
    return known->keys.count(NameKey(name)) != 0;
  }

  // Notes the entry `name` that we just made in `folder`, whose status was
  // `before` when we looked for the name in it. A change by someone else
  // between that look and this one goes unseen here, as it would between
  // any look and the making of the file.
  void Added(const std::string& folder, const struct stat& before, const std::string& name) {
    Listing* known = Known(folder);
    if (known == nullptr || !(known->stamp == Stamp(before))) return;
    struct stat now;
    if (stat(folder.c_str(), &now) != 0) {
      known->folder.clear();  // never matches again
      return;
    }
    known->keys.insert(NameKey(name));
    known->stamp = Stamp(now);
  }

  // Whether host folder `folder`, whose status is `now`, is one we made
  // and have made nothing in since.
  bool KnownEmpty(const std::string& folder, const struct stat& now) {
    Listing* known = Known(folder);
    return known != nullptr && known->stamp == Stamp(now) && known->keys.empty();
  }

  // Notes the folder `folder` that we just made, empty, so that the first
  // file made in it needs no listing.
  void Made(const std::string& folder) {
    struct stat now;
    if (stat(folder.c_str(), &now) == 0) Remember(Listing{folder, Stamp(now), {}});
  }

 private:
  static constexpr size_t kListings = 8;
  struct Listing {
    std::string folder;
    Stamp stamp;
    std::unordered_set<size_t> keys;
  };

  // The listing of `folder`, made the most recent; null when there is none.
  Listing* Known(const std::string& folder) {
    for (size_t i = listings_.size(); i-- > 0;) {
      if (listings_[i].folder != folder) continue;
      std::rotate(listings_.begin() + i, listings_.begin() + i + 1, listings_.end());
      return &listings_.back();
    }
    return nullptr;
  }

  // Keeps `listing` as the most recent, in place of an older one of its
  // folder or else of the least recent.
  Listing* Remember(Listing listing) {
    if (Listing* known = Known(listing.folder)) {
      *known = std::move(listing);
      return known;
    }
    if (listings_.size() == kListings) listings_.erase(listings_.begin());
    listings_.push_back(std::move(listing));
    return &listings_.back();
  }

  std::vector<Listing> listings_;  // the most recent last
};

struct PosixFileSystem::Resolved {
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

PosixFileSystem::~PosixFileSystem() = default;

PosixFileSystem::PosixFileSystem(const Prefix& prefix)
    : prefix_(prefix), names_(std::make_unique<FolderNames>()) {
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

PosixFileSystem::Resolved PosixFileSystem::Resolve(const std::string& path, bool likely_new) {
  WindowsPath win;
  switch (ParseWindowsPath(path, current_, &win)) {
    case PathError::kNone:
      return Resolve(win, likely_new);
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

PosixFileSystem::Resolved PosixFileSystem::Resolve(const WindowsPath& win, bool likely_new) {
  Resolved r;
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
  Resolved r = Resolve(path);
  if (r.error != 0) return false;
  *host = r.host;
  return true;
}

namespace {

// Copies every byte of the open file `from` into the empty file `to`.
// Returns 0 or the errno value of the failure.
int CopyContent(int from, int to) {
  char buffer[65536];
  for (off_t at = 0;;) {
    const ssize_t got = pread(from, buffer, sizeof buffer, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    for (ssize_t put = 0; put < got;) {
      const ssize_t n = pwrite(to, buffer + put, got - put, at + put);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno;
      put += n;
    }
    at += got;
  }
}

// Puts a new file of the same mode and owner in place of the file `name` of
// the folder open as `dir` (AT_FDCWD: `name` is a host path), open as `*fd`,
// which has other names (hard links): writing to it would write to them too,
// so they keep the old file and `*fd` becomes the new one, empty or, with
// `keep_content`, holding a copy of the old bytes, with the share markers
// `write` and `share`. The new file is made beside under a
// name nobody else can have chosen (O_EXCL, a random part) and renamed over
// the old name, so the name holds one file or the other at every moment.
// Returns 0 or the errno value of the failure, `*fd` then unchanged.
int SeparateFromLinks(int dir, const std::string& name, int* fd, const struct stat& old,
                      bool write, ShareMode share, bool keep_content) {
  std::string temp;
  int made = -1;
  for (int attempt = 0; made < 0 && attempt < 100; ++attempt) {
    uint64_t random = 0;
    if (getrandom(&random, sizeof random, 0) != sizeof random) return EAGAIN;
    char suffix[24];
    snprintf(suffix, sizeof suffix, ".%012llx", static_cast<unsigned long long>(random >> 16));
    temp = name + suffix;
    made = openat(dir, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (made < 0 && errno != EEXIST) return errno;
  }
  if (made < 0) return EEXIST;
  int error = fchmod(made, old.st_mode & 07777) == 0 ? 0 : errno;
  // Only root can give the file away; a user's own file needs nothing.
  if (error == 0 && (old.st_uid != geteuid() || old.st_gid != getegid()) &&
      fchown(made, old.st_uid, old.st_gid) != 0 && errno != EPERM) {
    error = errno;
  }
  if (error == 0 && keep_content) error = CopyContent(*fd, made);
  if (error == 0) error = TakeShare(made, write, share);
  if (error == 0 && renameat(dir, temp.c_str(), dir, name.c_str()) != 0) error = errno;
  if (error != 0) {
    close(made);
    unlinkat(dir, temp.c_str(), 0);
    return error;
  }
  close(*fd);
  *fd = made;
  return 0;
}

// Checks the existing file `name` of the folder open as `dir` (AT_FDCWD:
// `name` is a host path), open as `*fd`, and takes its share markers;
// then, when `replace`, empties it: a file of more than one name is not cut
// but replaced by a new file (see SeparateFromLinks), so our bytes never
// reach the other names; a file opened to write without `replace` is
// likewise made a file of its own, with its bytes. Returns 0 or the errno
// value of the failure.
int ClaimExisting(int dir, const std::string& name, int* fd, bool write, ShareMode share,
                  bool replace) {
  struct stat st;
  if (fstat(*fd, &st) != 0) return errno;
  // Folders, devices and read-only files, as Windows refuses them.
  if (!S_ISREG(st.st_mode) || (write && ReadOnly(st))) return EACCES;
  if (const int error = TakeShare(*fd, write, share)) return error;
  if (!replace) {
    return write && st.st_nlink > 1 ? SeparateFromLinks(dir, name, fd, st, write, share, true) : 0;
  }
  // The file is only cut once it is known to be ours, as a refused create
  // must leave the other holder's data alone; and only when it holds data,
  // as ext4 writes a cut file out in full when it is closed.
  if (fstat(*fd, &st) != 0) return errno;
  if (st.st_nlink > 1) return SeparateFromLinks(dir, name, fd, st, write, share, false);
  return st.st_size == 0 || ftruncate(*fd, 0) == 0 ? 0 : errno;
}

}  // namespace

std::unique_ptr<File> PosixFileSystem::Open(const std::string& path, bool create, bool write,
                                            ShareMode share) {
  const char* what = create ? "Cannot create file" : "Cannot open file";
  Resolved r = Resolve(path, create);
  if (r.error != 0) Raise(what, path, r.error, r.parent_found);
  if (r.win.names.empty()) Raise(what, path, EACCES, true);

  // O_NONBLOCK keeps a named pipe from stalling the open; regular files
  // ignore it.
  const int flags = (write ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK;
  int fd = -1;
  int error = 0;
  if (create && !r.exists) {
    // A file we make is a new, empty, regular file: nothing to check or cut.
    fd = open(r.host.c_str(), flags | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) {
      if (r.parent_checked) {
        names_->Added(r.host.substr(0, r.host.rfind('/')), r.parent_st, r.win.names.back());
      }
      error = TakeShare(fd, write, share);
    } else if (errno != EEXIST) {
      Raise(what, path, errno, r.parent_found);
    }
  }
  if (fd < 0) {
    // An existing file, or one that someone made since we looked. A link
    // there is refused rather than written through.
    fd = open(r.host.c_str(), flags | (create ? O_CREAT | O_NOFOLLOW : 0), 0666);
    if (fd < 0) Raise(what, path, errno, r.parent_found);
    error = ClaimExisting(AT_FDCWD, r.host, &fd, write, share, create);
  }
  if (error != 0) {
    close(fd);
    Raise(what, path, error, true);
  }
  return std::make_unique<PosixFile>(fd, path, share != ShareMode::kDenyNone);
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

void PosixFileSystem::ReplaceFile(const std::string& path, const std::string& data) {
  const char* what = "Cannot replace file";
  Resolved r = Resolve(path);
  if (r.error != 0) Raise(what, path, r.error, r.parent_found);
  if (r.win.names.empty()) Raise(what, path, EACCES, true);
  struct stat st;
  if (!r.Follow(&st)) Raise(what, path, ENOENT, r.parent_found);
  // The checks concern the file that is replaced: a link's target.
  std::string file = r.host;
  if (S_ISLNK(r.st.st_mode)) {
    char* real = realpath(r.host.c_str(), nullptr);
    if (real == nullptr) Raise(what, path, errno, true);
    file = real;
    free(real);
  }
  if (!S_ISREG(st.st_mode) || ReadOnly(st)) Raise(what, path, EACCES, true);
  if (InUse(file)) Raise(what, path, EWOULDBLOCK, true);
  ReplaceFailure failure;
  if (!ReplaceHostFile(file, data, &failure)) Raise(what, path, failure.error, true);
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
  return r.error == 0 && !r.win.names.empty() && r.Follow(&st) && !S_ISDIR(st.st_mode);
}

bool PosixFileSystem::FolderExists(const std::string& path) { return Resolve(path).IsFolder(); }

bool PosixFileSystem::CreateFolder(const std::string& path) {
  Resolved r = Resolve(path, true);
  if (r.error != 0 || r.win.names.empty() || mkdir(r.host.c_str(), 0777) != 0) return false;
  if (r.parent_checked) {
    names_->Added(r.host.substr(0, r.host.rfind('/')), r.parent_st, r.win.names.back());
  }
  names_->Made(r.host);
  return true;
}

bool PosixFileSystem::RemoveFolder(const std::string& path) {
  Resolved r = Resolve(path);
  if (r.error != 0 || r.win.names.empty()) return false;
  // Windows keeps the current folder open, so it cannot be removed.
  Resolved current = Resolve(current_);
  if (current.error == 0 && SameEntry(r.host, current.host)) return false;
  return rmdir(r.host.c_str()) == 0;
}

bool PosixFileSystem::IsPrivateFolder(const std::string& path) {
  Resolved r = Resolve(path);
  // The status is that of the last name itself: a link is not a folder.
  return r.error == 0 && !r.win.names.empty() && r.exists && S_ISDIR(r.st.st_mode) &&
         r.st.st_uid == geteuid() && (r.st.st_mode & S_IWOTH) == 0;
}

namespace {

// Opens `relative` below the folder open as `root` with openat2, which
// refuses (EXDEV, ELOOP) a path whose ".." or links would leave `root` at
// any point, even to come back in. ENOSYS on a kernel without it (before
// Linux 5.6).
int OpenBeneath(int root, const std::string& relative, int flags) {
  static std::atomic<bool> missing{false};
  if (!missing.load(std::memory_order_relaxed)) {
    struct open_how how = {};
    how.flags = static_cast<uint64_t>(flags);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const long fd = syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how);
    if (fd >= 0 || errno != ENOSYS) return static_cast<int>(fd);
    missing.store(true, std::memory_order_relaxed);
  }
  errno = ENOSYS;
  return -1;
}

// Opens host path `inner` with `flags` when it lies below host folder
// `outer` by name and the kernel finds every link on the way below `outer`
// too (`outer`'s own links are followed, as LeadsOutOf follows them). -1
// with errno otherwise: ENOSYS where the kernel cannot say, EXDEV where
// `inner` is not below `outer` by name.
int OpenBelow(const std::string& inner, const std::string& outer, int flags) {
  if (inner.compare(0, outer.size(), outer) != 0 ||
      (inner.size() != outer.size() && inner[outer.size()] != '/')) {
    errno = EXDEV;
    return -1;
  }
  const int base = open(outer.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (base < 0) return -1;
  const int fd =
      OpenBeneath(base, inner.size() == outer.size() ? "." : inner.substr(outer.size() + 1), flags);
  const int error = errno;
  close(base);
  errno = error;
  return fd;
}

// Whether the kernel finds host path `inner` inside host folder `outer`:
// the longest part of it that exists opens below `outer`, and the first
// name that does not is not there at all (not a dangling link, which
// LeadsOutOf counts as its target). False when it cannot tell.
bool InsideByKernel(const std::string& inner, const std::string& outer) {
  std::string existing = inner;
  for (;;) {
    const int fd = OpenBelow(existing, outer, O_PATH | O_CLOEXEC);
    if (fd >= 0) {
      bool inside = existing == inner;
      if (!inside) {
        const size_t end = inner.find('/', existing.size() + 1);
        const std::string next = inner.substr(existing.size() + 1, end - existing.size() - 1);
        struct stat st;
        inside = fstatat(fd, next.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
      }
      close(fd);
      return inside;
    }
    if (errno != ENOENT || existing.size() <= outer.size()) return false;
    existing.resize(existing.rfind('/'));
  }
}

// The host path `host` with every link followed: the longest part of it that
// exists as realpath names it, then the rest as written. A link whose target
// is missing counts as its target, as a file made through it would land
// there. False when not even the root resolves, or the links go round.
bool Followed(const std::string& host, std::string* out, int links = 0) {
  std::string existing = host, rest;
  for (;;) {
    if (char* real = realpath(existing.c_str(), nullptr)) {
      *out = real;
      free(real);
      if (*out == "/") out->clear();
      *out += rest;
      return true;
    }
    struct stat st;
    if (lstat(existing.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      char target[PATH_MAX];
      const ssize_t n = readlink(existing.c_str(), target, sizeof target);
      if (n <= 0 || n == static_cast<ssize_t>(sizeof target) || links == 40) return false;
      const std::string to(target, static_cast<size_t>(n));
      const std::string from = to[0] == '/' ? "" : existing.substr(0, existing.rfind('/') + 1);
      return Followed(from + to + rest, out, links + 1);
    }
    const size_t slash = existing.rfind('/');
    if (slash == std::string::npos || slash == 0) return false;
    rest = existing.substr(slash) + rest;
    existing.resize(slash);
  }
}

// Whether host path `inner` lies in host folder `outer`, both followed. A
// "." or ".." left among names that do not exist (from a link's target)
// cannot be judged by name, and counts as leading out.
bool Inside(const std::string& inner, const std::string& outer) {
  if (inner.find("/./") != std::string::npos || inner.find("/../") != std::string::npos) return false;
  const size_t n = inner.size();
  if (n >= 2 && inner.compare(n - 2, 2, "/.") == 0) return false;
  if (n >= 3 && inner.compare(n - 3, 3, "/..") == 0) return false;
  return inner == outer || inner.compare(0, outer.size() + 1, outer + "/") == 0;
}

}  // namespace

bool PosixFileSystem::LeadsOutOf(const std::string& path, const std::string& folder) {
  std::string inner, outer;
  if (!ToHostPath(path, &inner) || !ToHostPath(folder, &outer)) return false;
  // The kernel's check costs a few calls; the walk, two per name of both
  // paths.
  if (InsideByKernel(inner, outer)) return false;
  if (!Followed(inner, &inner) || !Followed(outer, &outer)) return false;
  return !Inside(inner, outer);
}

namespace {

// A folder open as a descriptor: files are made with openat, so an entry
// costs its open, its share marker, its writes and its close. The folder's
// names are listed once, at the first file made, for the names that exist
// in another letter case; a folder known to be empty needs no listing.
class PosixFolder : public Folder {
 public:
  PosixFolder(int fd, std::string path, WindowsPath win, bool empty)
      : fd_(fd), path_(std::move(path)), win_(std::move(win)), listed_(empty) {}
  ~PosixFolder() override { close(fd_); }

  const std::string& Path() const override { return path_; }

  std::unique_ptr<File> CreateFile(const std::string& name) override {
    const char* what = "Cannot create file";
    const std::string path = path_ + "\\" + name;
    // One name that lands in this folder, after the rules any last name
    // follows (trailing periods and spaces go).
    WindowsPath parsed;
    if (name.find_first_of("\\/:") != std::string::npos ||
        ParseWindowsPath(name, win_, &parsed) != PathError::kNone ||
        parsed.names.size() != win_.names.size() + 1) {
      Raise(what, path, EINVAL, true);
    }
    const std::string& ansi = parsed.names.back();
    std::string host = Existing(ansi);
    const int flags = O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_CREAT;
    int fd = -1;
    int error = 0;
    if (host.empty()) {
      host = AnsiToUtf8(ansi);
      fd = openat(fd_, host.c_str(), flags | O_EXCL, 0666);
      if (fd >= 0) {
        names_.emplace(AnsiUpper(ansi), host);
        error = TakeShare(fd, true, ShareMode::kExclusive);
      } else if (errno != EEXIST) {
        Raise(what, path, errno, true);
      }
    }
    if (fd < 0) {
      // An existing file, or one made since the listing. A link there is
      // refused (O_NOFOLLOW) rather than written through.
      fd = openat(fd_, host.c_str(), flags, 0666);
      if (fd < 0) Raise(what, path, errno, true);
      error = ClaimExisting(fd_, host, &fd, true, ShareMode::kExclusive, true);
    }
    if (error != 0) {
      close(fd);
      Raise(what, path, error, true);
    }
    return std::make_unique<PosixFile>(fd, path, true);
  }

 private:
  // The host name of the entry named `ansi` in any letter case, the first
  // in byte order of several; "" when there is none.
  std::string Existing(const std::string& ansi) {
    if (!listed_) {
      listed_ = true;
      const int dup = openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      DIR* dir = dup < 0 ? nullptr : fdopendir(dup);
      if (dir == nullptr && dup >= 0) close(dup);
      // A folder that cannot be listed still gets new files; an existing
      // one in another case is then found only by its exact name.
      while (const struct dirent* e = dir == nullptr ? nullptr : readdir(dir)) {
        if (e->d_name[0] == '.' && (e->d_name[1] == '\0' || strcmp(e->d_name, "..") == 0)) continue;
        std::string& known = names_[AnsiUpper(Utf8ToAnsi(e->d_name))];
        if (known.empty() || e->d_name < known) known = e->d_name;
      }
      if (dir != nullptr) closedir(dir);
    }
    const auto found = names_.find(AnsiUpper(ansi));
    return found == names_.end() ? std::string() : found->second;
  }

  int fd_;
  std::string path_;
  WindowsPath win_;
  bool listed_;
  // Upper-case Windows names to their host names.
  std::unordered_map<std::string, std::string> names_;
};

}  // namespace

std::unique_ptr<Folder> PosixFileSystem::OpenFolder(const std::string& path,
                                                    const std::string& root) {
  Resolved inner = Resolve(path);
  Resolved outer = Resolve(root);
  if (!inner.IsFolder() || !outer.IsFolder()) return nullptr;
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  int fd = OpenBelow(inner.host, outer.host, flags);
  if (fd < 0) {
    if (LeadsOutOf(path, root)) return nullptr;
    fd = open(inner.host.c_str(), flags);
    if (fd < 0) return nullptr;
  }
  // A folder we just made is empty: the listing of the first file made in
  // it is spared.
  struct stat st;
  const bool empty = fstat(fd, &st) == 0 && names_->KnownEmpty(inner.host, st);
  return std::make_unique<PosixFolder>(fd, path, inner.win, empty);
}

bool PosixFileSystem::LeavesSystem(const std::string& path) {
  std::string place, c;
  if (!ToHostPath(path, &place) || !Followed(place, &place) ||
      !Followed(prefix_.folder() + "/drive_c", &c)) {
    return false;
  }
  if (Inside(place, c)) return false;
  // The links in each profile folder (drive_c/users/<name>/Desktop and the
  // like) are the prefix's own way into the host's home.
  const std::string users = prefix_.folder() + "/drive_c/users";
  DIR* dir = opendir(users.c_str());
  if (dir == nullptr) return true;
  std::vector<std::string> profiles;
  while (const struct dirent* e = readdir(dir)) {
    if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) {
      profiles.push_back(users + "/" + e->d_name);
    }
  }
  closedir(dir);
  for (const std::string& profile : profiles) {
    DIR* folder = opendir(profile.c_str());
    if (folder == nullptr) continue;
    bool inside = false;
    while (const struct dirent* e = readdir(folder)) {
      const std::string entry = profile + "/" + e->d_name;
      struct stat st;
      std::string target;
      if (lstat(entry.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && Followed(entry, &target) &&
          !target.empty() && Inside(place, target)) {
        inside = true;
        break;
      }
    }
    closedir(folder);
    if (inside) return false;
  }
  return true;
}

bool PosixFileSystem::SetCurrentFolder(const std::string& path) {
  Resolved r = Resolve(path);
  if (!r.IsFolder()) return false;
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
    e.key = AnsiUpper(ansi_name);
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
