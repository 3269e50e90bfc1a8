/*
 * Serves payload resources out of the block appended to an executable. The first Find opens the
 * file and reads its block; later calls search the entries kept in memory. A hit becomes a
 * Resource with its own offset and size and a share in the open source, so the bytes are read from
 * the file when ReadAt or WriteTo asks for them.
 */
#include "platform/posix/appended_resources.h"

#include <algorithm>

#include "platform/codepage.h"
#include "platform/exception.h"

namespace platform {
namespace posix {
namespace {

class AppendedResource : public Resource {
 public:
  AppendedResource(std::shared_ptr<HostFileSource> source, const ResourceEntry& entry)
      : source_(std::move(source)), offset_(entry.offset), size_(entry.size) {}

  int64_t Size() override { return static_cast<int64_t>(size_); }

  // Streams in pieces: a module archive may be larger than we care to hold.
  void ReadAt(int64_t offset, void* buffer, size_t n) override {
    // The order of the tests keeps the subtraction from wrapping: offset is known to lie in
    // 0..size_ first. With size_ 10 and offset 8, n may be 2 but not 3.
    if (offset < 0 || static_cast<uint64_t>(offset) > size_ || n > size_ - static_cast<uint64_t>(offset))
      throw Exception("Cannot read past the end of a resource.");
    source_->ReadAt(offset_ + static_cast<uint64_t>(offset), buffer, n);
  }

  void WriteTo(File& out) override {
    constexpr size_t kChunk = 64 * 1024;
    std::unique_ptr<char[]> chunk(new char[kChunk]);
    for (uint64_t done = 0; done < size_;) {
      size_t n = static_cast<size_t>(std::min<uint64_t>(kChunk, size_ - done));
      source_->ReadAt(offset_ + done, chunk.get(), n);
      out.Write(chunk.get(), n);
      done += n;
    }
  }

 private:
  std::shared_ptr<HostFileSource> source_;
  uint64_t offset_, size_;
};

}  // namespace

std::unique_ptr<Resource> AppendedResources::Find(const std::string& name, const std::string& type) {
  if (!source_) {
    auto source = std::make_shared<HostFileSource>(path_);
    block_ = ReadResourceBlock(*source, path_, check_);
    // Set last: if reading the block raises, source_ stays null and the next Find tries again.
    source_ = std::move(source);
  }
  for (const ResourceEntry& e : block_.entries) {
    if (AnsiEqualNoCase(e.name, name) && AnsiEqualNoCase(e.type, type))
      return std::make_unique<AppendedResource>(source_, e);
  }
  return nullptr;
}

}  // namespace posix
}  // namespace platform
