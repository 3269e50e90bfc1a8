#include "setup/menu_entries.h"

#include <exception>
#include <memory>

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

bool RemoveMenuEntries(platform::Platform& platform, const std::string& folder) {
  const std::string list = ListFile(folder);
  if (!platform.files.FileExists(list)) return false;
  std::vector<std::string> folders;
  std::unique_ptr<platform::RegistryKey> key = platform.registry.OpenKey(
      platform::RootKey::kCurrentUser, platform::kMenuFilesKey, platform::RegAccess::kAll);
  for (const std::string& line :
       LoadTextFile(platform.files, list, platform::ShareMode::kDenyWrite)) {
    if (line.size() < 3) continue;
    const std::string item = line.substr(2);
    if (line[0] == 'F') platform.files.DeleteFile(item);
    if (line[0] == 'V' && key) key->DeleteValue(item);
    if (line[0] == 'D') folders.insert(folders.begin(), item);  // deepest first
  }
  for (const std::string& made : folders) platform.files.RemoveFolder(made);
  platform.files.DeleteFile(list);
  return true;
}

}  // namespace setup
