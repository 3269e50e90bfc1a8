#ifndef PLATFORM_POSIX_HOST_OUTPUT_FILE_H_
#define PLATFORM_POSIX_HOST_OUTPUT_FILE_H_

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {
namespace posix {

// An output file of the publisher tools, written in full or not at all: the
// bytes go to a temporary file beside the final name, which Commit moves over
// it. Until then the final name keeps what it held, so the output may also be
// one of the inputs. Failures raise platform::Exception with the host's reason.
class HostOutputFile {
 public:
  // Creates the temporary file beside `path`.
  explicit HostOutputFile(const std::string& path);
  // Removes the temporary file unless Commit has moved it.
  ~HostOutputFile();
  HostOutputFile(const HostOutputFile&) = delete;
  HostOutputFile& operator=(const HostOutputFile&) = delete;

  void Write(const void* data, size_t n);
  // Overwrites bytes already written (a field whose value is known last).
  void WriteAt(uint64_t offset, const void* data, size_t n);
  uint64_t written() const { return written_; }
  // Gives the file `mode`, forces it to disk and moves it over the final name.
  void Commit(mode_t mode);

 private:
  std::string path_, temp_;
  int fd_ = -1;
  uint64_t written_ = 0;
};

}  // namespace posix
}  // namespace platform

#endif  // PLATFORM_POSIX_HOST_OUTPUT_FILE_H_
