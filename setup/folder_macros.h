#ifndef SETUP_FOLDER_MACROS_H_
#define SETUP_FOLDER_MACROS_H_

#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace setup {

// The string value named by the token without its brackets: "" when the key
// has no such value, `default_value` when the value is not a string or
// cannot be read. Never raises.
std::string ReadRegString(platform::RegistryKey& key, const std::string& token,
                          const std::string& default_value);

// The ten folder macros and their values, in the order in which ExpandMacros
// replaces them.
class FolderMacros {
 public:
  static constexpr const char* kWindows = "[WINDOWS]";
  static constexpr const char* kSystem = "[SYSTEM]";
  static constexpr const char* kInstall = "[INSTALL]";
  static constexpr const char* kAppData = "[APPDATA]";
  static constexpr const char* kDesktop = "[DESKTOP]";
  static constexpr const char* kPersonal = "[PERSONAL]";
  static constexpr const char* kPrograms = "[PROGRAMS]";
  static constexpr const char* kStartMenu = "[START MENU]";
  static constexpr const char* kStartup = "[STARTUP]";
  static constexpr const char* kProgramFiles = "[PROGRAMFILES]";

  FolderMacros();

  // `token` must be one of the ten.
  void Set(const std::string& token, const std::string& value);
  const std::string& Value(const std::string& token) const;

  // Ten passes of ReplaceAll, one per macro in the fixed order, each over the
  // result of the one before: text inserted by a pass is searched only by
  // the passes after it.
  std::string ExpandMacros(const std::string& text) const;

 private:
  std::vector<std::pair<std::string, std::string>> table_;
};

// Probes the folder-macro values once: the Windows and system folders and the
// shell folders of the registry. Values that cannot be had stay empty;
// "[INSTALL]" is left to InitSetup.
FolderMacros LoadFolderMacros(platform::Platform& platform);

}  // namespace setup

#endif  // SETUP_FOLDER_MACROS_H_
