#ifndef SETUP_TESTING_DISK_FAULTS_H_
#define SETUP_TESTING_DISK_FAULTS_H_

// Test helper: a file system whose replacing of files fails at a chosen
// call.

#include <string>

#include "platform/exception.h"
#include "platform/testing/forwarding_file_system.h"

namespace setup {
namespace testing {

// Fails the `occurrence`-th ReplaceFile the way the file system reports a
// full disk, before anything of it reaches the disk (the file system's own
// tests hold it to leaving the old file whole); everything else reaches the
// real file system.
class FailingFileSystem : public platform::testing::ForwardingFileSystem {
 public:
  FailingFileSystem(platform::FileSystem& target, int occurrence = 1)
      : ForwardingFileSystem(target), left_(occurrence) {}

  void ReplaceFile(const std::string& path, const std::string& data) override {
    if (left_ > 0 && --left_ == 0) {
      throw platform::Exception("Cannot replace file \"" + path +
                                "\". There is not enough space on the disk.");
    }
    target().ReplaceFile(path, data);
  }

  // Whether the chosen call has been reached (and failed).
  bool failed() const { return left_ == 0; }

 private:
  int left_;
};

}  // namespace testing
}  // namespace setup

#endif  // SETUP_TESTING_DISK_FAULTS_H_
