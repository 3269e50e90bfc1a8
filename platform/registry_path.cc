/*
 * Turns a registry path into the components its key is stored under, and maps two program-folder
 * values of the 32-bit branch to their 64-bit counterparts. Both steps work on strings alone and
 * open no key. The second expects components to which the first has already applied the 32-bit
 * view.
 */
#include "platform/registry_path.h"

#include "platform/codepage.h"

namespace platform {

// When this returns false, `parts` can still hold the components found before the empty one.
bool SplitRegistryPath(RootKey root, const std::string& path, bool wow64,
                       std::vector<std::string>* parts) {
  parts->clear();
  size_t begin = path.empty() || path[0] != '\\' ? 0 : 1;
  size_t end = path.size();
  if (end > begin && path[end - 1] == '\\') --end;
  while (begin < end) {
    size_t sep = path.find('\\', begin);
    if (sep == std::string::npos || sep > end) sep = end;
    if (sep == begin) return false;
    parts->push_back(path.substr(begin, sep - begin));
    begin = sep + 1;
    // After a last component `sep` is `end`, so `begin` passes `end` and the two differ.
    if (begin == end) return false;  // "a\\" left an empty last component
  }
  if (wow64 && root == RootKey::kLocalMachine && !parts->empty() &&
      AnsiEqualNoCase((*parts)[0], "Software") &&
      (parts->size() < 2 || !AnsiEqualNoCase((*parts)[1], "Wow6432Node"))) {
    parts->insert(parts->begin() + 1, "Wow6432Node");
  }
  return true;
}

bool Wow64StandIn(const std::vector<std::string>& parts, const std::string& name,
                  std::vector<std::string>* native_parts, std::string* native_name) {
  static const char* const kKey[] = {"Software", "Wow6432Node", "Microsoft", "Windows",
                                     "CurrentVersion"};
  if (parts.size() != sizeof kKey / sizeof kKey[0]) return false;
  for (size_t i = 0; i < parts.size(); ++i)
    if (!AnsiEqualNoCase(parts[i], kKey[i])) return false;
  for (const char* folder : {"ProgramFilesDir", "CommonFilesDir"}) {
    if (AnsiEqualNoCase(name, folder)) {
      *native_parts = parts;
      native_parts->erase(native_parts->begin() + 1);
      *native_name = std::string(folder) + " (x86)";
      return true;
    }
  }
  return false;
}

}  // namespace platform
