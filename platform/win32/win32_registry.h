#ifndef PLATFORM_WIN32_WIN32_REGISTRY_H_
#define PLATFORM_WIN32_WIN32_REGISTRY_H_

#include <memory>
#include <string>

#include "platform/registry.h"

namespace platform {
namespace win32 {

// The system registry through the ANSI registry API, in the 32-bit view that
// the program, a 32-bit one, has on a 64-bit system; program-files folders
// missing from that view (a Wine prefix made without its 32-bit half) are
// read from the 64-bit branch, as Wow64StandIn says.
// Values are written as the class library writes them (REG_SZ with the
// terminating zero); the system decides when the hive reaches the disk.
class Win32Registry : public Registry {
 public:
  std::unique_ptr<RegistryKey> OpenKey(RootKey root, const std::string& path,
                                       RegAccess access) override;
  Status CreateKey(RootKey root, const std::string& path,
                   std::unique_ptr<RegistryKey>* key) override;
  bool DeleteEmptyKey(RootKey root, const std::string& path) override;
};

}  // namespace win32
}  // namespace platform

#endif  // PLATFORM_WIN32_WIN32_REGISTRY_H_
