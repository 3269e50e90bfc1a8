#include "setup/verify_installation.h"

#include <algorithm>
#include <memory>

#include "platform/exception.h"
#include "platform/folders.h"
#include "setup/text_file.h"

namespace setup {

std::vector<std::string> FindDifferences(platform::Platform& platform,
                                         const InstallationPlan& plan) {
  platform::FileSystem& files = platform.files;
  std::vector<std::string> differences;
  // The files of a folder come together: the folder is opened once, as one
  // that stays inside the install root, and its files are opened in it by
  // their names. Where it cannot be (missing, or leading out through a
  // link), each file is looked for by its whole path.
  bool opened = false;
  std::string folder_path;
  std::unique_ptr<platform::Folder> in_folder;
  for (const InstallationPlan::File& file : plan.files) {
    std::string where = platform::ExtractFilePath(file.path);
    if (where.size() > 3 && where.back() == '\\') where.pop_back();  // a drive keeps its own
    if (!opened || where != folder_path) {
      opened = true;
      folder_path = where;
      in_folder = files.OpenFolder(where, plan.root);
    }
    switch (in_folder ? CheckFile(files, *in_folder, file) : CheckFile(files, file)) {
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
