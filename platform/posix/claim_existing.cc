#include "platform/posix/claim_existing.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "platform/posix/read_only.h"
#include "platform/posix/share_modes.h"

namespace platform {
namespace posix {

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

}  // namespace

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

}  // namespace posix
}  // namespace platform
