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
// file is kept and listed. An entry that names what the installation could
// not have written is refused (told, and never acted on): a path outside the
// prefix, unless in a destination of `plan` that `allow_outside`
// (--allow-outside-prefix) lets through; a file in the record's own folder
// or a kept copy named otherwise than IsKeptCopyName says; a folder the
// installation does not make; a value or key other than the Help values'
// and the installed-programs entry's. Every step is told to `report`. A step
// that fails raises, the record left in place, so that the uninstall can be
// run again.
UninstallResult UninstallRecorded(platform::Platform& platform, const InstallationPlan& plan,
                                  bool allow_outside, const std::string& folder,
                                  const std::vector<RecordEntry>& entries, RunReport& report);

// Whether `name` is one the record gives the copies it keeps: "<n>.old",
// n a count from 1.
bool IsKeptCopyName(const std::string& name);

}  // namespace setup

#endif  // SETUP_RECORD_UNINSTALL_H_
