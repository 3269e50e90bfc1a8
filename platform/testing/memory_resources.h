#ifndef PLATFORM_TESTING_MEMORY_RESOURCES_H_
#define PLATFORM_TESTING_MEMORY_RESOURCES_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/resources.h"

namespace platform {
namespace testing {

// Payload resources held in memory, for tests of the code that reads them.
class MemoryResources : public Resources {
 public:
  // Adds a resource, replacing one of the same name and type (letter case
  // aside).
  void Add(const std::string& name, const std::string& type, const std::string& bytes);

  std::unique_ptr<Resource> Find(const std::string& name, const std::string& type) override;

 private:
  struct Entry {
    std::string name, type, bytes;
  };
  std::vector<Entry> entries_;
};

}  // namespace testing
}  // namespace platform

#endif  // PLATFORM_TESTING_MEMORY_RESOURCES_H_
