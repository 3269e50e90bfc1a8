#ifndef PLATFORM_POSIX_HIVE_FILE_H_
#define PLATFORM_POSIX_HIVE_FILE_H_

#include <cstdint>
#include <string>

namespace platform {
namespace posix {

// The current time as FILETIME ticks (100 ns since 1601), as hives keep it.
uint64_t NowTicks();

// The whole content of a host file. Raises platform::Exception.
std::string ReadHostFile(const std::string& path);

// Replaces the host file `path` with `text` so that it holds the old or the
// new content at any moment, even if the process dies or the disk fills up
// midway: a new file in the same folder, flushed, renamed over the old one,
// and the folder flushed so the rename itself lasts. The new file keeps the
// old one's mode and owner; a link is kept and the file it names replaced.
// On failure the new file is removed, the old one is left as it was, and
// platform::Exception is raised.
void ReplaceFile(const std::string& path, const std::string& text);

// The lock that our registry writers of one prefix take in turn (an flock on
// ".registry.lock" in the prefix folder), held for the object's lifetime.
class WriterLock {
 public:
  // Waits for the lock; raises platform::Exception when it cannot be had.
  explicit WriterLock(const std::string& prefix_folder);
  ~WriterLock();
  WriterLock(const WriterLock&) = delete;
  WriterLock& operator=(const WriterLock&) = delete;

 private:
  int fd_;
};

}  // namespace posix
}  // namespace platform

#endif  // PLATFORM_POSIX_HIVE_FILE_H_
