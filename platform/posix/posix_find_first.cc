// FindFirst of PosixFileSystem: a folder's entries that match a pattern, in
// the order NTFS lists them.

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/codepage.h"
#include "platform/posix/listed_entries.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/read_only.h"
#include "platform/posix/resolved_path.h"

namespace platform {
namespace posix {

namespace {

bool HasWildcards(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

}  // namespace

std::unique_ptr<FindHandle> PosixFileSystem::FindFirst(const std::string& pattern,
                                                       uint32_t attr_mask, FindData* first) {
  // Split into the folder and the last name, which may hold wildcards.
  size_t cut = pattern.find_last_of("\\/");
  cut = cut == std::string::npos ? (pattern.size() >= 2 && pattern[1] == ':' ? 2 : 0) : cut + 1;
  const std::string folder = pattern.substr(0, cut);
  std::string name = pattern.substr(cut);
  if (!HasWildcards(name)) {
    // Without wildcards the name follows the rules of any last name.
    WindowsPath parsed;
    if (ParseWindowsPath(name, WindowsPath(), &parsed) != PathError::kNone ||
        parsed.names.size() != 1) {
      return nullptr;
    }
    name = parsed.names[0];
  }
  std::string checked = name;
  for (char& c : checked) {
    if (c == '*' || c == '?') c = 'x';
  }
  if (!IsValidName(checked)) return nullptr;

  ResolvedPath r;
  if (folder.empty()) {
    r = Resolve(current_);
  } else {
    r = Resolve(folder);
  }
  if (r.error != 0) return nullptr;
  DIR* dir = opendir(r.host.c_str());
  if (dir == nullptr) return nullptr;

  // Folders, hidden and system entries need their bit in the mask.
  const uint32_t excluded =
      ~attr_mask & (kAttrHidden | kAttrSystem | kAttrVolumeLabel | kAttrDirectory);
  std::vector<FindData> entries;
  auto add = [&](const std::string& ansi_name, uint32_t attributes, int64_t size) {
    if ((attributes & excluded) != 0 || !MatchesPattern(name, ansi_name)) return;
    FindData e;
    e.name = ansi_name;
    e.attributes = attributes;
    e.size = size;
    entries.push_back(std::move(e));
  };
  // A drive's root has no "." and ".." entries on Windows either.
  if (!r.win.names.empty()) {
    add(".", kAttrDirectory, 0);
    add("..", kAttrDirectory, 0);
  }
  const size_t dots = entries.size();
  while (const struct dirent* e = readdir(dir)) {
    const std::string host_name = e->d_name;
    if (host_name == "." || host_name == "..") continue;
    const std::string host = r.host + "/" + host_name;
    struct stat st;
    if (stat(host.c_str(), &st) != 0 && lstat(host.c_str(), &st) != 0) continue;
    uint32_t attributes = S_ISDIR(st.st_mode) ? kAttrDirectory : kAttrArchive;
    if (ReadOnly(st)) attributes |= kAttrReadOnly;
    if (host_name[0] == '.') attributes |= kAttrHidden;
    add(Utf8ToAnsi(host_name), attributes, S_ISDIR(st.st_mode) ? 0 : st.st_size);
  }
  closedir(dir);
  // NTFS lists by the names in upper case.
  std::vector<std::pair<std::string, size_t>> order;
  for (size_t i = dots; i < entries.size(); ++i) order.emplace_back(AnsiUpper(entries[i].name), i);
  std::sort(order.begin(), order.end());
  std::vector<FindData> sorted(entries.begin(), entries.begin() + dots);
  for (const auto& [key, i] : order) sorted.push_back(std::move(entries[i]));
  return ListedEntries::Start(std::move(sorted), first);
}

}  // namespace posix
}  // namespace platform
