#ifndef PLATFORM_REGISTRY_PATH_H_
#define PLATFORM_REGISTRY_PATH_H_

#include <string>
#include <vector>

#include "platform/registry.h"

namespace platform {

// Splits a program's key path ("Software\Microsoft\..." in Windows-1252,
// one leading and one trailing backslash allowed) into the components under
// which the key is stored. With `wow64` (a 64-bit system seen by our 32-bit
// program) the machine's "Software" branch becomes "Software\Wow6432Node",
// unless the path already names that branch. Returns false for a path with an
// empty component; "" is the root itself.
bool SplitRegistryPath(RootKey root, const std::string& path, bool wow64,
                       std::vector<std::string>* parts);

}  // namespace platform

#endif  // PLATFORM_REGISTRY_PATH_H_
