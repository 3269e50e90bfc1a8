/*
 * Serves a resource as a read-only file by keeping a position of its own and passing each read to
 * the resource at that offset. The size is taken once, at construction, so the resource must not
 * be null.
 */
#include "platform/resource_file.h"

#include <algorithm>

#include "platform/exception.h"

namespace platform {

ResourceFile::ResourceFile(std::unique_ptr<Resource> resource)
    : resource_(std::move(resource)), size_(resource_->Size()) {}

size_t ResourceFile::Read(void* buffer, size_t n) {
  if (position_ >= size_) return 0;
  const size_t take = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), size_ - position_));
  resource_->ReadAt(position_, buffer, take);
  // Moved only after ReadAt returns, so a read that raises leaves the position where it was.
  position_ += static_cast<int64_t>(take);
  return take;
}

void ResourceFile::Write(const void*, size_t) {
  throw Exception("Cannot write to a resource of the program.");
}

void ResourceFile::Seek(int64_t offset) {
  if (offset < 0) throw Exception("Cannot seek before the start of a resource.");
  position_ = offset;
}

}  // namespace platform
