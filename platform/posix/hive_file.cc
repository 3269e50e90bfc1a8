#include "platform/posix/hive_file.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/exception.h"
#include "platform/posix/host_file_replace.h"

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

std::string ReadHostFile(const std::string& path, size_t limit, bool follow_link) {
  Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (follow_link ? 0 : O_NOFOLLOW)));
  if (fd.fd < 0) throw Exception(ErrnoText("Cannot open", path));
  struct stat st;
  if (fstat(fd.fd, &st) != 0) throw Exception(ErrnoText("Cannot read", path));
  if (!S_ISREG(st.st_mode)) throw Exception("Cannot read " + path + ": not a plain file");
  auto too_large = [&] {
    return Exception("Cannot read " + path + ": larger than " + std::to_string(limit) + " bytes");
  };
  if (static_cast<uint64_t>(st.st_size) > limit) throw too_large();
  std::string text;
  text.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Exception(ErrnoText("Cannot read", path));
    if (n == 0) return text;
    // The file may grow while it is read.
    if (text.size() + static_cast<size_t>(n) > limit) throw too_large();
    text.append(buf, n);
  }
}

void ReplaceFile(const std::string& path, const std::string& text) {
  ReplaceFailure failure;
  if (!ReplaceHostFile(path, text, &failure)) {
    errno = failure.error;
    throw Exception(ErrnoText(failure.step, path));
  }
}

WriterLock::WriterLock(const std::string& prefix_folder)
    : path_(prefix_folder + "/.registry.lock") {
  for (;;) {
    fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) throw Exception(ErrnoText("Cannot open", path_));
    // A wait that a stop request interrupts (EINTR) ends too: the run then
    // stops instead of waiting for ever on a lock another process holds.
    if (flock(fd_, LOCK_EX) != 0) {
      std::string message = ErrnoText("Cannot lock", path_);
      close(fd_);
      throw Exception(message);
    }
    // Still the file at that name: the lock is ours.
    struct stat held, named;
    if (fstat(fd_, &held) == 0 && stat(path_.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      return;
    }
    close(fd_);
  }
}

WriterLock::~WriterLock() {
  unlink(path_.c_str());
  close(fd_);
}

}  // namespace posix
}  // namespace platform
