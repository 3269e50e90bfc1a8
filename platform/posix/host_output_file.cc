/*
 * Builds a file under a temporary name beside its target, which appears under its own name only
 * through Commit. Write appends, and WriteAt changes bytes at an offset without moving the append
 * position. A failed system call throws, and destroying the object before Commit succeeds removes
 * the temporary file.
 */
#include "platform/posix/host_output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/exception.h"

namespace platform {
namespace posix {
namespace {

[[noreturn]] void Failure(const char* action, const std::string& path) {
  throw Exception(std::string("Cannot ") + action + " \"" + path + "\". " + std::strerror(errno));
}

}  // namespace

HostOutputFile::HostOutputFile(const std::string& path) : path_(path), temp_(path + ".XXXXXX") {
  // mkstemp fills in the X's in place, so temp_ then holds the real name.
  fd_ = ::mkstemp(&temp_[0]);
  if (fd_ < 0) Failure("create file", temp_);
}

HostOutputFile::~HostOutputFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

void HostOutputFile::Write(const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    ssize_t done = ::write(fd_, p, n);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) Failure("write file", temp_);
    p += done, n -= static_cast<size_t>(done);
    // Counts appended bytes only; WriteAt leaves it alone.
    written_ += static_cast<uint64_t>(done);
  }
}

void HostOutputFile::WriteAt(uint64_t offset, const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    ssize_t done = ::pwrite(fd_, p, n, static_cast<off_t>(offset));
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) Failure("write file", temp_);
    p += done, n -= static_cast<size_t>(done), offset += static_cast<uint64_t>(done);
  }
}

void HostOutputFile::Commit(mode_t mode) {
  if (::fchmod(fd_, mode) != 0) Failure("set the permissions of", temp_);
  // Flushed before the rename, so the final name does not appear ahead of the data.
  if (::fsync(fd_) != 0) Failure("write file", temp_);
  int fd = fd_;
  // Cleared first, so the destructor cannot close the descriptor twice if close fails.
  fd_ = -1;
  if (::close(fd) != 0) Failure("write file", temp_);
  if (::rename(temp_.c_str(), path_.c_str()) != 0) Failure("create file", path_);
  temp_.clear();
}

}  // namespace posix
}  // namespace platform
