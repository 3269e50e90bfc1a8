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

namespace {

std::string ListFile(const std::string& folder) { return AddBackslash(folder) + "menu entries.txt"; }

}  // namespace

void SaveMenuEntries(platform::FileSystem& files, const std::string& folder,
                     const platform::MenuEntries& made) {
  std::vector<std::string> lines;
  for (const std::string& path : made.folders) lines.push_back("D " + path);
  for (const std::string& path : made.files) lines.push_back("F " + path);
  for (const std::string& name : made.values) lines.push_back("V " + name);
  if (lines.empty()) return;
  const std::string text = JoinLines(lines);
  files.CreateFile(ListFile(folder))->Write(text.data(), text.size());
}

namespace {

// Removes the files and the values of `made`, then those of its folders
// that are empty, deepest first.
void RemoveMade(platform::Platform& platform, const platform::MenuEntries& made) {
  for (const std::string& file : made.files) platform.files.DeleteFile(file);
  if (!made.values.empty()) {
    std::unique_ptr<platform::RegistryKey> key = platform.registry.OpenKey(
        platform::RootKey::kCurrentUser, platform::kMenuFilesKey, platform::RegAccess::kAll);
    for (const std::string& name : made.values) {
      if (key) key->DeleteValue(name);
    }
  }
  for (auto folder = made.folders.rbegin(); folder != made.folders.rend(); ++folder) {
    platform.files.RemoveFolder(*folder);
  }
}

}  // namespace

bool RemoveMenuEntries(platform::Platform& platform, const std::string& folder) {
  const std::string list = ListFile(folder);
  if (!platform.files.FileExists(list)) return false;
  platform::MenuEntries made;
  for (const std::string& line :
       LoadTextFile(platform.files, list, platform::ShareMode::kDenyWrite)) {
    if (line.size() < 3) continue;
    const std::string item = line.substr(2);
    if (line[0] == 'F') made.files.push_back(item);
    if (line[0] == 'V') made.values.push_back(item);
    if (line[0] == 'D') made.folders.push_back(item);  // each before those below it
  }
  RemoveMade(platform, made);
  platform.files.DeleteFile(list);
  return true;
}

namespace {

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

}  // namespace

bool RemoveShellMenuEntries(platform::Platform& platform, const std::vector<std::string>& links) {
  if (links.empty()) return false;
  std::unique_ptr<platform::RegistryKey> key = platform.registry.OpenKey(
      platform::RootKey::kCurrentUser, platform::kMenuFilesKey, platform::RegAccess::kRead);
  if (!key) return false;
  std::set<std::string> ours;
  for (const std::string& link : links) ours.insert(platform::AnsiUpper(link));
  platform::FileSystem& files = platform.files;
  platform::MenuEntries made;
  std::string data, menus;  // the user's data folder, the folder of the menu files
  std::set<std::string> directories, icons;
  for (const std::string& name : key->ValueNames()) {
    platform::RegValue value;
    if (!key->QueryValue(name, &value) || value.type != platform::kRegSz) continue;
    const std::string link = value.data.substr(0, value.data.find('\0'));
    if (!ours.count(platform::AnsiUpper(link))) continue;
    made.values.push_back(name);
    const std::string upper = platform::AnsiUpper(name);
    // Only the two kinds of file the menu builder notes there.
    if ((!EndsWith(upper, ".MENU") && !EndsWith(upper, ".DESKTOP")) || !files.FileExists(name)) {
      continue;
    }
    made.files.push_back(name);
    if (EndsWith(upper, ".MENU")) {
      menus = platform::ExtractFilePath(name);
      for (const std::string& directory : DirectoriesNamed(LinesOf(files, name))) {
        directories.insert(directory);
      }
    } else if (EndsWith(upper, ".DESKTOP") && !Before(name, "\\applications\\wine\\").empty()) {
      data = Before(name, "\\applications\\wine\\");
      FoldersBetween(data + "\\applications", name, &made.folders);
      const std::string icon = IconNamed(LinesOf(files, name));
      if (!icon.empty()) icons.insert(icon);
    }
  }
  key.reset();
  if (made.values.empty()) return false;
  // Those of the .directory files and icons that no other entry names.
  const std::set<std::string> files_made(made.files.begin(), made.files.end());
  if (!menus.empty() && !data.empty()) {
    for (const platform::FindData& entry : Entries(files, menus, "*.menu")) {
      if (files_made.count(menus + entry.name)) continue;
      for (const std::string& directory : DirectoriesNamed(LinesOf(files, menus + entry.name))) {
        directories.erase(directory);
      }
    }
    for (const std::string& directory : directories) {
      const std::string path = data + "\\desktop-directories\\" + directory;
      if (archive::IsSafeEntryName(directory) && files.FileExists(path)) {
        made.files.push_back(path);
      }
    }
  }
  if (!data.empty() && !icons.empty()) {
    std::vector<std::string> desktop_files;
    DesktopFiles(files, data + "\\applications", 16, &desktop_files);
    for (const std::string& other : desktop_files) {
      if (!files_made.count(other)) icons.erase(IconNamed(LinesOf(files, other)));
    }
    const std::string themes = data + "\\icons\\hicolor";
    for (const platform::FindData& size : Entries(files, themes, "*")) {
      for (const std::string& icon : icons) {
        const std::string path = themes + "\\" + size.name + "\\apps\\" + icon + ".png";
        if (!archive::IsSafeEntryName(icon + ".png") || !files.FileExists(path)) continue;
        made.files.push_back(path);
        FoldersBetween(data, path, &made.folders);
      }
    }
  }
  // Each folder once, each before those below it.
  std::sort(made.folders.begin(), made.folders.end());
  made.folders.erase(std::unique(made.folders.begin(), made.folders.end()), made.folders.end());
  RemoveMade(platform, made);
  return true;
}

}  // namespace setup
