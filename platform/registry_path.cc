#include "platform/registry_path.h"

#include "platform/codepage.h"

namespace platform {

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
    if (begin == end) return false;  // "a\\" left an empty last component
  }
  if (wow64 && root == RootKey::kLocalMachine && !parts->empty() &&
      AnsiEqualNoCase((*parts)[0], "Software") &&
      (parts->size() < 2 || !AnsiEqualNoCase((*parts)[1], "Wow6432Node"))) {
    parts->insert(parts->begin() + 1, "Wow6432Node");
  }
  return true;
}

}  // namespace platform
