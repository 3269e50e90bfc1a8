#include "platform/posix/host_file_replace.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace platform {
namespace posix {

bool ReplaceHostFile(const std::string& path, const std::string& text, ReplaceFailure* failure) {
  auto fail = [&](const char* step) {
    failure->step = step;
    failure->error = errno;
    return false;
  };
  std::string target = path;
  struct stat st;
  bool existed = lstat(path.c_str(), &st) == 0;
  if (existed && S_ISLNK(st.st_mode)) {  // keep the link; replace what it names
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return fail("Cannot resolve");
    target = real;
    free(real);
    existed = stat(target.c_str(), &st) == 0;
  }
  std::string folder = target.substr(0, target.rfind('/') + 1);
  if (folder.empty()) folder = ".";

  // mkostemp opens with O_EXCL: a name planted beside the file, a link
  // included, is never opened, only passed over for another.
  std::string temp = target + ".XXXXXX";
  int fd = mkostemp(&temp[0], O_CLOEXEC);
  if (fd < 0) return fail("Cannot create a file beside");
  auto fail_open = [&](const char* step) {
    const int error = errno;
    if (fd >= 0) close(fd);
    unlink(temp.c_str());
    errno = error;
    return fail(step);
  };
  if (fchmod(fd, existed ? st.st_mode & 07777 : 0644) != 0) return fail_open("Cannot set the mode of");
  if (existed && (st.st_uid != geteuid() || st.st_gid != getegid())) {
    // Only root can give the file away; a user's own file needs nothing.
    if (fchown(fd, st.st_uid, st.st_gid) != 0 && errno != EPERM) {
      return fail_open("Cannot set the owner of");
    }
  }
  const size_t kChunk = 65536;
  for (size_t done = 0; done < text.size();) {
    ssize_t n = write(fd, text.data() + done, std::min(kChunk, text.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail_open("Cannot write");
    done += n;
  }
  if (fsync(fd) != 0) return fail_open("Cannot flush");
  const int closed = close(fd);
  fd = -1;
  if (closed != 0) return fail_open("Cannot write");
  if (rename(temp.c_str(), target.c_str()) != 0) return fail_open("Cannot replace");
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return fail("Cannot flush the folder of");
  const bool synced = fsync(dir) == 0;
  const int error = errno;
  close(dir);
  errno = error;
  return synced || fail("Cannot flush the folder of");
}

}  // namespace posix
}  // namespace platform
