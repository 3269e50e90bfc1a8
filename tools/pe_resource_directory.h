#ifndef TOOLS_PE_RESOURCE_DIRECTORY_H_
#define TOOLS_PE_RESOURCE_DIRECTORY_H_

// The resource directory of a Windows program's resource section: the tree
// that the loader walks from type to name to language to the data entry
// locating a resource's bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct PeResourceItem {
  std::u16string type, name;  // as the loader compares them: upper case for names it looks up by text
  uint32_t size = 0;
};

struct PeResourceLayout {
  std::string directory;               // the section's first bytes: tables, data entries, names
  std::vector<uint32_t> data_offsets;  // where each item's bytes go, from the section's start
  uint32_t size = 0;                   // of the section's whole content
};

// The language every resource is filed under: US English, as resource
// compilers file resources given without one.
constexpr uint16_t kPeResourceLanguage = 0x409;

// Lays out a resource section at `section_rva` holding `items` (in any
// order): one named type table entry per type, the names of each type sorted
// as the loader's binary search needs them, one language per name, and each
// item's bytes 8-byte aligned after the directory, in the same order.
// Raises platform::Exception for a type and name given twice.
PeResourceLayout LayOutResources(const std::vector<PeResourceItem>& items, uint32_t section_rva);

}  // namespace tools

#endif  // TOOLS_PE_RESOURCE_DIRECTORY_H_
