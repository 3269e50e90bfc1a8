// FindFirst of PosixFileSystem: a folder's entries that match a pattern, in
// the order NTFS lists them.

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/codepage.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/read_only.h"
#include "platform/posix/resolved_path.h"

namespace platform {
namespace posix {

namespace {

struct Entry {
  FindData data;
  std::string key;  // the name in upper case, the order NTFS lists in
};

class PosixFindHandle : public FindHandle {
 public:
  explicit PosixFindHandle(std::vector<Entry> entries) : entries_(std::move(entries)) {}
  bool Next(FindData* out) override {
    if (next_ >= entries_.size()) return false;
    *out = entries_[next_++].data;
    return true;
  }

 private:
  std::vector<Entry> entries_;
  size_t next_ = 0;
};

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
  std::vector<Entry> entries;
  auto add = [&](const std::string& ansi_name, uint32_t attributes, int64_t size) {
    if ((attributes & excluded) != 0 || !MatchesPattern(name, ansi_name)) return;
    Entry e;
    e.data.name = ansi_name;
    e.data.attributes = attributes;
    e.data.size = size;
    e.key = AnsiUpper(ansi_name);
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
  std::sort(entries.begin() + dots, entries.end(),
            [](const Entry& a, const Entry& b) { return a.key < b.key; });
  if (entries.empty()) return nullptr;
  auto handle = std::make_unique<PosixFindHandle>(std::move(entries));
  handle->Next(first);
  return handle;
}

}  // namespace posix
}  // namespace platform
