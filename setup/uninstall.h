#ifndef SETUP_UNINSTALL_H_
#define SETUP_UNINSTALL_H_

#include <string>
#include <vector>

#include "platform/platform.h"
#include "setup/installation_plan.h"
#include "setup/run_report.h"

namespace setup {

struct UninstallResult {
  bool anything_removed = false;
  std::vector<std::string> kept;  // installed files changed since, left in place
};

// Undoes what the installation makes, as `plan` says, and nothing else:
// links still pointing where the installation made them point; installed
// files whose content still matches the payload (a changed file is kept and
// listed); each Help value whose data is still what the installation wrote;
// the lines the installation adds to the IDE's help files (every copy of the
// .toc's line), each file replaced whole; then the folders the installation
// makes, where empty. A link on the way to a file is never followed: a file
// behind one is kept and listed. Every step is told to `report`. A step that fails
// raises, with what was done before it done.
UninstallResult Uninstall(platform::Platform& platform, const InstallationPlan& plan,
                          RunReport& report);

}  // namespace setup

#endif  // SETUP_UNINSTALL_H_
