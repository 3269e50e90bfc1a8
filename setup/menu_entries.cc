#include "setup/menu_entries.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <set>

#include "archive/zlb_names.h"
#include "platform/codepage.h"
#include "platform/folders.h"
#include "setup/path_routines.h"
#include "setup/text_file.h"

namespace setup {

platform::MenuEntries MakeMenuEntries(platform::Platform& platform,
                                      const std::vector<std::string>& links, RunReport& report) {
  if (!platform.menu || links.empty()) return {};
  platform::MenuEntries made = platform.menu->AddEntries(links);
  if (!made.note.empty()) report.Phase(made.note);
  for (const std::string& file : made.files) report.MenuFileMade(file);
  std::vector<std::string> values;
  try {
    std::unique_ptr<platform::RegistryKey> key = platform.registry.OpenKey(
        platform::RootKey::kCurrentUser, platform::kMenuFilesKey, platform::RegAccess::kRead);
    platform::RegValue value;
    for (const std::string& name : made.values) {
      if (key && key->QueryValue(name, &value)) values.push_back(name);
    }
  } catch (const std::exception& error) {
    // The files are known all the same; only their notes stay behind.
    report.Failure(std::string("menu entries: ") + error.what());
  }
  made.values = values;
  return made;
}

std::string MenuEntriesList(const std::string& folder) {
  return AddBackslash(folder) + "menu entries.txt";
}

void SaveMenuEntries(platform::FileSystem& files, const std::string& folder,
                     const platform::MenuEntries& made) {
  std::vector<std::string> lines;
  for (const std::string& path : made.folders) lines.push_back("D " + path);
  for (const std::string& path : made.files) lines.push_back("F " + path);
  for (const std::string& name : made.values) lines.push_back("V " + name);
  if (lines.empty()) return;
  const std::string text = JoinLines(lines);
  files.CreateFile(MenuEntriesList(folder))->Write(text.data(), text.size());
}

namespace {

// Removes the file or the empty folder `path`, unless the menu builder
// (where the platform has one) says it is none of its entries, and tells
// `report`. What is already gone, and a folder others' entries still fill,
// are passed over without a word.
void RemoveEntry(platform::Platform& platform, const std::string& path, bool folder,
                 RunReport& report) {
  std::string why_not;
  if (platform.menu && !platform.menu->Removable(path, folder, &why_not)) {
    report.MenuEntryPassedOver(path, why_not);
  } else if (folder) {
    if (platform.files.RemoveFolder(path)) report.MenuFolderRemoved(path);
  } else if (const platform::Status removed = platform.files.DeleteFile(path)) {
    report.MenuFileRemoved(path);
  } else if (platform.files.FileExists(path)) {
    report.MenuEntryPassedOver(path, removed.reason());
  }
}

// Removes the files and the values of `made`, then those of its folders
// that are empty, deepest first.
void RemoveMade(platform::Platform& platform, const platform::MenuEntries& made,
                RunReport& report) {
  for (const std::string& file : made.files) RemoveEntry(platform, file, false, report);
  if (!made.values.empty()) {
    std::unique_ptr<platform::RegistryKey> key = platform.registry.OpenKey(
        platform::RootKey::kCurrentUser, platform::kMenuFilesKey, platform::RegAccess::kAll);
    for (const std::string& name : made.values) {
      if (key) key->DeleteValue(name);
    }
  }
  for (auto folder = made.folders.rbegin(); folder != made.folders.rend(); ++folder) {
    RemoveEntry(platform, *folder, true, report);
  }
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The part of `path` before `marker` (matched in any letter case), or "".
std::string Before(const std::string& path, const std::string& marker) {
  const size_t at = platform::AnsiUpper(path).rfind(platform::AnsiUpper(marker));
  return at == std::string::npos ? "" : path.substr(0, at);
}

// The lines of a file, none when it cannot be read: a menu entry is no
// reason to stop an uninstall.
std::vector<std::string> LinesOf(platform::FileSystem& files, const std::string& path) {
  try {
    return LoadTextFile(files, path, platform::ShareMode::kDenyNone);
  } catch (const std::exception&) {
    return {};
  }
}

// What a menu file's <Directory> elements name.
std::vector<std::string> DirectoriesNamed(const std::vector<std::string>& lines) {
  std::vector<std::string> names;
  const std::string open = "<Directory>", close = "</Directory>";
  for (const std::string& line : lines) {
    const size_t begin = line.find(open);
    const size_t end = line.find(close);
    if (begin != std::string::npos && end != std::string::npos && end > begin) {
      names.push_back(line.substr(begin + open.size(), end - begin - open.size()));
    }
  }
  return names;
}

// The icon a .desktop file names, or "".
std::string IconNamed(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (line.compare(0, 5, "Icon=") == 0) return line.substr(5);
  }
  return "";
}

// The entries of `folder` whose names match `pattern`, with their attributes.
std::vector<platform::FindData> Entries(platform::FileSystem& files, const std::string& folder,
                                        const std::string& pattern) {
  std::vector<platform::FindData> entries;
  platform::FindData found;
  std::unique_ptr<platform::FindHandle> find =
      files.FindFirst(AddBackslash(folder) + pattern, platform::kAttrDirectory, &found);
  for (bool more = find != nullptr; more; more = find->Next(&found)) {
    if (found.name != "." && found.name != "..") entries.push_back(found);
  }
  return entries;
}

// Every .desktop file below `folder`, down to a depth that no menu reaches,
// so that a link looping back above stops the walk.
void DesktopFiles(platform::FileSystem& files, const std::string& folder, int depth,
                  std::vector<std::string>* out) {
  for (const platform::FindData& entry : Entries(files, folder, "*")) {
    const std::string path = AddBackslash(folder) + entry.name;
    if ((entry.attributes & platform::kAttrDirectory) == 0) {
      if (EndsWith(platform::AnsiUpper(entry.name), ".DESKTOP")) out->push_back(path);
    } else if (depth > 0) {
      DesktopFiles(files, path, depth - 1, out);
    }
  }
}

// Each folder above `file` and below `base`, outermost first.
void FoldersBetween(const std::string& base, const std::string& file,
                    std::vector<std::string>* out) {
  std::vector<std::string> found;
  for (std::string folder = platform::ExtractFilePath(file);
       folder.size() > base.size() + 1 && platform::AnsiUpper(folder).compare(
                                              0, base.size() + 1,
                                              platform::AnsiUpper(AddBackslash(base))) == 0;
       folder = platform::ExtractFilePath(folder.substr(0, folder.size() - 1))) {
    found.insert(found.begin(), folder.substr(0, folder.size() - 1));
  }
  out->insert(out->end(), found.begin(), found.end());
}

// What Wine's shell made for the installation's links, found before
// anything is removed.
struct ShellMade {
  platform::MenuEntries made;
  std::string data;   // the user's data folder
  std::string menus;  // the folder of the menu files
  std::set<std::string> directories;  // the .directory files the menu files name
  std::set<std::string> icons;        // the icons the .desktop files name
};

// Takes in the menu file or .desktop file `name` that a value of ours
// names: the file, and what it names. Other files are passed over: only
// these two kinds are noted there.
void TakeMenuFile(platform::FileSystem& files, const std::string& name, ShellMade* found) {
  const std::string upper = platform::AnsiUpper(name);
  if ((!EndsWith(upper, ".MENU") && !EndsWith(upper, ".DESKTOP")) || !files.FileExists(name)) {
    return;
  }
  found->made.files.push_back(name);
  if (EndsWith(upper, ".MENU")) {
    found->menus = platform::ExtractFilePath(name);
    for (const std::string& directory : DirectoriesNamed(LinesOf(files, name))) {
      found->directories.insert(directory);
    }
  } else if (EndsWith(upper, ".DESKTOP") && !Before(name, "\\applications\\wine\\").empty()) {
    found->data = Before(name, "\\applications\\wine\\");
    FoldersBetween(found->data + "\\applications", name, &found->made.folders);
    const std::string icon = IconNamed(LinesOf(files, name));
    if (!icon.empty()) found->icons.insert(icon);
  }
}

// The values of kMenuFilesKey whose data is one of `links`, and the files
// they name. False without that key.
bool TakeMenuFilesValues(platform::Platform& platform, const std::vector<std::string>& links,
                         ShellMade* found) {
  std::unique_ptr<platform::RegistryKey> key = platform.registry.OpenKey(
      platform::RootKey::kCurrentUser, platform::kMenuFilesKey, platform::RegAccess::kRead);
  if (!key) return false;
  std::set<std::string> ours;
  for (const std::string& link : links) ours.insert(platform::AnsiUpper(link));
  for (const std::string& name : key->ValueNames()) {
    platform::RegValue value;
    if (!key->QueryValue(name, &value) || value.type != platform::kRegSz) continue;
    const std::string link = value.data.substr(0, value.data.find('\0'));
    if (!ours.count(platform::AnsiUpper(link))) continue;
    found->made.values.push_back(name);
    TakeMenuFile(platform.files, name, found);
  }
  return true;
}

// The .directory files that our menu files name and no other menu file
// (one not in `entry_files`) does.
void TakeUnsharedDirectoryFiles(platform::FileSystem& files,
                                const std::set<std::string>& entry_files, ShellMade* found) {
  if (found->menus.empty() || found->data.empty()) return;
  for (const platform::FindData& entry : Entries(files, found->menus, "*.menu")) {
    if (entry_files.count(found->menus + entry.name)) continue;
    for (const std::string& directory :
         DirectoriesNamed(LinesOf(files, found->menus + entry.name))) {
      found->directories.erase(directory);
    }
  }
  for (const std::string& directory : found->directories) {
    const std::string path = found->data + "\\desktop-directories\\" + directory;
    if (archive::IsSafeEntryName(directory) && files.FileExists(path)) {
      found->made.files.push_back(path);
    }
  }
}

// The icons, in each size, that our .desktop files name and no other
// .desktop file (one not in `entry_files`) does, with the folders above
// them.
void TakeUnsharedIcons(platform::FileSystem& files, const std::set<std::string>& entry_files,
                       ShellMade* found) {
  if (found->data.empty() || found->icons.empty()) return;
  std::vector<std::string> desktop_files;
  DesktopFiles(files, found->data + "\\applications", 16, &desktop_files);
  for (const std::string& other : desktop_files) {
    if (!entry_files.count(other)) found->icons.erase(IconNamed(LinesOf(files, other)));
  }
  const std::string themes = found->data + "\\icons\\hicolor";
  for (const platform::FindData& size : Entries(files, themes, "*")) {
    for (const std::string& icon : found->icons) {
      const std::string path = themes + "\\" + size.name + "\\apps\\" + icon + ".png";
      if (!archive::IsSafeEntryName(icon + ".png") || !files.FileExists(path)) continue;
      found->made.files.push_back(path);
      FoldersBetween(found->data, path, &found->made.folders);
    }
  }
}

// Each folder once, each before those below it.
void SortFolders(std::vector<std::string>* folders) {
  std::sort(folders->begin(), folders->end());
  folders->erase(std::unique(folders->begin(), folders->end()), folders->end());
}

// The .directory files and icons of the list `made` that a menu file or
// .desktop file not on it names, found as RemoveShellMenuEntries finds
// those of its own that none does. Nothing on the list is read.
std::set<std::string> SharedWithOthers(platform::FileSystem& files,
                                       const platform::MenuEntries& made) {
  ShellMade found;
  std::set<std::string> shared;
  for (const std::string& file : made.files) {
    const std::string upper = platform::AnsiUpper(file);
    const std::string name = platform::ExtractFileName(file);
    if (EndsWith(upper, ".MENU")) {
      found.menus = platform::ExtractFilePath(file);
    } else if (EndsWith(upper, ".DESKTOP") && !Before(file, "\\applications\\wine\\").empty()) {
      found.data = Before(file, "\\applications\\wine\\");
    } else if (EndsWith(upper, ".DIRECTORY")) {
      found.directories.insert(name);
      shared.insert(file);
    } else if (EndsWith(upper, ".PNG")) {
      found.icons.insert(name.substr(0, name.size() - 4));
      shared.insert(file);
    }
  }
  const std::set<std::string> listed(made.files.begin(), made.files.end());
  TakeUnsharedDirectoryFiles(files, listed, &found);
  TakeUnsharedIcons(files, listed, &found);
  for (const std::string& unshared : found.made.files) shared.erase(unshared);
  return shared;
}

}  // namespace

bool RemoveMenuEntries(platform::Platform& platform, const std::string& folder,
                       RunReport& report) {
  const std::string list = MenuEntriesList(folder);
  if (!platform.files.FileExists(list)) return false;
  // Without the menu builder to judge what the list names (the Windows
  // program, meeting the Linux program's list), its files are left to be
  // found by their values, as Wine's shell made them.
  if (!platform.menu) {
    platform.files.DeleteFile(list);
    return true;
  }
  platform::MenuEntries made;
  for (const std::string& line :
       LoadTextFile(platform.files, list, platform::ShareMode::kDenyWrite)) {
    if (line.size() < 3) continue;
    const std::string item = line.substr(2);
    if (line[0] == 'F') made.files.push_back(item);
    if (line[0] == 'V') made.values.push_back(item);
    if (line[0] == 'D') made.folders.push_back(item);  // each before those below it
  }
  // A .directory file or icon that another program's menu entries name
  // stays: its menu builder found it there and made none of its own.
  const std::set<std::string> shared = SharedWithOthers(platform.files, made);
  made.files.erase(std::remove_if(made.files.begin(), made.files.end(),
                                  [&](const std::string& file) {
                                    if (!shared.count(file)) return false;
                                    report.MenuEntryPassedOver(file, "another menu entry names it");
                                    return true;
                                  }),
                   made.files.end());
  RemoveMade(platform, made, report);
  platform.files.DeleteFile(list);
  return true;
}

bool RemoveShellMenuEntries(platform::Platform& platform, const std::vector<std::string>& links,
                            RunReport& report) {
  if (links.empty()) return false;
  ShellMade found;
  if (!TakeMenuFilesValues(platform, links, &found) || found.made.values.empty()) return false;
  // Our menu and .desktop files; a .directory file or icon that another
  // one names is shared and stays.
  const std::set<std::string> entry_files(found.made.files.begin(), found.made.files.end());
  TakeUnsharedDirectoryFiles(platform.files, entry_files, &found);
  TakeUnsharedIcons(platform.files, entry_files, &found);
  SortFolders(&found.made.folders);
  RemoveMade(platform, found.made, report);
  return true;
}

}  // namespace setup
