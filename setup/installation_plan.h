#ifndef SETUP_INSTALLATION_PLAN_H_
#define SETUP_INSTALLATION_PLAN_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "setup/help_integration.h"
#include "setup/run_report.h"

namespace setup {

// What an installation of this setup file makes on this machine, computed
// from its own payload and the machine as it is now, without writing
// anything: the ground of --list, --verify and --uninstall.
struct InstallationPlan {
  struct File {
    std::string module;  // the module's display name
    std::string path;    // where the file lands
    int64_t size = 0;
    uint32_t crc = 0;
  };
  struct Link {
    std::string path, target;
  };
  // A place the script names for the installation to write to.
  struct Destination {
    std::string key;   // the script key that names it ("[Paths] Data")
    std::string path;  // expanded
    bool outside = false;  // lands outside the system (FileSystem::LeavesSystem)
  };
  struct HelpValue {
    std::string name, data;  // under kWindowsHelpKey
  };

  std::string title;
  std::string root;                      // the install root, expanded, with its drive
  std::string licence_caption;
  std::vector<std::string> licence;      // the licence text's lines
  std::vector<std::string> path_folders; // the folders of [Paths], expanded
  std::vector<std::string> modules;      // display names, in order
  std::vector<File> files;
  std::vector<Link> links;
  std::vector<HelpValue> help_values;
  std::vector<IdeLineEdit> ide_edits;    // for the IDE versions installed now
  // The root, each folder of [Paths] and each link, in that order.
  std::vector<Destination> destinations;
  // Folders the installation makes, deepest first: entry folders, [Paths],
  // the root and the link folder, with the parents they need up to a folder
  // of the system (one of the folder macros' values) or a drive's root.
  std::vector<std::string> folders;
};

// Reads the payload: the setup script, the licence and every module's
// archive directory, without a work folder. Raises platform::Exception when
// a resource is missing or an archive is damaged.
InstallationPlan PlanInstallation(platform::Platform& platform);

// Whether an installation or removal may write to the plan's destinations:
// one outside the system only when the administrator allows it
// (`allow_outside`, --allow-outside-prefix), and each allowed is logged.
// Otherwise false, with the reason naming the first one's path and script key
// in `*refusal`.
bool DestinationsAllowed(const InstallationPlan& plan, bool allow_outside, RunReport& report,
                         std::string* refusal);

// Only the plan's title, root, [Paths] folders, links and destinations,
// from the setup script alone (no archive is read).
InstallationPlan PlanDestinations(platform::Platform& platform);

// How a planned file is found on the machine.
enum class FileState { kMissing, kSame, kChanged };
FileState CheckFile(platform::FileSystem& files, const InstallationPlan::File& file);
// The same of a file of `folder`, opened there by its name (see
// platform::Folder::OpenFile); `files` tells a missing file from another
// that cannot be opened.
FileState CheckFile(platform::FileSystem& files, platform::Folder& folder,
                    const InstallationPlan::File& file);

// The folder below which no link may lie on the way to `path`, a file the
// installation writes: the parent of the outermost folder of `plan.folders`
// that holds it (links above that, the drive letters and the profile
// folders, are the system's), or the file's own folder for a file in a
// folder of the system. With a trailing backslash.
std::string LinkFreeFolder(const InstallationPlan& plan, const std::string& path);

// The folder of the file `path`, opened to act on that file by its name,
// where it exists and no link leads it out of LinkFreeFolder; null otherwise.
std::unique_ptr<platform::Folder> OpenFileFolder(platform::FileSystem& files,
                                                 const InstallationPlan& plan,
                                                 const std::string& path);

// Whether the link file is there and points at the planned target (letter
// case aside, as Windows paths compare).
bool LinkInPlace(platform::FileSystem& files, const InstallationPlan::Link& link);

// Whether any planned file or link is there: something of the product is
// installed.
bool AnythingInstalled(platform::FileSystem& files, const InstallationPlan& plan);

// The plan as --list prints it, one line each; `root_host_folder`, when not
// empty, is where the install root is on the host.
std::vector<std::string> DescribePlan(const InstallationPlan& plan,
                                      const std::string& root_host_folder);

}  // namespace setup

#endif  // SETUP_INSTALLATION_PLAN_H_
