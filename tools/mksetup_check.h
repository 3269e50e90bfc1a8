#ifndef TOOLS_MKSETUP_CHECK_H_
#define TOOLS_MKSETUP_CHECK_H_

// Checks a payload's setup script against its modules before a setup is
// made, as far as that can be known without a machine: what would fail is
// refused, what would surprise the publisher is warned of, and the rest is
// summed up.

#include <string>
#include <vector>

#include "tools/mksetup_payload.h"

namespace tools {

struct ScriptCheck {
  std::vector<std::string> summary;   // UTF-8 lines: what the setup will do
  std::vector<std::string> warnings;  // UTF-8, each naming the line or key at fault
};

// Raises platform::Exception naming setup.inf, the line and the key for a
// bracketed word in a path value that is none of the ten folder macros (the
// setup would keep it as a folder name), and for a key of [Integration]
// that the setup does not know or a HelpFiles value it cannot use.
ScriptCheck CheckScript(const Payload& payload);

}  // namespace tools

#endif  // TOOLS_MKSETUP_CHECK_H_
