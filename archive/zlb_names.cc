#include "archive/zlb_names.h"

#include <vector>

#include "platform/codepage.h"

namespace archive {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The names between the separators of `path`, empty ones left out.
std::vector<std::string_view> FolderNames(std::string_view path) {
  std::vector<std::string_view> names;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    if (end > start) names.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

// Whether Windows opens a device for `name` in any folder: CON, PRN, AUX,
// NUL, COM1-9 and LPT1-9 in any letter case, also with the superscript
// digits 1-3 of Windows-1252, and also before an extension or spaces.
bool IsDeviceName(std::string_view name) {
  std::string base(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = static_cast<char>(platform::AnsiUpperChar(c));
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
  if (base.size() != 4 || (base.compare(0, 3, "COM") != 0 && base.compare(0, 3, "LPT") != 0))
    return false;
  const char digit = base[3];
  return (digit >= '1' && digit <= '9') || digit == '\xB9' || digit == '\xB2' || digit == '\xB3';
}

}  // namespace

bool IsSafeEntryName(std::string_view name) {
  if (name.empty() || name.back() == '.' || name.back() == ' ' || IsDeviceName(name)) return false;
  for (unsigned char c : name)
    if (c < 0x20 || std::string_view("<>:\"|?*/\\").find(static_cast<char>(c)) != std::string_view::npos)
      return false;
  return true;
}

bool IsSafeEntryFolder(std::string_view path) {
  if (!path.empty() && !IsSeparator(path[0])) return false;
  for (std::string_view name : FolderNames(path))
    if (!IsSafeEntryName(name)) return false;
  return true;
}

bool EntryNameRule::Accept(std::string_view name, std::string_view path) {
  if (!IsSafeEntryName(name)) return false;
  if (!with_paths_) return true;
  if (!IsSafeEntryFolder(path)) return false;
  std::string key;
  for (std::string_view folder : FolderNames(path)) {
    key += '\\';
    key += platform::AnsiUpper(std::string(folder));
    if (files_.count(key)) return false;
  }
  // The folders of the entry before are known already.
  if (path != last_path_) {
    std::string prefix;
    for (std::string_view folder : FolderNames(path)) {
      prefix += '\\';
      prefix += platform::AnsiUpper(std::string(folder));
      folders_.insert(prefix);
    }
    last_path_ = std::string(path);
  }
  key += '\\';
  key += platform::AnsiUpper(std::string(name));
  if (folders_.count(key)) return false;
  files_.insert(key);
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
