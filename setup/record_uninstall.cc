#include "setup/record_uninstall.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

#include "archive/crc32.h"
#include "platform/codepage.h"
#include "platform/exception.h"
#include "platform/folders.h"
#include "setup/help_integration.h"
#include "setup/installed_program.h"
#include "setup/path_routines.h"
#include "setup/text_file.h"

namespace setup {

namespace {

// What the record says of one file, its entries taken together.
struct FileAccount {
  std::string path;
  std::string copy;       // the kept copy of what was there before; "" for nothing
  bool finished = false;  // a "written" entry after the last "file" one
  int64_t size = 0;
  uint32_t crc = 0;
  std::vector<std::string> lines;  // IDE lines added to it
};

// What the record says of one registry value.
struct ValueAccount {
  platform::RootKey root = platform::RootKey::kLocalMachine;
  std::string key, name;
  bool had = false;  // whether there was a value before
  platform::RegValue old;
  std::vector<std::pair<bool, platform::RegValue>> set;  // what the run left (false: none)
};

bool ParseType(const std::string& field, platform::RegValue* value) {
  if (field == "-") return false;
  value->type = static_cast<uint32_t>(std::strtoul(field.c_str(), nullptr, 10));
  return true;
}

bool SameValue(const platform::RegValue& a, const platform::RegValue& b) {
  return a.type == b.type && a.data == b.data;
}

// The accounts in the order of their first entries.
template <typename Account>
Account& AccountOf(std::vector<Account>& accounts, std::map<std::string, size_t>& index,
                   const std::string& key) {
  auto found = index.find(key);
  if (found != index.end()) return accounts[found->second];
  index[key] = accounts.size();
  accounts.emplace_back();
  return accounts.back();
}

struct Account {
  std::vector<std::string> folders, keys, copies;
  std::vector<FileAccount> files;
  std::vector<ValueAccount> values;
};

Account ReadAccount(const std::vector<RecordEntry>& entries) {
  Account account;
  std::map<std::string, size_t> file_index, value_index;
  for (const RecordEntry& entry : entries) {
    const std::vector<std::string>& f = entry.fields;
    if (entry.kind == "folder" && f.size() == 1) {
      account.folders.push_back(f[0]);
    } else if (entry.kind == "file" && f.size() == 2) {
      const bool first = file_index.count(platform::AnsiUpper(f[0])) == 0;
      FileAccount& file = AccountOf(account.files, file_index, platform::AnsiUpper(f[0]));
      if (first) {
        file.path = f[0];
        file.copy = f[1] == "=" ? "" : f[1];
        if (!file.copy.empty()) account.copies.push_back(file.copy);
      }
      file.finished = false;
    } else if (entry.kind == "written" && f.size() == 3) {
      auto found = file_index.find(platform::AnsiUpper(f[0]));
      if (found == file_index.end()) continue;
      FileAccount& file = account.files[found->second];
      file.finished = true;
      file.size = std::strtoll(f[1].c_str(), nullptr, 10);
      file.crc = static_cast<uint32_t>(std::strtoul(f[2].c_str(), nullptr, 16));
    } else if (entry.kind == "line" && f.size() == 2) {
      auto found = file_index.find(platform::AnsiUpper(f[0]));
      if (found != file_index.end()) account.files[found->second].lines.push_back(f[1]);
    } else if (entry.kind == "key" && f.size() == 1) {
      account.keys.push_back(f[0]);
    } else if (entry.kind == "value" && f.size() == 6) {
      platform::RootKey root;
      std::string key;
      if (!ParseRecordKeyName(f[0], &root, &key)) continue;
      const std::string id = platform::AnsiUpper(f[0] + "\\" + f[1]);
      const bool first = value_index.count(id) == 0;
      ValueAccount& value = AccountOf(account.values, value_index, id);
      if (first) {
        value.root = root;
        value.key = key;
        value.name = f[1];
        value.had = ParseType(f[2], &value.old);
        value.old.data = f[3];
      }
      platform::RegValue set;
      const bool has = ParseType(f[4], &set);
      set.data = f[5];
      value.set.emplace_back(has, set);
    }
    // "link" entries tell; their files have entries of their own.
  }
  return account;
}

bool SameOrBelow(const std::string& path, const std::string& folder) {
  return platform::AnsiEqualNoCase(path, folder) || IsBelow(path, folder);
}

// Where this installation could have written, and so where its record may
// act: a record is a file anybody who can write there can change, and a
// line of it must not reach what the installation never touched.
class Bounds {
 public:
  Bounds(platform::Platform& platform, const InstallationPlan& plan, bool allow_outside,
         const std::string& folder)
      : files_(platform.files), plan_(plan), allow_outside_(allow_outside), folder_(folder) {
    ours_keys_ = {kWindowsHelpKey, UninstallKeyPath(plan.title)};
    made_folders_ = plan.folders;
    made_folders_.push_back(FolderName(GetWorkFolder(files_)));
    // The record's folder and those above it, made for it.
    for (std::string above = FolderName(folder); above.size() > 3;) {
      made_folders_.push_back(above);
      const std::string parent = FolderName(platform::ExtractFilePath(above));
      if (parent == above) break;
      above = parent;
    }
  }

