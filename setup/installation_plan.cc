#include "setup/installation_plan.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "archive/crc32.h"
#include "archive/zlb_decoder.h"
#include "archive/zlb_names.h"
#include "platform/codepage.h"
#include "platform/folders.h"
#include "platform/ini_profile.h"
#include "platform/shell_link_format.h"
#include "setup/folder_macros.h"
#include "setup/install_record.h"
#include "setup/integration.h"
#include "setup/path_routines.h"
#include "setup/payload_resources.h"
#include "setup/setup_run.h"
#include "setup/strings.h"
#include "setup/text_file.h"

namespace setup {

namespace {

const char kDefaultShortcutFolder[] = "[PROGRAMS]\\Tavra\\";

// The largest link file read: the parts that hold a link's target (the ID
// list and each string, counted in 16 bits) come to a few hundred kilobytes
// at most; a larger file is no link of ours.
constexpr size_t kLinkFileLimit = 1u << 20;

size_t Depth(const std::string& path) { return std::count(path.begin(), path.end(), '\\'); }

// A folder's name without trailing backslashes, so that equal folders
// compare equal.
std::string FolderName(std::string path) {
  while (path.size() > 1 && path.back() == '\\') path.pop_back();
  return path;
}

bool Contains(const std::vector<std::string>& folders, const std::string& folder) {
  return std::any_of(folders.begin(), folders.end(), [&](const std::string& known) {
    return platform::AnsiEqualNoCase(known, folder);
  });
}

// `folder` and each parent up to a folder of the system or a drive's root.
// `known` holds the upper-case names of `folders`: a folder known already
// came with its parents, so the walk up stops there.
void AddWithParents(std::vector<std::string>& folders, std::unordered_set<std::string>& known,
                    const std::vector<std::string>& system, std::string folder) {
  for (folder = FolderName(folder);
       Depth(folder) > 0 && folder != "\\" && !Contains(system, folder);) {
    if (!known.insert(platform::AnsiUpper(folder)).second) break;
    folders.push_back(folder);
    const std::string parent = FolderName(platform::ExtractFilePath(folder));
    if (parent == folder) break;
    folder = parent;
  }
}

std::string OnWindowsDrive(const std::string& path, const std::string& windows_folder) {
  if (path.size() >= 2 && (path[1] == ':' || path.compare(0, 2, "\\\\") == 0)) return path;
  if (!path.empty() && path[0] == '\\') return windows_folder.substr(0, 2) + path;
  return AddBackslash(windows_folder) + path;
}

// The script's places: the title, root, [Paths] folders, links and
// destinations of the plan. `macros` ends with [INSTALL] set.
InstallationPlan PlanPlaces(platform::Platform& platform, platform::IniProfile& script,
                            FolderMacros& macros) {
  InstallationPlan plan;
  const std::string general = LoadText(TextId::kGeneral);
  macros.Set(FolderMacros::kInstall, script.ReadString(general, "Root", kDefaultInstallRoot));
  plan.title = script.ReadString(general, LoadText(TextId::kTitle), "");

  std::vector<std::string> path_keys = script.ReadSection("Paths");
  for (const std::string& key : path_keys) {
    plan.path_folders.push_back(
        FolderName(AddBackslash(macros.ExpandMacros(script.ReadString("Paths", key, "")))));
  }
  // The installation works in the Windows folder: a root without a drive
  // lands on its drive, a relative one inside it.
  plan.root = OnWindowsDrive(
      macros.ExpandMacros(
          script.ReadString(general, "Root", AddBackslash(GetWorkFolder(platform.files)))),
      platform.files.WindowsFolder());
  plan.destinations.push_back({"[" + general + "] Root", plan.root});
  for (size_t i = 0; i < path_keys.size(); ++i) {
    plan.destinations.push_back({"[Paths] " + path_keys[i], plan.path_folders[i]});
  }
  for (const std::string& name : script.ReadSection("ShortCuts")) {
    plan.links.push_back(
        {macros.ExpandMacros(script.ReadString("general", "shortcut", kDefaultShortcutFolder) +
                             name + ".lnk"),
         macros.ExpandMacros(script.ReadString("Shortcuts", name, ""))});
    plan.destinations.push_back({"[ShortCuts] " + name, plan.links.back().path});
  }
  for (InstallationPlan::Destination& destination : plan.destinations) {
    destination.outside = platform.files.LeavesSystem(destination.path);
  }
  return plan;
}

}  // namespace

InstallationPlan PlanDestinations(platform::Platform& platform) {
  FolderMacros macros = LoadFolderMacros(platform);
  platform::IniProfile script(ResourceBytes(platform.resources, "Setup"));
  return PlanPlaces(platform, script, macros);
}

InstallationPlan PlanInstallation(platform::Platform& platform) {
  FolderMacros macros = LoadFolderMacros(platform);
  platform::IniProfile script(ResourceBytes(platform.resources, "Setup"));
  InstallationPlan plan = PlanPlaces(platform, script, macros);
  plan.licence = SplitLines(ResourceBytes(platform.resources, "License"));
  for (const std::string& module : script.ReadSection("Comps")) {
    plan.modules.push_back(module);
    // The directory is all a plan needs: the archive's bytes are read, and
    // checked, by the installation that extracts them.
    const std::unique_ptr<platform::File> archive_file =
        OpenResource(platform, script.ReadString("Comps", module, module));
    const archive::ZlbDirectory directory =
        archive::LoadZlbDirectory(*archive_file, archive::ReadZlbTrailer(*archive_file));
    // Entries of a folder come together: the folder is checked and joined to
    // the root once for them.
    std::string_view last_path;
    bool folder_safe = false;
    std::string folder;
    for (size_t i = 0; i < directory.size(); ++i) {
      const archive::ZlbEntryInfo entry = directory[i];
      if (i == 0 || entry.path != last_path) {
        last_path = entry.path;
        folder_safe = archive::IsSafeEntryFolder(entry.path);
        folder = archive::JoinedFolder(plan.root + std::string(entry.path)) + "\\";
      }
      // The installation refuses such an entry; nothing of it is there to
      // list, check or remove.
      if (!folder_safe || !archive::IsSafeEntryName(entry.name)) continue;
      plan.files.push_back({module, folder + std::string(entry.name), entry.file_size,
                            entry.file_crc});
    }
  }
  const Integration integration = ReadIntegration(script);
  plan.licence_caption = integration.license_caption;
  const std::string help_folder = AddBackslash(macros.ExpandMacros(integration.help_folder));
  for (uint8_t index = 0; index < 3; ++index) {
    const HelpFiles help = HelpFilesFor(integration, help_folder, index);
    if (help.help_file.empty()) continue;  // no name for this version
    plan.help_values.push_back(
        {platform::ExtractFileName(help.help_file), platform::ExtractFilePath(help.help_file)});
    std::unique_ptr<platform::RegistryKey> ide = platform.registry.OpenKey(
        platform::RootKey::kLocalMachine, IdeKeyPath(index), platform::RegAccess::kRead);
    if (!ide) continue;
    for (IdeLineEdit& edit : IdeLineEdits(AddBackslash(ReadIdeRootDir(*ide)), index,
                                          integration.help_title, help.help_file,
                                          help.contents_file)) {
      plan.ide_edits.push_back(std::move(edit));
    }
  }

  std::vector<std::string> system;
  for (const char* token : {FolderMacros::kWindows, FolderMacros::kSystem, FolderMacros::kAppData,
                            FolderMacros::kDesktop, FolderMacros::kPersonal,
                            FolderMacros::kPrograms, FolderMacros::kStartMenu,
                            FolderMacros::kStartup, FolderMacros::kProgramFiles}) {
    if (!macros.Value(token).empty()) system.push_back(FolderName(macros.Value(token)));
  }
  std::unordered_set<std::string> known;
  std::string last_folder;
  for (const InstallationPlan::File& file : plan.files) {
    std::string folder = platform::ExtractFilePath(file.path);
    if (folder == last_folder) continue;  // known with its parents since the file before
    AddWithParents(plan.folders, known, system, folder);
    last_folder = std::move(folder);
  }
  for (const std::string& folder : plan.path_folders) {
    AddWithParents(plan.folders, known, system, folder);
  }
  AddWithParents(plan.folders, known, system, plan.root);
  for (const InstallationPlan::Link& link : plan.links) {
    AddWithParents(plan.folders, known, system, platform::ExtractFilePath(link.path));
  }
  std::stable_sort(plan.folders.begin(), plan.folders.end(),
                   [](const std::string& a, const std::string& b) { return Depth(a) > Depth(b); });
  return plan;
}

bool DestinationsAllowed(const InstallationPlan& plan, bool allow_outside, RunReport& report,
                         std::string* refusal) {
  for (const InstallationPlan::Destination& destination : plan.destinations) {
    if (!destination.outside) continue;
    if (!allow_outside) {
      *refusal = "The setup script's " + destination.key + " leads outside the prefix, to " +
                 destination.path +
                 ". Setup writes only into the prefix unless it is started with "
                 "--allow-outside-prefix. Nothing has been changed.";
      return false;
    }
    report.OutsideAllowed(destination.key, destination.path);
  }
  return true;
}

namespace {

// `open` opens the file; the rest is CheckFile's.
template <typename Open>
FileState CheckOpened(platform::FileSystem& files, const InstallationPlan::File& file, Open open) {
  std::unique_ptr<platform::File> in;
  try {
    in = open();
  } catch (const platform::Exception&) {
    // Not a plain file any more (a pipe, a device), or held by another
    // program: not what was installed, so it is neither removed nor read.
    return files.FileExists(file.path) ? FileState::kChanged : FileState::kMissing;
  }
  // Read to the planned size and a byte beyond, which shows where the file
  // ends without a status call for its size: a file shorter or longer than
  // planned has changed. The buffer is left unfilled (a vector's zeroing cost
  // as much as the CRC).
  if (file.size < 0) return FileState::kChanged;  // no file has such a size
  const size_t room = static_cast<size_t>(std::min<int64_t>(file.size, 64 * 1024)) + 1;
  const std::unique_ptr<unsigned char[]> buffer(new unsigned char[room]);
  uint32_t crc = 0;
  int64_t left = file.size;
  for (;;) {
    const size_t ask = static_cast<size_t>(std::min<int64_t>(left + 1, static_cast<int64_t>(room)));
    const size_t n = in->Read(buffer.get(), ask);
    if (static_cast<int64_t>(n) > left) return FileState::kChanged;  // longer than planned
    crc = archive::Crc32(crc, buffer.get(), n);
    left -= static_cast<int64_t>(n);
    if (n < ask) break;  // its end
  }
  return left == 0 && crc == file.crc ? FileState::kSame : FileState::kChanged;
}

}  // namespace

FileState CheckFile(platform::FileSystem& files, const InstallationPlan::File& file) {
  return CheckOpened(files, file,
                     [&] { return files.OpenFile(file.path, platform::ShareMode::kDenyNone); });
}

FileState CheckFile(platform::FileSystem& files, platform::Folder& folder,
                    const InstallationPlan::File& file) {
  return CheckOpened(files, file, [&] {
    return folder.OpenFile(platform::ExtractFileName(file.path), platform::ShareMode::kDenyNone);
  });
}

std::string LinkFreeFolder(const InstallationPlan& plan, const std::string& path) {
  std::string base = platform::ExtractFilePath(path);
  for (const std::string& made : plan.folders) {
    if (IsBelow(path, made) && made.size() < base.size()) {
      base = platform::ExtractFilePath(made);
    }
  }
  return base;
}

std::unique_ptr<platform::Folder> OpenFileFolder(platform::FileSystem& files,
                                                 const InstallationPlan& plan,
                                                 const std::string& path) {
  const std::string parent = platform::ExtractFilePath(path);
  return files.OpenFolder(parent.substr(0, parent.size() - 1), LinkFreeFolder(plan, path));
}

bool LinkInPlace(platform::FileSystem& files, const InstallationPlan::Link& link) {
  if (!files.FileExists(link.path)) return false;
  try {
    const platform::ParsedShellLink parsed =
        platform::ParseShellLink(ReadFileBytes(files, link.path, platform::ShareMode::kDenyNone,
                                               kLinkFileLimit));
    return platform::AnsiEqualNoCase(parsed.data.path, link.target);
  } catch (const platform::Exception&) {
    return false;  // not a link any more
  }
}

bool AnythingInstalled(platform::FileSystem& files, const InstallationPlan& plan) {
  return std::any_of(plan.files.begin(), plan.files.end(),
                     [&](const InstallationPlan::File& file) { return files.FileExists(file.path); }) ||
         std::any_of(plan.links.begin(), plan.links.end(),
                     [&](const InstallationPlan::Link& link) { return files.FileExists(link.path); });
}

std::vector<std::string> DescribePlan(const InstallationPlan& plan,
                                      const std::string& root_host_folder) {
  // A destination outside the system says so on its line.
  size_t next = 0;
  auto mark = [&]() -> std::string {
    const bool outside = next < plan.destinations.size() && plan.destinations[next].outside;
    ++next;
    return outside ? " (outside the prefix)" : "";
  };
  std::vector<std::string> lines;
  lines.push_back("Product: " + plan.title);
  lines.push_back("Install root: " + plan.root + mark());
  if (!root_host_folder.empty()) lines.push_back("Install root on the host: " + root_host_folder);
  for (const std::string& folder : plan.path_folders) lines.push_back("Folder: " + folder + mark());
  for (const std::string& module : plan.modules) {
    lines.push_back("Module: " + module);
    for (const InstallationPlan::File& file : plan.files) {
      if (file.module != module) continue;
      char crc[16];
      std::snprintf(crc, sizeof crc, "%08X", static_cast<unsigned>(file.crc));
      lines.push_back("  File: " + file.path + ", " + std::to_string(file.size) + " bytes, CRC " +
                      crc);
    }
  }
  for (const InstallationPlan::Link& link : plan.links) {
    lines.push_back("Link: " + link.path + " -> " + link.target + mark());
  }
  for (const InstallationPlan::HelpValue& value : plan.help_values) {
    lines.push_back(std::string("Help value: HKEY_LOCAL_MACHINE\\") + kWindowsHelpKey + " \"" +
                    value.name + "\" = \"" + value.data + "\"");
  }
  if (plan.help_values.empty()) {
    lines.push_back("Help files: none");
  } else if (plan.ide_edits.empty()) {
    lines.push_back("IDE files: none (no IDE version 3, 4 or 5 found)");
  }
  for (const IdeLineEdit& edit : plan.ide_edits) {
    lines.push_back("IDE file: " + edit.file + ", line \"" + edit.line + "\"" +
                    (edit.before_top_entry ? " in front of the first top-level entry" : ""));
  }
  lines.push_back("Licence caption: " + plan.licence_caption);
  lines.push_back("Licence:");
  for (const std::string& line : plan.licence) lines.push_back("  " + line);
  return lines;
}

}  // namespace setup
