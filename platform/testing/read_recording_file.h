#ifndef PLATFORM_TESTING_READ_RECORDING_FILE_H_
#define PLATFORM_TESTING_READ_RECORDING_FILE_H_

#include <memory>
#include <utility>
#include <vector>

#include "platform/testing/forwarding_file_system.h"

namespace platform {
namespace testing {

// A file that records the size of every read it is asked for, so a test can
// tell how a reader takes a file in.
class ReadRecordingFile : public ForwardingFile {
 public:
  ReadRecordingFile(std::unique_ptr<File> target, std::vector<size_t>* asks)
      : ForwardingFile(std::move(target)), asks_(asks) {}
  size_t Read(void* buffer, size_t n) override {
    asks_->push_back(n);
    return ForwardingFile::Read(buffer, n);
  }

 private:
  std::vector<size_t>* asks_;
};

}  // namespace testing
}  // namespace platform

#endif  // PLATFORM_TESTING_READ_RECORDING_FILE_H_
