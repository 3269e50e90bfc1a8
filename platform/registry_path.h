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

// A 64-bit Windows always gives a 32-bit program its program-files folders
// in the 32-bit branch. A Wine prefix made without Wine's 32-bit half lacks
// them there, while its 64-bit branch holds the same folders under the
// "(x86)" names. For a value `name` missing from the stored key `parts` (the
// view applied), gives the 64-bit branch's key and value that stand in for
// it; false for every other key and value.
bool Wow64StandIn(const std::vector<std::string>& parts, const std::string& name,
                  std::vector<std::string>* native_parts, std::string* native_name);

}  // namespace platform

#endif  // PLATFORM_REGISTRY_PATH_H_
