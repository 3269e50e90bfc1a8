/*
 * Keeps resources in a list searched in order, and hands each one out as an object with its own
 * copy of the bytes.
 */
#include "platform/testing/memory_resources.h"

#include <cstring>

#include "platform/codepage.h"
#include "platform/exception.h"

namespace platform {
namespace testing {
namespace {

class MemoryResource : public Resource {
 public:
  explicit MemoryResource(std::string bytes) : bytes_(std::move(bytes)) {}
  int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }
  void WriteTo(File& out) override { out.Write(bytes_.data(), bytes_.size()); }
  void ReadAt(int64_t offset, void* buffer, size_t n) override {
    // The offset is checked first so that the subtraction cannot wrap. With 11 bytes, offset 8
    // allows at most 3, and offset 11 allows only an empty read.
    if (offset < 0 || static_cast<size_t>(offset) > bytes_.size() || n > bytes_.size() - static_cast<size_t>(offset))
      throw Exception("Cannot read past the end of a resource.");
    std::memcpy(buffer, bytes_.data() + offset, n);
  }

 private:
  std::string bytes_;  // a copy, so the resource outlives later Adds
};

}  // namespace

void MemoryResources::Add(const std::string& name, const std::string& type, const std::string& bytes) {
  for (Entry& e : entries_) {
    if (AnsiEqualNoCase(e.name, name) && AnsiEqualNoCase(e.type, type)) {
      // Only the bytes change; the entry keeps the name and type it was first added with.
      e.bytes = bytes;
      return;
    }
  }
  entries_.push_back({name, type, bytes});
}

std::unique_ptr<Resource> MemoryResources::Find(const std::string& name, const std::string& type) {
  for (const Entry& e : entries_) {
    if (AnsiEqualNoCase(e.name, name) && AnsiEqualNoCase(e.type, type))
      return std::make_unique<MemoryResource>(e.bytes);
  }
  // Null means no entry matched both name and type.
  return nullptr;
}

}  // namespace testing
}  // namespace platform
