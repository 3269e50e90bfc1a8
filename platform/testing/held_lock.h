#ifndef PLATFORM_TESTING_HELD_LOCK_H_
#define PLATFORM_TESTING_HELD_LOCK_H_

#include <sys/types.h>

#include <string>

namespace platform {
namespace testing {

// A write lock on the first byte of the file `path` (created when missing,
// with its folder and that folder's parent), held by a child process until
// the object is destroyed: what a running Wine server holds on its "lock"
// file. Another process's lock, because a process never sees its own in a
// lock query.
class HeldLock {
 public:
  explicit HeldLock(const std::string& path);
  ~HeldLock();
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

  // Whether the child took the lock.
  bool held() const { return held_; }
  pid_t holder() const { return child_; }

 private:
  int release_ = -1;
  pid_t child_ = -1;
  bool held_ = false;
};

}  // namespace testing
}  // namespace platform

#endif  // PLATFORM_TESTING_HELD_LOCK_H_
