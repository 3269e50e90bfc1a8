#include "setup/verify_installation.h"

#include <algorithm>
#include <memory>

#include "platform/exception.h"
#include "setup/text_file.h"

namespace setup {

std::vector<std::string> FindDifferences(platform::Platform& platform,
                                         const InstallationPlan& plan) {
  platform::FileSystem& files = platform.files;
  std::vector<std::string> differences;
  for (const InstallationPlan::File& file : plan.files) {
    switch (CheckFile(files, file)) {
      case FileState::kMissing: differences.push_back("missing file: " + file.path); break;
      case FileState::kChanged: differences.push_back("changed file: " + file.path); break;
      case FileState::kSame: break;
    }
  }
  for (const std::string& folder : plan.path_folders) {
    if (!files.FolderExists(folder)) differences.push_back("missing folder: " + folder);
  }
  for (const InstallationPlan::Link& link : plan.links) {
    if (!LinkInPlace(files, link)) {
      differences.push_back("link missing or pointing elsewhere: " + link.path + " (should point to " +
                            link.target + ")");
    }
  }
  std::unique_ptr<platform::RegistryKey> help = platform.registry.OpenKey(
      platform::RootKey::kLocalMachine, kWindowsHelpKey, platform::RegAccess::kRead);
  for (const InstallationPlan::HelpValue& value : plan.help_values) {
    platform::RegValue found;
    if (!help || !help->QueryValue(value.name, &found) ||
        found.data.substr(0, found.data.find('\0')) != value.data) {
      differences.push_back("Help value missing or changed: " + value.name + " (should be \"" +
                            value.data + "\")");
    }
  }
  for (const IdeLineEdit& edit : plan.ide_edits) {
    std::vector<std::string> lines;
    try {
      lines = LoadTextFile(files, edit.file, platform::ShareMode::kDenyNone);
    } catch (const platform::Exception&) {
      differences.push_back("IDE file missing: " + edit.file);
      continue;
    }
    if (std::find(lines.begin(), lines.end(), edit.line) == lines.end()) {
      differences.push_back("IDE line missing: " + edit.file + ": \"" + edit.line + "\"");
    }
  }
  return differences;
}

}  // namespace setup
