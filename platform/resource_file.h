#ifndef PLATFORM_RESOURCE_FILE_H_
#define PLATFORM_RESOURCE_FILE_H_

// A payload resource read as a File, each read going to the resource where
// it is asked for: reading an archive's directory reads the directory and
// not the archive. Read-only: a write raises.

#include <memory>

#include "platform/file_system.h"
#include "platform/resources.h"

namespace platform {

class ResourceFile : public File {
 public:
  explicit ResourceFile(std::unique_ptr<Resource> resource);

  size_t Read(void* buffer, size_t n) override;
  void Write(const void* buffer, size_t n) override;
  void Seek(int64_t offset) override;
  int64_t Position() override { return position_; }
  int64_t Size() override { return size_; }
  void Sync() override {}

 private:
  std::unique_ptr<Resource> resource_;
  int64_t size_;
  int64_t position_ = 0;
};

}  // namespace platform

#endif  // PLATFORM_RESOURCE_FILE_H_
