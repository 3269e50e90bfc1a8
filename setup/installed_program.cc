#include "setup/installed_program.h"

#include <algorithm>

#include "archive/zlb_names.h"
#include "platform/codepage.h"
#include "platform/exception.h"
#include "platform/folders.h"
#include "setup/install_record.h"
#include "setup/menu_entries.h"
#include "setup/record_uninstall.h"

namespace setup {

namespace {

constexpr char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

}  // namespace

std::string UninstallKeyPath(const std::string& title) {
  std::string name = title;
  std::replace(name.begin(), name.end(), '\\', '-');
  return kUninstallKey + name;
}

void RegisterInstalledProgram(platform::Platform& platform, const InstalledProgram& program,
                              const std::string& data_folder) {
  platform::ForceDirectories(platform.files, data_folder);
  const platform::ProgramCopy copy = platform.process.CopyProgram(data_folder);
  const std::string path = UninstallKeyPath(program.title);
  std::unique_ptr<platform::RegistryKey> key;
  const platform::Status created =
      platform.registry.CreateKey(platform::RootKey::kLocalMachine, path, &key);
  if (!created) {
    throw platform::Exception("Cannot create registry key \"HKLM\\" + path + "\". " +
                              created.reason());
  }
  key->SetStringValue("DisplayName", program.title);
  key->SetStringValue("InstallLocation", program.root);
  // Windows' list shows the size in KB; a started KB counts whole.
  key->SetDwordValue("EstimatedSize", static_cast<uint32_t>((program.bytes + 1023) / 1024));
  // The copy asks before it removes anything, as an uninstall started from
  // the list should; the quiet one asks nothing.
  key->SetStringValue("UninstallString", copy.command + " --uninstall");
  key->SetStringValue("QuietUninstallString", copy.command + " --uninstall --unattended");
  // The setup file only installs or removes: the list offers no Change or
  // Repair, which would start it for nothing.
  key->SetDwordValue("NoModify", 1);
  key->SetDwordValue("NoRepair", 1);
}

std::string InstalledProgramCopy(platform::Platform& platform, const std::string& title) {
  std::unique_ptr<platform::RegistryKey> key = platform.registry.OpenKey(
      platform::RootKey::kLocalMachine, UninstallKeyPath(title), platform::RegAccess::kRead);
  platform::RegValue command;
  if (!key || !key->QueryValue("UninstallString", &command)) return "";
  // The path between the quotes the entry's command begins with.
  const std::string text = command.data.c_str();
  const size_t end = text.find('"', 1);
  const std::string copy =
      text.size() > 1 && text[0] == '"' && end != std::string::npos ? text.substr(1, end - 1) : "";
  // Only a copy where the installation puts it, and none of the
  // installation's other files there (the record, the copies it keeps of
  // the user's files, the menu entries' list): the value is anybody's to
  // change, and must not make the uninstall delete some other file.
  const std::string folder = InstallationDataFolder(platform.files, title);
  const std::string name = platform::ExtractFileName(copy);
  if (!archive::IsSafeEntryName(name) ||
      !platform::AnsiEqualNoCase(platform::ExtractFilePath(copy), folder) ||
      platform::AnsiEqualNoCase(copy, RecordFile(folder)) ||
      platform::AnsiEqualNoCase(copy, MenuEntriesList(folder)) || IsKeptCopyName(name)) {
    return "";
  }
  return copy;
}

bool RemoveInstalledProgram(platform::Platform& platform, const std::string& title,
                            const std::string& copy) {
  std::unique_ptr<platform::RegistryKey> key = platform.registry.OpenKey(
      platform::RootKey::kLocalMachine, UninstallKeyPath(title), platform::RegAccess::kAll);
  bool removed = false;
  if (key) {
    for (const char* name : {"DisplayName", "InstallLocation", "EstimatedSize", "UninstallString",
                             "QuietUninstallString", "NoModify", "NoRepair"}) {
      removed = key->DeleteValue(name) || removed;
    }
    key.reset();
  }
  if (copy.empty() || !platform.files.FileExists(copy)) return removed;
  // The copy's folder and the Installer folder above it, where empty.
  const std::string folder = platform::ExtractFilePath(copy);
  const std::string installer = platform::ExtractFilePath(folder.substr(0, folder.size() - 1));
  if (!platform.files.DeleteFile(copy)) {
    // The copy runs this uninstall (the list started it), and Windows
    // keeps a running program's file: it goes, with its folders, once
    // this process has ended. Should that fail too, it stays.
    platform.process.RemoveWhenEnded(copy, {folder, installer});
  } else if (platform.files.RemoveFolder(folder)) {
    platform.files.RemoveFolder(installer);
  }
  return removed;
}

}  // namespace setup
