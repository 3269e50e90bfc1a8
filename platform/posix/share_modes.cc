#include "platform/posix/share_modes.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <unistd.h>

namespace platform {
namespace posix {

namespace {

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

}  // namespace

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

}  // namespace posix
}  // namespace platform
