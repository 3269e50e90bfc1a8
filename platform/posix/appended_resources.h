#ifndef PLATFORM_POSIX_APPENDED_RESOURCES_H_
#define PLATFORM_POSIX_APPENDED_RESOURCES_H_

#include <memory>
#include <string>

#include "platform/posix/resource_block.h"
#include "platform/resources.h"

namespace platform {
namespace posix {

// The payload resources in the block appended to an executable (the running
// program's own, as /proc/self/exe names it). The block is read and checked
// (as `check` says) on the first Find; an executable without a block has no
// resources.
class AppendedResources : public Resources {
 public:
  explicit AppendedResources(std::string executable_path, BlockCheck check = BlockCheck::kWhole)
      : path_(std::move(executable_path)), check_(check) {}

  // Raises platform::Exception when the executable cannot be read or its
  // block is damaged (again on every call until it can be read).
  std::unique_ptr<Resource> Find(const std::string& name, const std::string& type) override;

 private:
  std::string path_;
  BlockCheck check_;
  std::shared_ptr<HostFileSource> source_;  // shared with the resources found
  ResourceBlock block_;
};

}  // namespace posix
}  // namespace platform

#endif  // PLATFORM_POSIX_APPENDED_RESOURCES_H_
