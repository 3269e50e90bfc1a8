#ifndef PLATFORM_POSIX_POSIX_STARTUP_H_
#define PLATFORM_POSIX_POSIX_STARTUP_H_

#include "platform/posix/posix_registry.h"
#include "platform/posix/prefix.h"
#include "platform/startup.h"

namespace platform {
namespace posix {

// The start of a run over a prefix. It is refused, before anything is
// written, while a Wine server runs for the prefix (the server would save its
// own copy of the registry over ours, and the values the run wrote would be
// lost without a word) and while a hive file cannot be read or parsed (every
// value the run reads from it would be missing). Otherwise whatever is
// missing of the prefix's layout and hives is made.
class PosixStartup : public Startup {
 public:
  PosixStartup(const Prefix& prefix, PosixRegistry& registry);
  void Prepare() override;

 private:
  const Prefix& prefix_;
  PosixRegistry& registry_;
};

}  // namespace posix
}  // namespace platform

#endif  // PLATFORM_POSIX_POSIX_STARTUP_H_
