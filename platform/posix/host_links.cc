#include "platform/posix/host_links.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace platform {
namespace posix {

bool SameEntry(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return lstat(a.c_str(), &sa) == 0 && lstat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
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

}  // namespace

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

bool Followed(const std::string& host, std::string* out, int links) {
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

bool Inside(const std::string& inner, const std::string& outer) {
  if (inner.find("/./") != std::string::npos || inner.find("/../") != std::string::npos) return false;
  const size_t n = inner.size();
  if (n >= 2 && inner.compare(n - 2, 2, "/.") == 0) return false;
  if (n >= 3 && inner.compare(n - 3, 3, "/..") == 0) return false;
  return inner == outer || inner.compare(0, outer.size() + 1, outer + "/") == 0;
}

}  // namespace posix
}  // namespace platform
