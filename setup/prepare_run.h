#ifndef SETUP_PREPARE_RUN_H_
#define SETUP_PREPARE_RUN_H_

#include <string>

#include "platform/platform.h"

namespace setup {

// Readies the machine before the run writes anything: the platform's own
// checks and preparation (platform::Startup), then the Windows folder as the
// current folder, so that a relative or root-relative path (an empty folder
// macro, say) lands on the system drive and never where the process happened
// to be started. False when the run must not start, with the reason for the
// user in `*refusal`; nothing has been changed then.
bool PrepareRun(platform::Platform& platform, std::string* refusal);

// The platform's checks alone (platform::Startup::Check), for a run that
// asks before it changes anything, and the Windows folder as the current
// folder where it is there already: false, with the reason in `*refusal`,
// when the run must not start. With `must_be_made` (a run that only takes
// away) the machine must be there already (Startup::CheckMade). Writes
// nothing.
bool CheckRun(platform::Platform& platform, std::string* refusal, bool must_be_made = false);

}  // namespace setup

#endif  // SETUP_PREPARE_RUN_H_
