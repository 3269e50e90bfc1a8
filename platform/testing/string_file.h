#ifndef PLATFORM_TESTING_STRING_FILE_H_
#define PLATFORM_TESTING_STRING_FILE_H_

#include <string>

#include "platform/exception.h"
#include "platform/file_system.h"

namespace platform {
namespace testing {

// A write-only File that collects what is written to it in `data`; with
// `full` set, every write fails like a full disk.
class StringFile : public File {
 public:
  std::string data;
  bool full = false;
  size_t writes = 0;

  size_t Read(void*, size_t) override { return 0; }
  void Write(const void* buffer, size_t n) override {
    if (full) throw Exception("Disk full");
    ++writes;
    data.append(static_cast<const char*>(buffer), n);
  }
  void Seek(int64_t) override {}
  int64_t Position() override { return static_cast<int64_t>(data.size()); }
  int64_t Size() override { return static_cast<int64_t>(data.size()); }
  void Sync() override {}
};

}  // namespace testing
}  // namespace platform

#endif  // PLATFORM_TESTING_STRING_FILE_H_
