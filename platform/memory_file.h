#ifndef PLATFORM_MEMORY_FILE_H_
#define PLATFORM_MEMORY_FILE_H_

// A File whose bytes are held in memory: an archive to be read without a
// file on disk (a payload resource written into one), or a test's bytes.
// Several MemoryFiles may share one set of bytes, each with its own
// position, as several opens of one file do.

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "platform/exception.h"
#include "platform/file_system.h"

namespace platform {

class MemoryFile : public File {
 public:
  MemoryFile() : data_(std::make_shared<std::string>()) {}
  explicit MemoryFile(std::string bytes) : data_(std::make_shared<std::string>(std::move(bytes))) {}
  explicit MemoryFile(std::shared_ptr<std::string> shared) : data_(std::move(shared)) {}

  size_t Read(void* buffer, size_t n) override {
    if (pos_ >= data_->size()) return 0;
    size_t take = std::min(n, data_->size() - pos_);
    std::memcpy(buffer, data_->data() + pos_, take);
    pos_ += take;
    return take;
  }
  void Write(const void* buffer, size_t n) override {
    if (pos_ + n > data_->size()) data_->resize(pos_ + n);
    std::memcpy(&(*data_)[pos_], buffer, n);
    pos_ += n;
  }
  void Seek(int64_t offset) override {
    if (offset < 0) throw Exception("Cannot seek before the start of a file in memory");
    pos_ = static_cast<size_t>(offset);
  }
  int64_t Position() override { return static_cast<int64_t>(pos_); }
  int64_t Size() override { return static_cast<int64_t>(data_->size()); }
  void Sync() override {}

  const std::string& bytes() const { return *data_; }

 private:
  std::shared_ptr<std::string> data_;
  size_t pos_ = 0;
};

}  // namespace platform

#endif  // PLATFORM_MEMORY_FILE_H_
