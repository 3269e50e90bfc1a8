#ifndef SETUP_RECORD_UNINSTALL_H_
#define SETUP_RECORD_UNINSTALL_H_

#include <string>
#include <vector>

#include "platform/platform.h"
#include "setup/install_record.h"
#include "setup/installation_plan.h"
#include "setup/run_report.h"
#include "setup/uninstall.h"

namespace setup {

// Undoes what the installation's record in `folder` says the installation
// did, and nothing else: each file it wrote is removed, or given back the
// content it had before, unless the user changed it since (kept and listed;
// an IDE help file so changed loses only the lines the installation added);
// a file whose writing never finished is the installation's; each value it
// set gets its old data back (or goes) unless the user changed it since; the
// keys and folders it made go where empty. Then the record goes, with the
// copies it kept and the folders made for it. A link on the way to a file
// below the folders the installation makes (`plan`) is never followed: the
// file is kept and listed. Every step is told to
// `report`. A step that fails raises, the record left in place, so that the
// uninstall can be run again.
UninstallResult UninstallRecorded(platform::Platform& platform, const InstallationPlan& plan,
                                  const std::string& folder,
                                  const std::vector<RecordEntry>& entries, RunReport& report);

}  // namespace setup

#endif  // SETUP_RECORD_UNINSTALL_H_
