#include "platform/posix/posix_file.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "platform/exception.h"
#include "platform/posix/file_error_text.h"

namespace platform {
namespace posix {

namespace {

// An open file. Reads and writes go to our own position with pread and
// pwrite, so Seek and Position cost no system call. When nobody else may
// write the file, small reads are served from a block read ahead, which
// saves a system call per read for callers that read in small pieces; our
// own writes drop the block.
class PosixFile : public File {
 public:
  PosixFile(int fd, std::string path, bool read_ahead)
      : fd_(fd), path_(std::move(path)), read_ahead_(read_ahead) {}
  ~PosixFile() override { close(fd_); }

  size_t Read(void* buffer, size_t n) override {
    char* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < n) {
      if (position_ >= block_start_ &&
          position_ < block_start_ + static_cast<int64_t>(block_size_)) {
        const size_t at = static_cast<size_t>(position_ - block_start_);
        const size_t take = std::min(n - done, block_size_ - at);
        memcpy(out + done, block_.get() + at, take);
        done += take;
        position_ += static_cast<int64_t>(take);
        continue;
      }
      const bool direct = !read_ahead_ || n - done >= kBlock;
      if (!direct && !block_) block_.reset(new char[kBlock]);
      const size_t asked = direct ? n - done : kBlock;
      const size_t got = ReadAt(direct ? out + done : block_.get(), asked);
      if (got == 0) break;
      if (direct) {
        done += got;
        position_ += static_cast<int64_t>(got);
        // A plain file's read comes short at its end only, so there is
        // nothing to ask for after it (the kernel's cap on one read aside).
        if (got < asked && asked < kOneReadCap) break;
      } else {
        block_start_ = position_;
        block_size_ = got;
      }
    }
    return done;
  }

  void Write(const void* buffer, size_t n) override {
    block_size_ = 0;
    size_t done = 0;
    while (done < n) {
      const ssize_t put = pwrite(fd_, static_cast<const char*>(buffer) + done, n - done, position_);
      if (put < 0) {
        if (errno == EINTR) continue;
        Raise("Cannot write to file", path_, errno, true);
      }
      if (put == 0) Raise("Cannot write to file", path_, ENOSPC, true);
      done += static_cast<size_t>(put);
      position_ += put;
    }
  }

  void Seek(int64_t offset) override {
    if (offset < 0) {
      throw Exception("Cannot seek in file \"" + path_ +
                      "\". An attempt was made to move the file pointer before the beginning "
                      "of the file.");
    }
    position_ = offset;
  }

  int64_t Position() override { return position_; }

  int64_t Size() override {
    struct stat st;
    if (fstat(fd_, &st) != 0) Raise("Cannot read file", path_, errno, true);
    return st.st_size;
  }

  void Sync() override {
    if (fsync(fd_) != 0) Raise("Cannot write to file", path_, errno, true);
  }

 private:
  static constexpr size_t kBlock = 128 * 1024;
  // The most Linux moves in one read.
  static constexpr size_t kOneReadCap = 0x7ffff000;

  // Reads up to `n` bytes at the position into `to`; 0 at the end.
  size_t ReadAt(char* to, size_t n) {
    for (;;) {
      const ssize_t got = pread(fd_, to, n, position_);
      if (got >= 0) return static_cast<size_t>(got);
      if (errno != EINTR) Raise("Cannot read file", path_, errno, true);
    }
  }

  int fd_;
  std::string path_;
  bool read_ahead_;
  int64_t position_ = 0;
  std::unique_ptr<char[]> block_;  // the block read ahead, from block_start_
  int64_t block_start_ = 0;
  size_t block_size_ = 0;
};

}  // namespace

std::unique_ptr<File> MakePosixFile(int fd, std::string path, bool read_ahead) {
  return std::make_unique<PosixFile>(fd, std::move(path), read_ahead);
}

}  // namespace posix
}  // namespace platform
