#include "platform/posix/hive_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "platform/exception.h"

namespace platform {
namespace posix {

namespace {

std::string ErrnoText(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + strerror(errno);
}

// Closes a descriptor when it goes out of scope.
struct Fd {
  int fd;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

}  // namespace

uint64_t NowTicks() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  const uint64_t kEpochDelta = 11644473600ull;  // seconds from 1601 to 1970
  return (static_cast<uint64_t>(ts.tv_sec) + kEpochDelta) * 10000000ull + ts.tv_nsec / 100;
}

std::string ReadHostFile(const std::string& path) {
  Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.fd < 0) throw Exception(ErrnoText("Cannot open", path));
  struct stat st;
  std::string text;
  if (fstat(fd.fd, &st) == 0 && st.st_size > 0) text.reserve(st.st_size);
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Exception(ErrnoText("Cannot read", path));
    if (n == 0) return text;
    text.append(buf, n);
  }
}

void ReplaceFile(const std::string& path, const std::string& text) {
  std::string target = path;
  struct stat st;
  bool existed = lstat(path.c_str(), &st) == 0;
  if (existed && S_ISLNK(st.st_mode)) {  // keep the link; replace what it names
    char* real = realpath(path.c_str(), nullptr);
    if (!real) throw Exception(ErrnoText("Cannot resolve", path));
    target = real;
    free(real);
    existed = stat(target.c_str(), &st) == 0;
  }
  std::string folder = target.substr(0, target.rfind('/') + 1);
  if (folder.empty()) folder = ".";

  std::string temp = target + ".XXXXXX";
  int fd = mkostemp(&temp[0], O_CLOEXEC);
  if (fd < 0) throw Exception(ErrnoText("Cannot create a file beside", target));
  auto fail = [&](const std::string& what) {
    std::string message = ErrnoText(what, target);
    if (fd >= 0) close(fd);
    unlink(temp.c_str());
    throw Exception(message);
  };
  if (fchmod(fd, existed ? st.st_mode & 07777 : 0644) != 0) fail("Cannot set the mode of");
  if (existed && (st.st_uid != geteuid() || st.st_gid != getegid())) {
    // Only root can give the file away; a user's own file needs nothing.
    if (fchown(fd, st.st_uid, st.st_gid) != 0 && errno != EPERM) fail("Cannot set the owner of");
  }
  const size_t kChunk = 65536;
  for (size_t done = 0; done < text.size();) {
    ssize_t n = write(fd, text.data() + done, std::min(kChunk, text.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("Cannot write");
    done += n;
  }
  if (fsync(fd) != 0) fail("Cannot flush");
  int closed = close(fd);
  fd = -1;
  if (closed != 0) fail("Cannot write");
  if (rename(temp.c_str(), target.c_str()) != 0) fail("Cannot replace");
  Fd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd < 0 || fsync(dir.fd) != 0)
    throw Exception(ErrnoText("Cannot flush the folder of", target));
}

WriterLock::WriterLock(const std::string& prefix_folder) {
  std::string path = prefix_folder + "/.registry.lock";
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) throw Exception(ErrnoText("Cannot open", path));
  while (flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      std::string message = ErrnoText("Cannot lock", path);
      close(fd_);
      throw Exception(message);
    }
  }
}

WriterLock::~WriterLock() { close(fd_); }

}  // namespace posix
}  // namespace platform
