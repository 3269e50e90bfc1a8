#ifndef PLATFORM_POSIX_HIVE_FILE_H_
#define PLATFORM_POSIX_HIVE_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {
namespace posix {

// The current time as FILETIME ticks (100 ns since 1601), as hives keep it.
uint64_t NowTicks();

// The largest hive read: Wine's registry of a well-used prefix is tens of
// megabytes; a file of this size is not a registry a setup should load.
constexpr size_t kHiveLimit = 512u << 20;

// The whole content of the host file `path`, a plain file of at most
// `limit` bytes. Opened without waiting (a pipe or device there is refused,
// never read) and, unless `follow_link`, without following a link at the
// name. Raises platform::Exception naming the file and why.
std::string ReadHostFile(const std::string& path, size_t limit = kHiveLimit,
                         bool follow_link = true);

// Replaces the host file `path` with `text` as ReplaceHostFile does (old or
// new content at any moment, mode, owner and a link kept). Raises
// platform::Exception on failure, the old file left as it was.
void ReplaceFile(const std::string& path, const std::string& text);

// The lock that our registry writers of one prefix take in turn (an flock on
// ".registry.lock" in the prefix folder), held for the object's lifetime.
// The holder removes the file as it lets go, so none stays in the prefix; a
// waiter that then holds a removed file's lock sees that and starts again.
class WriterLock {
 public:
  // Waits for the lock; raises platform::Exception when it cannot be had.
  explicit WriterLock(const std::string& prefix_folder);
  ~WriterLock();
  WriterLock(const WriterLock&) = delete;
  WriterLock& operator=(const WriterLock&) = delete;

 private:
  std::string path_;
  int fd_;
};

}  // namespace posix
}  // namespace platform

#endif  // PLATFORM_POSIX_HIVE_FILE_H_
