#include "setup/uninstall.h"

#include <algorithm>
#include <memory>

#include "platform/exception.h"
#include "setup/text_file.h"

namespace setup {

namespace {

void Remove(platform::FileSystem& files, const std::string& path, RunReport& report) {
  const platform::Status removed = files.DeleteFile(path);
  if (!removed) {
    throw platform::Exception("Cannot remove file \"" + path + "\". " + removed.reason());
  }
  report.FileRemoved(path);
}

// Takes the installation's lines out of each IDE file that holds them; one
// that cannot be edited safely is left as it is and listed.
bool RemoveIdeLines(platform::FileSystem& files, const std::vector<IdeLineEdit>& edits,
                    UninstallResult& result, RunReport& report) {
  bool removed_any = false;
  std::vector<std::string> done;
  for (const IdeLineEdit& edit : edits) {
    if (std::find(done.begin(), done.end(), edit.file) != done.end()) continue;
    // Marked before the checks below, so a file named by several edits is handled and reported
    // once.
    done.push_back(edit.file);
    if (!files.FileExists(edit.file)) continue;
    std::vector<std::string> lines;
    if (!LoadTextFileToEdit(files, edit.file, &lines)) {
      result.kept.push_back(edit.file);
      report.FileKept(edit.file);
      continue;
    }
    std::vector<std::string> removed;
    for (const IdeLineEdit& other : edits) {
      if (other.file != edit.file) continue;
      // std::remove moves the lines that stay to the front and returns their new end, so one pass
      // drops each copy of the line. A repeated edit then finds nothing and is not reported twice.
      const auto end = std::remove(lines.begin(), lines.end(), other.line);
      if (end == lines.end()) continue;
      lines.erase(end, lines.end());
      removed.push_back(other.line);
    }
    // With nothing to take out the file is not rewritten, which also leaves its line ends as they
    // were.
    if (removed.empty()) continue;
    ReplaceTextFile(files, edit.file, lines);
    for (const std::string& line : removed) report.IdeLineRemoved(edit.file, line);
    removed_any = true;
  }
  return removed_any;
}

// Whether a link the user left leads the way to `path` out of the
// installation's folders: what it leads to is not the installation's, and
// is kept and listed.
bool BehindALink(platform::FileSystem& files, const InstallationPlan& plan,
                 const std::string& path, UninstallResult& result, RunReport& report) {
  if (!files.LeadsOutOf(path, LinkFreeFolder(plan, path))) return false;
  if (std::find(result.kept.begin(), result.kept.end(), path) == result.kept.end()) {
    result.kept.push_back(path);
    report.FileKept(path, "a link on its way leads elsewhere");
  }
  return true;
}

// CheckFile of the file in its folder, so that a link at its name counts as
// a change and is not followed.
FileState CheckInFolder(platform::FileSystem& files, const InstallationPlan& plan,
                        const InstallationPlan::File& file) {
  const std::unique_ptr<platform::Folder> folder = OpenFileFolder(files, plan, file.path);
  if (!folder) return files.FileExists(file.path) ? FileState::kChanged : FileState::kMissing;
  return CheckFile(files, *folder, file);
}

}  // namespace

UninstallResult Uninstall(platform::Platform& platform, const InstallationPlan& plan,
                          RunReport& report) {
  platform::FileSystem& files = platform.files;
  UninstallResult result;
  for (const InstallationPlan::Link& link : plan.links) {
    if (!LinkInPlace(files, link) || BehindALink(files, plan, link.path, result, report)) continue;
    Remove(files, link.path, report);
    result.anything_removed = true;
  }
  for (const InstallationPlan::File& file : plan.files) {
    if (BehindALink(files, plan, file.path, result, report)) continue;
    switch (CheckInFolder(files, plan, file)) {
      case FileState::kSame:
        Remove(files, file.path, report);
        result.anything_removed = true;
        break;
      case FileState::kChanged:
        // A file of the same path twice in the payload is kept only once.
        if (std::find(result.kept.begin(), result.kept.end(), file.path) == result.kept.end()) {
          result.kept.push_back(file.path);
          report.FileKept(file.path);
        }
        break;
      case FileState::kMissing:
        break;
    }
  }
  if (std::unique_ptr<platform::RegistryKey> help = platform.registry.OpenKey(
          platform::RootKey::kLocalMachine, kWindowsHelpKey, platform::RegAccess::kAll)) {
    for (const InstallationPlan::HelpValue& value : plan.help_values) {
      platform::RegValue found;
      if (help->QueryValue(value.name, &found) && found.type == platform::kRegSz &&
          found.data.substr(0, found.data.find('\0')) == value.data &&
          help->DeleteValue(value.name)) {
        result.anything_removed = true;
      }
    }
  }
  if (RemoveIdeLines(files, plan.ide_edits, result, report)) result.anything_removed = true;
  for (const std::string& folder : plan.folders) {
    if (files.FolderExists(folder) && files.RemoveFolder(folder)) {
      report.FolderRemoved(folder);
      result.anything_removed = true;
    }
  }
  return result;
}

}  // namespace setup
