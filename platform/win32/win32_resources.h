#ifndef PLATFORM_WIN32_WIN32_RESOURCES_H_
#define PLATFORM_WIN32_WIN32_RESOURCES_H_

#include <memory>
#include <string>

#include "platform/resources.h"

namespace platform {
namespace win32 {

// The PE resources of the running executable. The system matches names and
// types regardless of letter case.
class Win32Resources : public Resources {
 public:
  // Raises platform::Exception when a resource is listed but cannot be loaded.
  std::unique_ptr<Resource> Find(const std::string& name, const std::string& type) override;
};

}  // namespace win32
}  // namespace platform

#endif  // PLATFORM_WIN32_WIN32_RESOURCES_H_
