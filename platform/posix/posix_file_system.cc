/*
 * Carries out Windows file and folder operations with POSIX calls. An operation typically resolves
 * its Windows path to a host path, turns away errors and bare drive roots (an empty name list),
 * and only then touches the host. Opening and replacing files raise on failure, while deleting and
 * folder changes hand back a Status. Two pieces of state link the calls: current_, the current
 * folder kept as a Windows path, and names_, which is told of files and folders made here and
 * later lets OpenFolder skip listing a new one. Containment questions are settled on host paths
 * with links followed.
 */
#include "platform/posix/posix_file_system.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/codepage.h"
#include "platform/posix/claim_existing.h"
#include "platform/posix/file_error_text.h"
#include "platform/posix/folder_names.h"
#include "platform/posix/host_file_replace.h"
#include "platform/posix/host_links.h"
#include "platform/posix/posix_file.h"
#include "platform/posix/posix_folder.h"
#include "platform/posix/read_only.h"
#include "platform/posix/resolved_path.h"
#include "platform/posix/share_modes.h"

namespace platform {
namespace posix {

// Defined here, where FolderNames is a complete type, as destroying the unique_ptr to it requires.
PosixFileSystem::~PosixFileSystem() = default;

// Starts in C:\windows, then moves to the Windows form of the process's own working folder if a
// drive reaches it. The drive with the longest matching root wins, and the earlier letter wins a
// tie.
PosixFileSystem::PosixFileSystem(const Prefix& prefix)
    : prefix_(prefix), names_(std::make_unique<FolderNames>()) {
  current_.drive = 'C';
  current_.names = {"windows"};

  char* cwd = getcwd(nullptr, 0);
  if (cwd == nullptr) return;
  const std::string host_cwd = cwd;
  free(cwd);
  // Holds the winning root's length plus one, so 0 can mean no match yet even though the root "/"
  // has length 0. With c: at /home/u/.wine/drive_c (21 characters) and z: at /, a working folder
  // below drive_c sets best to 22, and z: with 1 is passed over.
  size_t best = 0;
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    char* target = realpath(prefix_.DriveLink(letter).c_str(), nullptr);
    if (target == nullptr) continue;
    std::string root = target;
    free(target);
    if (root == "/") root.clear();
    // The character after the root must be a slash, or a root /data/app would also claim
    // /data/apple.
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
    // A drive given up here leaves best alone, so a later drive with a shorter root can still be
    // taken.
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

// Makes a new file exclusively when Resolve found none, and otherwise, or when that race is lost,
// opens what is there and claims it. Both ways end with the share mode taken or an error raised.
std::unique_ptr<File> PosixFileSystem::Open(const std::string& path, bool create, bool write,
                                            ShareMode share) {
  const char* what = create ? "Cannot create file" : "Cannot open file";
  ResolvedPath r = Resolve(path, create);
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
      // EEXIST is the one failure that goes on from here: fd stays -1 and the file is then opened
      // as an existing one.
      error = TakeShare(fd, write, share);
    } else if (errno != EEXIST) {
      Raise(what, path, errno, r.parent_found);
    }
  }
  if (fd < 0) {
    // An existing file, or one that someone made since we looked. A link
    // there is refused rather than written through, made or opened to write.
    fd = open(r.host.c_str(), flags | (write ? O_NOFOLLOW : 0) | (create ? O_CREAT : 0), 0666);
    // O_CREAT without O_EXCL also covers a file that vanished since Resolve saw it. Truncation is
    // not asked for in the flags, so the open itself cuts nothing before the claim is settled.
    if (fd < 0) Raise(what, path, errno, r.parent_found);
    error = ClaimExisting(AT_FDCWD, r.host, &fd, write, share, create);
  }
  if (error != 0) {
    // No object owns fd yet and Raise does not return, so it is closed first. The reason sits in
    // error, out of reach of what close does to errno.
    close(fd);
    Raise(what, path, error, true);
  }
  // Read-ahead is off under kDenyNone because another writer could change the file and leave the
  // block stale.
  return MakePosixFile(fd, path, share != ShareMode::kDenyNone);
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

// Replaces an existing file only: a missing one raises ENOENT here, although ReplaceHostFile by
// itself would create it.
void PosixFileSystem::ReplaceFile(const std::string& path, const std::string& data) {
  const char* what = "Cannot replace file";
  ResolvedPath r = Resolve(path);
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
  // The replacement arrives by rename, so a descriptor already open on the old file would go on
  // seeing the old content.
  if (InUse(file)) Raise(what, path, EWOULDBLOCK, true);
  ReplaceFailure failure;
  if (!ReplaceHostFile(file, data, &failure)) Raise(what, path, failure.error, true);
}

Status PosixFileSystem::DeleteFile(const std::string& path) {
  ResolvedPath r = Resolve(path);
  struct stat st;
  if (r.error != 0) return Status::Failed(FileErrorReason(r.error, r.parent_found));
  if (r.win.names.empty()) return Status::Failed(FileErrorReason(EACCES, true));
  // lstat looks at the name itself, so a link, even one to a folder, is removed as a link and its
  // target stays.
  if (lstat(r.host.c_str(), &st) != 0) return Status::Failed(FileErrorReason(errno, r.parent_found));
  if (S_ISDIR(st.st_mode) || ReadOnly(st)) return Status::Failed(FileErrorReason(EACCES, true));
  if (InUse(r.host)) return Status::Failed(FileErrorReason(EWOULDBLOCK, true));
  if (unlink(r.host.c_str()) != 0) return Status::Failed(FileErrorReason(errno, true));
  return Status();
}

bool PosixFileSystem::FileExists(const std::string& path) {
  ResolvedPath r = Resolve(path);
  struct stat st;
  // Links are followed, so a dangling one does not exist, and anything that is not a folder counts
  // as a file.
  return r.error == 0 && !r.win.names.empty() && r.Follow(&st) && !S_ISDIR(st.st_mode);
}

bool PosixFileSystem::FolderExists(const std::string& path) { return Resolve(path).IsFolder(); }

Status PosixFileSystem::CreateFolder(const std::string& path) {
  ResolvedPath r = Resolve(path, true);
  if (r.error != 0) return Status::Failed(FileErrorReason(r.error, r.parent_found));
  if (r.win.names.empty()) return Status::Failed(FileErrorReason(EACCES, true));  // a root
  if (mkdir(r.host.c_str(), 0777) != 0) {
    return Status::Failed(FileErrorReason(errno, r.parent_found));
  }
  if (r.parent_checked) {
    names_->Added(r.host.substr(0, r.host.rfind('/')), r.parent_st, r.win.names.back());
  }
  // Pairs with KnownEmpty in OpenFolder.
  names_->Made(r.host);
  return Status();
}

Status PosixFileSystem::RemoveFolder(const std::string& path) {
  ResolvedPath r = Resolve(path);
  if (r.error != 0) return Status::Failed(FileErrorReason(r.error, r.parent_found));
  if (r.win.names.empty()) return Status::Failed(FileErrorReason(EACCES, true));  // a root
  // Windows keeps the current folder open, so it cannot be removed.
  ResolvedPath current = Resolve(current_);
  // Compares device and inode rather than text, so another spelling of the current folder is
  // recognised too.
  if (current.error == 0 && SameEntry(r.host, current.host)) {
    return Status::Failed(FileErrorReason(EWOULDBLOCK, true));
  }
  if (rmdir(r.host.c_str()) != 0) {
    // Saved before Follow, whose own system calls may change errno.
    const int error = errno;
    struct stat target;
    if (r.Follow(&target) && !S_ISDIR(target.st_mode)) return Status::Failed(kNotAFolderText);
    return Status::Failed(FileErrorReason(error, r.parent_found));
  }
  return Status();
}

bool PosixFileSystem::IsPrivateFolder(const std::string& path) {
  ResolvedPath r = Resolve(path);
  // The status is that of the last name itself: a link is not a folder.
  return r.error == 0 && !r.win.names.empty() && r.exists && S_ISDIR(r.st.st_mode) &&
         r.st.st_uid == geteuid() && (r.st.st_mode & S_IWOTH) == 0;
}

// Answers true only when both paths could be followed to the end and the first lies outside; a
// path that cannot be converted or followed gives false.
bool PosixFileSystem::LeadsOutOf(const std::string& path, const std::string& folder) {
  std::string inner, outer;
  if (!ToHostPath(path, &inner) || !ToHostPath(folder, &outer)) return false;
  // The kernel's check costs a few calls; the walk, two per name of both
  // paths.
  if (InsideByKernel(inner, outer)) return false;
  // Reached when the kernel said no or could not tell. Followed copies its input before writing
  // the result, so one string can serve as both.
  if (!Followed(inner, &inner) || !Followed(outer, &outer)) return false;
  return !Inside(inner, outer);
}

std::unique_ptr<Folder> PosixFileSystem::OpenFolder(const std::string& path,
                                                    const std::string& root) {
  ResolvedPath inner = Resolve(path);
  ResolvedPath outer = Resolve(root);
  if (!inner.IsFolder() || !outer.IsFolder()) return nullptr;
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  // This fails both for a link leading outside and on a kernel without openat2, so LeadsOutOf
  // decides which it was before the plain open is tried.
  int fd = OpenBelow(inner.host, outer.host, flags);
  if (fd < 0) {
    if (LeadsOutOf(path, root)) return nullptr;
    fd = open(inner.host.c_str(), flags);
    if (fd < 0) return nullptr;
  }
  // A folder we just made is empty: the listing of the first file made in
  // it is spared.
  struct stat st;
  // The status comes from the opened descriptor, so it describes the very folder that will be
  // listed.
  const bool empty = fstat(fd, &st) == 0 && names_->KnownEmpty(inner.host, st);
  return MakePosixFolder(fd, path, inner.win, empty);
}

// Tells whether a path lands outside both drive_c and the folders that profile links point to. A
// path that cannot be worked out gives false.
bool PosixFileSystem::LeavesSystem(const std::string& path) {
  // A share of another machine is no place in the prefix.
  if (IsNetworkPath(path)) return true;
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
    // Plain files among the profiles end up here, as opendir refuses them.
    if (folder == nullptr) continue;
    bool inside = false;
    while (const struct dirent* e = readdir(folder)) {
      const std::string entry = profile + "/" + e->d_name;
      struct stat st;
      std::string target;
      // Followed turns "/" into an empty string, and Inside would find every absolute path below
      // that, so one link to the host's root would let everything count as inside. With Desktop
      // linked to /home/u/Desktop, /home/u/Desktop/a.lnk is inside.
      if (lstat(entry.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && Followed(entry, &target) &&
          !target.empty() && Inside(place, target)) {
        inside = true;
        // Leaves the loop rather than the method, so that the folder is closed first.
        break;
      }
    }
    closedir(folder);
    if (inside) return false;
  }
  return true;
}

Status PosixFileSystem::SetCurrentFolder(const std::string& path) {
  ResolvedPath r = Resolve(path);
  if (r.error != 0) return Status::Failed(FileErrorReason(r.error, r.parent_found));
  struct stat target;
  if (!r.Follow(&target)) return Status::Failed(FileErrorReason(ENOENT, r.parent_found));
  if (!S_ISDIR(target.st_mode)) return Status::Failed(kNotAFolderText);
  // Set only after every check, so a failure keeps the old folder. The Windows path is stored, not
  // the link's target, and the process's own working folder does not move.
  current_ = r.win;
  return Status();
}

std::string PosixFileSystem::CurrentFolder() { return current_.ToString(); }

// Builds the name only, with its trailing backslash; the folder is neither checked nor made here.
std::string PosixFileSystem::TempPath() {
  return "C:\\users\\" + Utf8ToAnsi(prefix_.user()) + "\\Temp\\";
}

std::string PosixFileSystem::WindowsFolder() { return "C:\\windows"; }

std::string PosixFileSystem::SystemFolder() { return "C:\\windows\\system32"; }

}  // namespace posix
}  // namespace platform
