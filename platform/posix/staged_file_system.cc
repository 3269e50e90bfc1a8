/*
 * Lays two maps over a target file system, one of entries made or changed and one of entries
 * deleted, and answers from all three together until Commit() writes the maps out. A path is
 * resolved against the current folder and upper-cased into a key; KindOfKey then settles what
 * stands there, asking the held map first, then the deleted one, then the target. Calls that
 * change entries only edit the maps, and held files are opened on shared strings, so a later read
 * sees an earlier write.
 */
#include "platform/posix/staged_file_system.h"

#include <algorithm>
#include <vector>

#include "platform/codepage.h"
#include "platform/exception.h"
#include "platform/memory_file.h"
#include "platform/posix/file_error_text.h"
#include "platform/posix/listed_entries.h"

namespace platform {
namespace posix {

namespace {

// The key of the folder that holds the entry of `key` ("C:\A" for
// "C:\A\B", "C:\" for "C:\A").
std::string ParentKey(const std::string& key) {
  const size_t cut = key.find_last_of('\\');
  // In "C:\A" the last backslash is at 2, so the first three characters stay and the root keeps
  // its backslash. "C:\" gives itself again, so a loop going upwards needs its own stop.
  return cut <= 2 ? key.substr(0, 3) : key.substr(0, cut);
}

}  // namespace

// Only the key is folded, so "setup.inf" and "SETUP.INF" meet in one map entry while `absolute`
// keeps a spelling fit for the disk and for listings.
bool StagedFileSystem::Key(const std::string& path, WindowsPath* absolute, std::string* key) {
  WindowsPath current;
  if (ParseWindowsPath(CurrentFolder(), WindowsPath(), &current) != PathError::kNone ||
      ParseWindowsPath(path, current, absolute) != PathError::kNone) {
    return false;
  }
  *key = AnsiUpper(absolute->ToString());
  return true;
}

StagedFileSystem::Kind StagedFileSystem::KindOfKey(const std::string& key,
                                                   const std::string& path) {
  // Held entries are asked before deleted ones: an entry made again after its deletion is in both
  // maps and has to be found.
  const auto held = held_.find(key);
  if (held != held_.end()) return held->second.bytes ? Kind::kFile : Kind::kFolder;
  // An entry below a deleted one is gone with it.
  for (std::string k = key;; k = ParentKey(k)) {
    // For "C:\A\B" this looks up "C:\A\B", "C:\A" and "C:\" in turn, and ends at the root, whose
    // key has three characters.
    if (deleted_.count(k)) return Kind::kNone;
    if (k.size() <= 3) break;
  }
  if (target().FileExists(path)) return Kind::kFile;
  // Drive C: is there in every prefix, also in one still to be made.
  return key == "C:\\" || target().FolderExists(path) ? Kind::kFolder : Kind::kNone;
}

StagedFileSystem::Kind StagedFileSystem::KindOf(const std::string& path) {
  WindowsPath absolute;
  std::string key;
  if (!Key(path, &absolute, &key)) return Kind::kNone;
  return KindOfKey(key, absolute.ToString());
}

// A drive's root has no names and so no parent: nothing can be created in its place. The parent
// may itself be only held.
bool StagedFileSystem::ParentIsFolder(const WindowsPath& absolute) {
  if (absolute.names.empty()) return false;
  WindowsPath parent = absolute;
  parent.names.pop_back();
  return KindOfKey(AnsiUpper(parent.ToString()), parent.ToString()) == Kind::kFolder;
}

// Null means that the file is there but only on the disk, and the caller must open it through the
// target. A missing file, a folder or an invalid path raises.
std::unique_ptr<File> StagedFileSystem::OpenHeld(const std::string& path) {
  WindowsPath absolute;
  std::string key;
  if (!Key(path, &absolute, &key)) {
    throw Exception("Cannot open file \"" + path + "\". " + kNoPathText);
  }
  const auto held = held_.find(key);
  if (held != held_.end() && held->second.bytes) {
    return std::make_unique<MemoryFile>(held->second.bytes);
  }
  // Held folders end here as well, since the test above takes only entries with bytes.
  if (KindOfKey(key, absolute.ToString()) != Kind::kFile) {
    throw Exception("Cannot open file \"" + path + "\". " + kNoFileText);
  }
  return nullptr;  // the disk's own
}

std::unique_ptr<File> StagedFileSystem::CreateFile(const std::string& path) {
  if (committed_) return target().CreateFile(path);
  WindowsPath absolute;
  std::string key;
  if (!Key(path, &absolute, &key) || !ParentIsFolder(absolute)) {
    throw Exception("Cannot create file \"" + path + "\". " + kNoPathText);
  }
  // An existing file passes this test and is replaced by an empty one; only a folder is in the
  // way.
  if (KindOfKey(key, absolute.ToString()) == Kind::kFolder) {
    throw Exception("Cannot create file \"" + path + "\". Access is denied.");
  }
  Held& held = held_[key];
  held.path = absolute.ToString();
  // A new string, not the old one cleared: a file opened earlier on the old bytes does not see the
  // new content.
  held.bytes = std::make_shared<std::string>();
  return std::make_unique<MemoryFile>(held.bytes);
}

std::unique_ptr<File> StagedFileSystem::OpenFile(const std::string& path, ShareMode share) {
  if (committed_) return target().OpenFile(path, share);
  if (SameAsDisk()) {
    // One look on the disk instead of two; a refusal keeps our own texts.
    try {
      return target().OpenFile(path, share);
    } catch (const Exception&) {
      // Called only for what it raises: a missing file or a bad path gets our text. When the file
      // is there and the disk refused it for another reason, this returns null and the disk's own
      // exception goes on.
      OpenHeld(path);
      throw;
    }
  }
  std::unique_ptr<File> held = OpenHeld(path);
  // The disk's current folder may differ from ours, so it is given the absolute path.
  return held ? std::move(held) : target().OpenFile(Absolute(path), share);
}

std::unique_ptr<File> StagedFileSystem::OpenFileReadWrite(const std::string& path,
                                                          ShareMode share) {
  if (committed_) return target().OpenFileReadWrite(path, share);
  std::unique_ptr<File> held = OpenHeld(path);
  if (held) return held;
  // A change to a file of the disk is held like a new file.
  std::unique_ptr<File> disk = target().OpenFile(Absolute(path), share);
  std::string bytes(static_cast<size_t>(disk->Size()), '\0');
  // Read may give less than asked: 10 bytes can come as 6 and then 4, with `done` going to 6 and
  // 10. A read of 0 ends the loop, which would otherwise never finish.
  for (size_t done = 0, n; done < bytes.size(); done += n) {
    if ((n = disk->Read(&bytes[done], bytes.size() - done)) == 0) break;
  }
  WindowsPath absolute;
  std::string key;
  // The result needs no check, as OpenHeld has already raised for a path that does not parse.
  Key(path, &absolute, &key);
  Held& entry = held_[key];
  entry.path = absolute.ToString();
  entry.bytes = std::make_shared<std::string>(std::move(bytes));
  return std::make_unique<MemoryFile>(entry.bytes);
}

void StagedFileSystem::ReplaceFile(const std::string& path, const std::string& data) {
  if (committed_) return target().ReplaceFile(path, data);
  WindowsPath absolute;
  std::string key;
  if (!Key(path, &absolute, &key) || KindOfKey(key, absolute.ToString()) != Kind::kFile) {
    throw Exception("Cannot replace file \"" + path + "\". " + kNoFileText);
  }
  // The disk's file stays untouched; from here on the held entry hides it.
  Held& held = held_[key];
  held.path = absolute.ToString();
  held.bytes = std::make_shared<std::string>(data);
}

Status StagedFileSystem::DeleteFile(const std::string& path) {
  if (committed_) return target().DeleteFile(path);
  WindowsPath absolute;
  std::string key;
  if (!Key(path, &absolute, &key) || KindOfKey(key, absolute.ToString()) != Kind::kFile) {
    return Status::Failed(kNoFileText);
  }
  held_.erase(key);
  // A file that was only held leaves no trace. One that is on the disk too must be marked, or the
  // disk's version would show again once the held one is gone.
  if (target().FileExists(absolute.ToString())) deleted_[key] = absolute.ToString();
  return Status();
}

bool StagedFileSystem::FileExists(const std::string& path) {
  // With no current folder of our own, the disk resolves a relative path just as we would, so the
  // path can go down as given.
  if (committed_ || SameAsDisk()) return target().FileExists(path);
  return KindOf(path) == Kind::kFile;
}

bool StagedFileSystem::FolderExists(const std::string& path) {
  if (committed_) return target().FolderExists(path);
  return KindOf(path) == Kind::kFolder;
}

Status StagedFileSystem::CreateFolder(const std::string& path) {
  if (committed_) return target().CreateFolder(path);
  WindowsPath absolute;
  std::string key;
  if (!Key(path, &absolute, &key)) return Status::Failed(kNoPathText);
  // Tested before the parent, so that "C:\", which has none, is reported as existing and not as a
  // path that cannot be found.
  if (KindOfKey(key, absolute.ToString()) != Kind::kNone) {
    return Status::Failed(FileErrorReason(EEXIST, true));
  }
  if (!ParentIsFolder(absolute)) return Status::Failed(kNoPathText);
  held_[key] = Held{absolute.ToString(), nullptr};
  return Status();
}

Status StagedFileSystem::RemoveFolder(const std::string& path) {
  if (committed_) return target().RemoveFolder(path);
  WindowsPath absolute;
  std::string key;
  if (!Key(path, &absolute, &key)) return Status::Failed(kNoPathText);
  switch (KindOfKey(key, absolute.ToString())) {
    case Kind::kNone: return Status::Failed(kNoFileText);
    case Kind::kFile: return Status::Failed(kNotAFolderText);
    case Kind::kFolder: break;
  }
  FindData entry;
  // Our own listing is asked, not the disk's: held entries keep the folder from being removed, and
  // entries already deleted here do not.
  if (auto listing = FindFirst(absolute.ToString() + "\\*.*", kAttrAnyFile, &entry)) {
    do {
      if (entry.name != "." && entry.name != "..") {
        return Status::Failed(FileErrorReason(ENOTEMPTY, true));
      }
    } while (listing->Next(&entry));
  }
  held_.erase(key);
  if (target().FolderExists(absolute.ToString())) deleted_[key] = absolute.ToString();
  return Status();
}

bool StagedFileSystem::IsPrivateFolder(const std::string& path) {
  if (committed_) return target().IsPrivateFolder(path);
  WindowsPath absolute;
  std::string key;
  if (!Key(path, &absolute, &key)) return false;
  // A folder held here was made by this process and exists nowhere else.
  const auto held = held_.find(key);
  // A held file at this path answers false without asking the disk.
  if (held != held_.end()) return !held->second.bytes;
  return KindOfKey(key, absolute.ToString()) == Kind::kFolder &&
         target().IsPrivateFolder(absolute.ToString());
}

bool StagedFileSystem::LeavesSystem(const std::string& path) {
  if (IsNetworkPath(path)) return true;
  WindowsPath absolute;
  std::string key;
  // Without the link the disk cannot tell where Z: leads, so the answer is given here.
  if (!committed_ && Key(path, &absolute, &key) && absolute.drive == 'Z' &&
      !target().FolderExists("Z:\\")) {
    return true;
  }
  return target().LeavesSystem(Absolute(path));
}

Status StagedFileSystem::SetCurrentFolder(const std::string& path) {
  if (committed_) return target().SetCurrentFolder(path);
  Status set = target().SetCurrentFolder(Absolute(path));
  if (set) {
    // The disk now keeps the current folder itself, and a name left here would override it.
    current_.clear();
    return set;
  }
  // The Windows folder that the start-up is still to make.
  WindowsPath absolute;
  std::string key;
  // The disk's refusal stands for any other folder, and also for the Windows folder once it
  // exists, since then it was refused for some other reason.
  if (!Key(path, &absolute, &key) || key != AnsiUpper(target().WindowsFolder()) ||
      target().FolderExists(absolute.ToString())) {
    return set;
  }
  current_ = absolute.ToString();
  return Status();
}

std::string StagedFileSystem::CurrentFolder() {
  return committed_ || current_.empty() ? target().CurrentFolder() : current_;
}

std::string StagedFileSystem::Absolute(const std::string& path) {
  WindowsPath absolute;
  std::string key;
  return Key(path, &absolute, &key) ? absolute.ToString() : path;
}

std::unique_ptr<FindHandle> StagedFileSystem::FindFirst(const std::string& pattern,
                                                        uint32_t attr_mask, FindData* first) {
  if (committed_) return target().FindFirst(pattern, attr_mask, first);
  const size_t cut = pattern.find_last_of("\\/");
  WindowsPath folder;
  std::string folder_key;
  // The separator stays with the folder part, so "C:\*.*" is split into "C:\" and "*.*". A pattern
  // without a folder part finds nothing.
  if (cut == std::string::npos || !Key(pattern.substr(0, cut + 1), &folder, &folder_key) ||
      KindOfKey(folder_key, folder.ToString()) != Kind::kFolder) {
    return nullptr;
  }
  const std::string name = pattern.substr(cut + 1);
  std::vector<FindData> entries;
  FindData found;
  const std::string absolute =
      folder.ToString() + (folder.names.empty() ? "" : "\\") + name;
  // A folder that is only held gives no listing here, and its entries come from the map alone.
  if (auto disk = target().FindFirst(absolute, attr_mask, &found)) {
    do {
      const std::string key = AnsiUpper(folder.ToString() + (folder.names.empty() ? "" : "\\") +
                                         found.name);
      // A disk entry that is also held is left out here and added below with its held size, so it
      // is not listed twice.
      if (found.name == "." || found.name == ".." ||
          (!held_.count(key) && !deleted_.count(key))) {
        entries.push_back(found);
      }
    } while (disk->Next(&found));
  }
  const std::string below = folder_key + (folder.names.empty() ? "" : "\\");
  // Keys with one prefix stand together in the map. For "C:\A\" the walk takes "C:\A\B", passes
  // over "C:\A\B\C" as deeper, and stops at "C:\B".
  for (auto it = held_.lower_bound(below); it != held_.end(); ++it) {
    if (it->first.compare(0, below.size(), below) != 0) break;
    if (it->first.find('\\', below.size()) != std::string::npos) continue;  // deeper
    const bool is_folder = !it->second.bytes;
    if (is_folder && !(attr_mask & kAttrDirectory)) continue;
    FindData data;
    // The name is cut from the path, as the key has lost its letter case.
    data.name = it->second.path.substr(it->second.path.find_last_of('\\') + 1);
    if (!MatchesPattern(name, data.name)) continue;
    data.attributes = is_folder ? kAttrDirectory : kAttrArchive;
    data.size = is_folder ? 0 : static_cast<int64_t>(it->second.bytes->size());
    entries.push_back(data);
  }
  return ListedEntries::Start(std::move(entries), first);
}

void StagedFileSystem::Commit() {
  if (committed_) return;
  // Folders come before what they hold: a parent's key sorts first.
  for (const auto& [key, held] : held_) {
    if (!held.bytes) {
      // The folder may have been made on the disk since it was held, which is no failure.
      const Status made =
          target().FolderExists(held.path) ? Status() : target().CreateFolder(held.path);
      if (!made) {
        throw Exception("Cannot create the folder \"" + held.path + "\". " + made.reason());
      }
    } else {
      target().CreateFile(held.path)->Write(held.bytes->data(), held.bytes->size());
    }
  }
  // The deepest entries go first.
  for (auto it = deleted_.rbegin(); it != deleted_.rend(); ++it) {
    if (!target().DeleteFile(it->second)) target().RemoveFolder(it->second);
  }
  // Reached only when nothing above raised. After an exception the maps are still full and
  // `committed_` is false, so calls go on being answered from memory first.
  held_.clear();
  deleted_.clear();
  committed_ = true;
}

}  // namespace posix
}  // namespace platform
