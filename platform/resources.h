#ifndef PLATFORM_RESOURCES_H_
#define PLATFORM_RESOURCES_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace platform {

// One payload resource of the program's own executable.
class Resource {
 public:
  virtual ~Resource() = default;
  virtual int64_t Size() = 0;
  // Writes every byte of the resource to `out`. Raises platform::Exception
  // when the executable cannot be read or `out` cannot be written.
  virtual void WriteTo(File& out) = 0;
  // Reads the `n` bytes from `offset` on into `buffer`, so that a reader
  // that needs part of a resource reads that part alone. Raises
  // platform::Exception when they are not all in the resource or the
  // executable cannot be read.
  virtual void ReadAt(int64_t offset, void* buffer, size_t n) = 0;
};

class Resources {
 public:
  virtual ~Resources() = default;
  // Finds the resource of that name and type; names and types match
  // regardless of letter case. Returns null when there is none. Raises
  // platform::Exception when the executable's resource block is damaged.
  virtual std::unique_ptr<Resource> Find(const std::string& name, const std::string& type) = 0;
};

}  // namespace platform

#endif  // PLATFORM_RESOURCES_H_
