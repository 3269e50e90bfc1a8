#ifndef SETUP_HELP_INTEGRATION_H_
#define SETUP_HELP_INTEGRATION_H_

#include <cstdint>
#include <functional>
#include <string>

#include "platform/platform.h"

namespace setup {

// Registers `help_file` with Windows Help (a value under the machine's Help
// key naming the file's folder) and, when IDE major version
// `version_index` + 3 is installed, adds `help_file` and `contents_file` to
// the five help configuration files in the IDE's Help folder. An empty path
// leaves out the edits that need it. Returns true when the IDE's key was
// found and every step finished. Never raises: a failure ends the work at the
// point where it happened and keeps what was written. Always sleeps 100 ms.
// `line_added` hears of each line once its file has been written.
using LineAdded = std::function<void(const std::string& file, const std::string& line)>;
bool IntegrateHelp(platform::Platform& platform, uint8_t version_index, const std::string& title,
                   const std::string& help_file, const std::string& contents_file,
                   const LineAdded& line_added = nullptr);

}  // namespace setup

#endif  // SETUP_HELP_INTEGRATION_H_
