#include "archive/zlb_names.h"

namespace archive {

bool IsSafeEntryName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of(std::string_view("\\/:\0", 4)) == std::string_view::npos;
}

bool IsSafeEntryFolder(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return false;
  if (!path.empty() && path[0] != '\\' && path[0] != '/') return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

std::string JoinedFolder(const std::string& folder) {
  std::string out;
  out.reserve(folder.size());
  for (char c : folder)
    if (c != '\\' || out.empty() || out.back() != '\\') out.push_back(c);
  if (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

}  // namespace archive