  // Why the record's file entry must not be acted on; "" when it may.
  std::string FileRefusal(const FileAccount& file) const {
    if (Outside(file.path)) return "outside the prefix";
    if (platform::AnsiEqualNoCase(file.path, RecordFile(folder_)) ||
        (platform::AnsiEqualNoCase(platform::ExtractFilePath(file.path), AddBackslash(folder_)) &&
         IsKeptCopyName(platform::ExtractFileName(file.path)))) {
      return "the record's own file";
    }
    if (!file.copy.empty() && !IsKeptCopyName(file.copy)) {
      return "its kept copy is not named as the record names them";
    }
    return "";
  }
  std::string FolderRefusal(const std::string& path) const {
    if (Outside(path)) return "outside the prefix";
    const bool made = std::any_of(made_folders_.begin(), made_folders_.end(),
                                  [&](const std::string& one) {
                                    return platform::AnsiEqualNoCase(FolderName(path), one);
                                  });
    return made ? "" : "not a folder this installation makes";
  }
  // The installation sets values of its keys alone, and makes only those
  // keys and the ones above them.
  bool ValueOurs(platform::RootKey root, const std::string& key) const {
    return root == platform::RootKey::kLocalMachine &&
           std::any_of(ours_keys_.begin(), ours_keys_.end(),
                       [&](const std::string& ours) { return platform::AnsiEqualNoCase(key, ours); });
  }
  bool KeyOurs(platform::RootKey root, const std::string& key) const {
    return root == platform::RootKey::kLocalMachine &&
           std::any_of(ours_keys_.begin(), ours_keys_.end(),
                       [&](const std::string& ours) { return SameOrBelow(ours, key); });
  }

 private:
  static std::string FolderName(std::string path) {
    while (path.size() > 3 && path.back() == '\\') path.pop_back();
    return path;
  }
  // Outside the system, unless in a destination of the plan that
  // --allow-outside-prefix let through (DestinationsAllowed logged it).
  bool Outside(const std::string& path) const {
    if (!files_.LeavesSystem(path)) return false;
    return !allow_outside_ ||
           std::none_of(plan_.destinations.begin(), plan_.destinations.end(),
                        [&](const InstallationPlan::Destination& destination) {
                          return destination.outside && SameOrBelow(path, destination.path);
                        });
  }

