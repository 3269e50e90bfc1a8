/*
 * Forks a child that takes the lock and reports over one pipe, then keeps it until the other pipe
 * closes.
 */
#include "platform/testing/held_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace testing {

HeldLock::HeldLock(const std::string& path) {
  const std::string folder = path.substr(0, path.rfind('/'));
  mkdir(folder.substr(0, folder.rfind('/')).c_str(), 0700);
  mkdir(folder.c_str(), 0700);
  int ready[2], release[2];
  if (pipe(ready) != 0) return;
  if (pipe(release) != 0) {
    close(ready[0]);
    close(ready[1]);
    return;
  }
  child_ = fork();
  if (child_ == 0) {
    close(ready[0]);
    // With its own copy of the write end open, the child's read below would never see end of file.
    close(release[1]);
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_len = 1;
    char ok = fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0;
    if (write(ready[1], &ok, 1) != 1) _exit(1);
    char c;
    while (read(release[0], &c, 1) > 0) {
    }
    _exit(0);
  }
  // Leaves the child as sole writer, so its death ends the read below.
  close(ready[1]);
  close(release[0]);
  release_ = release[1];
  char ok = 0;
  held_ = child_ > 0 && read(ready[0], &ok, 1) == 1 && ok;
  close(ready[0]);
}

HeldLock::~HeldLock() {
  // Must precede waitpid: this close is what lets the child exit.
  if (release_ >= 0) close(release_);
  if (child_ > 0) waitpid(child_, nullptr, 0);
}

}  // namespace testing
}  // namespace platform
