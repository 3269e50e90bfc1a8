/*
 * Gathers folder paths from the file system and the registry into a table of bracketed tokens, and
 * replaces those tokens in text. Every value starts empty, and a registry key that does not open
 * or a value that cannot be read leaves its macro empty instead of ending the load. A token whose
 * value is still empty simply vanishes from expanded text, so "[INSTALL]" has to be set before
 * text using it is expanded.
 */
#include "setup/folder_macros.h"

#include "platform/exception.h"
#include "setup/path_routines.h"
#include "setup/strings.h"

namespace setup {

namespace {

const char kUserShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\";
const char kMachineVersionKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\";

}  // namespace

std::string ReadRegString(platform::RegistryKey& key, const std::string& token,
                          const std::string& default_value) {
  try {
    platform::RegValue value;
    if (!key.QueryValue(StripBrackets(token), &value)) return std::string();
    // The exception never leaves this function: the handler below turns it into the default value.
    if (value.type != platform::kRegSz && value.type != platform::kRegExpandSz) {
      throw platform::Exception("Invalid data type for '" + StripBrackets(token) + "'");
    }
    // Cuts at the first zero byte, so "C:\SU", a zero and "junk" give "C:\SU". Without a zero,
    // find returns npos and the whole data is kept.
    return value.data.substr(0, value.data.find('\0'));
  } catch (const std::exception&) {
    return default_value;
  }
}

FolderMacros::FolderMacros() {
  // This order is the order of replacement. "[INSTALL]" comes before "[PROGRAMFILES]", so an
  // install root of "[PROGRAMFILES]\Suite" is itself expanded by the later pass.
  for (const char* token : {kWindows, kSystem, kInstall, kAppData, kDesktop, kPersonal, kPrograms,
                            kStartMenu, kStartup, kProgramFiles}) {
    table_.emplace_back(token, std::string());
  }
}

void FolderMacros::Set(const std::string& token, const std::string& value) {
  for (auto& entry : table_) {
    if (entry.first == token) {
      entry.second = value;
      return;
    }
  }
  throw platform::Exception("Unknown folder macro " + token);
}

const std::string& FolderMacros::Value(const std::string& token) const {
  for (const auto& entry : table_) {
    if (entry.first == token) return entry.second;
  }
  throw platform::Exception("Unknown folder macro " + token);
}

std::string FolderMacros::ExpandMacros(const std::string& text) const {
  std::string result = text;
  for (const auto& entry : table_) result = ReplaceAll(result, entry.first, entry.second);
  return result;
}

FolderMacros LoadFolderMacros(platform::Platform& platform) {
  FolderMacros macros;
  macros.Set(FolderMacros::kSystem, GetSystemFolder(platform.files));
  macros.Set(FolderMacros::kWindows, GetWindowsFolder(platform.files));

  if (auto key = platform.registry.OpenKey(platform::RootKey::kCurrentUser, kUserShellFolders,
                                           platform::RegAccess::kAll)) {
    // Each token also serves as the registry value's name, once its brackets are stripped.
    for (const char* token : {FolderMacros::kAppData, FolderMacros::kDesktop,
                              FolderMacros::kPersonal, FolderMacros::kPrograms,
                              FolderMacros::kStartMenu, FolderMacros::kStartup}) {
      macros.Set(token, ReadRegString(*key, token, ""));
    }
  }
  if (auto key = platform.registry.OpenKey(platform::RootKey::kLocalMachine, kMachineVersionKey,
                                           platform::RegAccess::kAll)) {
    // Here the value's name differs from the macro's, so it is spelt out, in the brackets
    // ReadRegString strips.
    macros.Set(FolderMacros::kProgramFiles, ReadRegString(*key, "[ProgramFilesDir]", ""));
  }
  return macros;
}

}  // namespace setup