  platform::FileSystem& files_;
  const InstallationPlan& plan_;
  const bool allow_outside_;
  const std::string folder_;
  std::vector<std::string> ours_keys_, made_folders_;
};

// Takes one copy of each line the installation added out of an IDE file
// the user changed since. False when that cannot be done safely.
bool RemoveAddedLines(platform::FileSystem& files, const FileAccount& file, RunReport& report) {
  std::vector<std::string> lines;
  if (!LoadTextFileToEdit(files, file.path, &lines)) return false;
  std::vector<std::string> removed;
  for (const std::string& line : file.lines) {
    auto found = std::find(lines.begin(), lines.end(), line);
    if (found == lines.end()) continue;
    lines.erase(found);
    removed.push_back(line);
  }
  if (removed.empty()) return true;
  ReplaceTextFile(files, file.path, lines);
  for (const std::string& line : removed) report.IdeLineRemoved(file.path, line);
  return true;
}

// What is at a file's name in its folder.
enum class Found { kNothing, kPlainFile, kOther };

Found FindIn(platform::FileSystem& files, platform::Folder& folder, const std::string& path) {
  try {
    folder.OpenFile(platform::ExtractFileName(path), platform::ShareMode::kDenyNone);
    return Found::kPlainFile;
  } catch (const platform::Exception&) {
    // A link, a folder, a pipe, or a file held by another program: not
    // the run's file.
    return files.FileExists(path) || files.FolderExists(path) ? Found::kOther : Found::kNothing;
  }
}

// Whether the plain file `path` of `folder` holds `size` bytes of CRC `crc`.
bool Holds(platform::FileSystem& files, platform::Folder& folder, const std::string& path,
           int64_t size, uint32_t crc) {
  return CheckFile(files, folder, InstallationPlan::File{"", path, size, crc}) == FileState::kSame;
}

// Leaves the file as it is, and says why. What it replaced, which the
// file still stands in for, stays in its copy, which the report names.
void Keep(const std::string& folder, const FileAccount& file, const std::string& why,
          UninstallResult& result, std::set<std::string>& copies_kept, RunReport& report) {
  result.kept.push_back(file.path);
  if (file.copy.empty()) {
    report.FileKept(file.path, why);
    return;
  }
  copies_kept.insert(file.copy);
  report.FileKept(file.path, why + "; what it replaced is in \"" + folder + file.copy + "\"");
}

bool ReadOnly(platform::FileSystem& files, const std::string& path) {
  platform::FindData found;
  return files.FindFirst(path, platform::kAttrAnyFile, &found) &&
         (found.attributes & platform::kAttrReadOnly) != 0;
}

// Undoes one file; true when something changed. A link on the way to it is
// never followed: what it leads to is not the run's. A file that cannot be
// removed or given back is kept and listed, and the rest goes on.
bool UndoFile(platform::FileSystem& files, const InstallationPlan& plan, const std::string& folder,
              const FileAccount& file, UninstallResult& result,
              std::set<std::string>& copies_kept, RunReport& report) {
  auto keep = [&](const std::string& why) {
    Keep(folder, file, why, result, copies_kept, report);
    return false;
  };
  const std::string base = LinkFreeFolder(plan, file.path);
  const std::string parent = platform::ExtractFilePath(file.path);
  const std::string parent_name = parent.substr(0, parent.size() - 1);
  if (files.LeadsOutOf(file.path, base)) return keep("a link on its way leads elsewhere");
  std::unique_ptr<platform::Folder> in = OpenFileFolder(files, plan, file.path);
  const Found found = in ? FindIn(files, *in, file.path)
                         : files.FolderExists(parent_name) ? Found::kOther : Found::kNothing;
  if (found == Found::kOther) {
    if (files.FileExists(file.path) || files.FolderExists(file.path)) {
      return keep("no plain file there now");
    }
    return false;
  }
  // The copies go only once every file is given back: a copy gone means
  // its file was, by an uninstall stopped after that.
  const bool copy_there = !file.copy.empty() && files.FileExists(folder + file.copy);
  if (!file.copy.empty() && !copy_there) {
    if (found == Found::kPlainFile && file.finished &&
        Holds(files, *in, file.path, file.size, file.crc)) {
      return keep("what it replaced is gone from \"" + folder + "\"");
    }
    return false;
  }
  const std::string before =
      copy_there ? ReadFileBytes(files, folder + file.copy, platform::ShareMode::kDenyNone,
                                 kRecordReadLimit)
                 : "";
  if (found == Found::kNothing) {
    if (file.copy.empty()) return false;
    // Ours was removed since, its folder too maybe: what it replaced comes
    // back all the same.
    if (!in && (!platform::ForceDirectories(files, parent) ||
                !(in = OpenFileFolder(files, plan, file.path)))) {
      return keep("its folder cannot be made again");
    }
    in->CreateFile(platform::ExtractFileName(file.path))->Write(before.data(), before.size());
    report.FileRestored(file.path);
    return true;
  }
  if (copy_there &&
      Holds(files, *in, file.path, static_cast<int64_t>(before.size()),
            archive::Crc32(0, before.data(), before.size()))) {
    return false;  // as it was before (never written, or given back already)
  }
  // A file whose writing never finished is the run's, whatever it holds.
  if (!file.finished || Holds(files, *in, file.path, file.size, file.crc)) {
    if (file.copy.empty()) {
      const platform::Status removed = files.DeleteFile(file.path);
      if (!removed) return keep("it cannot be removed: " + removed.reason());
      report.FileRemoved(file.path);
    } else {
      if (ReadOnly(files, file.path)) return keep("it is read-only");
      files.ReplaceFile(file.path, before);
      report.FileRestored(file.path);
    }
    return true;
  }
  if (!file.lines.empty() && RemoveAddedLines(files, file, report)) return true;
  result.kept.push_back(file.path);
  report.FileKept(file.path);
  return false;
}

// Gives one value back what it held before the run; true when it changed.
bool UndoValue(platform::Registry& registry, const ValueAccount& value) {
  std::unique_ptr<platform::RegistryKey> key =
      registry.OpenKey(value.root, value.key, platform::RegAccess::kAll);
  if (!key) return false;
  platform::RegValue now;
  const bool has = key->QueryValue(value.name, &now);
  if (has == value.had && (!has || SameValue(now, value.old))) return false;
  const bool ours = std::any_of(value.set.begin(), value.set.end(), [&](const auto& set) {
    return set.first == has && (!has || SameValue(set.second, now));
  });
  // Changed by someone else since: theirs now.
  if (!ours) return false;
  if (!value.had) return key->DeleteValue(value.name);
  key->SetValue(value.name, value.old);
  return true;
}

}  // namespace

bool IsKeptCopyName(const std::string& name) {
  const size_t dot = name.find('.');
  return dot > 0 && dot != std::string::npos && name[0] != '0' &&
         platform::AnsiEqualNoCase(name.substr(dot), ".old") &&
         name.find_first_not_of("0123456789") == dot;
}

UninstallResult UninstallRecorded(platform::Platform& platform, const InstallationPlan& plan,
                                  bool allow_outside, const std::string& folder,
                                  const std::vector<RecordEntry>& entries, RunReport& report) {
  platform::FileSystem& files = platform.files;
  const Account account = ReadAccount(entries);
  const Bounds bounds(platform, plan, allow_outside, folder);
  UninstallResult result;
  std::set<std::string> copies_kept;
  for (auto file = account.files.rbegin(); file != account.files.rend(); ++file) {
    const std::string refusal = bounds.FileRefusal(*file);
    if (!refusal.empty()) {
      result.kept.push_back(file->path);
      copies_kept.insert(file->copy);
      report.EntryRefused(file->path, refusal);
    } else if (UndoFile(files, plan, folder, *file, result, copies_kept, report)) {
      result.anything_removed = true;
    }
  }
  for (auto value = account.values.rbegin(); value != account.values.rend(); ++value) {
    if (!bounds.ValueOurs(value->root, value->key)) {
      report.EntryRefused(RecordKeyName(value->root, value->key) + " \"" + value->name + "\"",
                          "not a value this installation sets");
    } else if (UndoValue(platform.registry, *value)) {
      result.anything_removed = true;
    }
  }
  for (auto key = account.keys.rbegin(); key != account.keys.rend(); ++key) {
    platform::RootKey root;
    std::string path;
    if (!ParseRecordKeyName(*key, &root, &path)) continue;
    if (!bounds.KeyOurs(root, path)) {
      report.EntryRefused(*key, "not a key this installation makes");
    } else if (platform.registry.DeleteEmptyKey(root, path)) {
      result.anything_removed = true;
    }
  }
  for (const std::string& copy : account.copies) {
    if (IsKeptCopyName(copy) && !copies_kept.count(copy)) files.DeleteFile(folder + copy);
  }
  const platform::Status removed = files.DeleteFile(RecordFile(folder));
  if (!removed) {
    throw platform::Exception("Cannot remove file \"" + RecordFile(folder) + "\". " +
                              removed.reason());
  }
  for (auto made = account.folders.rbegin(); made != account.folders.rend(); ++made) {
    const std::string refusal = bounds.FolderRefusal(*made);
    if (!refusal.empty()) {
      report.EntryRefused(*made, refusal);
    } else if (files.FolderExists(*made) && files.RemoveFolder(*made)) {
      report.FolderRemoved(*made);
      result.anything_removed = true;
    }
  }
  return result;
}

}  // namespace setup
