#ifndef PLATFORM_POSIX_POSIX_STARTUP_H_
#define PLATFORM_POSIX_POSIX_STARTUP_H_

#include "platform/posix/posix_registry.h"
#include "platform/posix/prefix.h"
#include "platform/posix/staged_file_system.h"
#include "platform/startup.h"

namespace platform {
namespace posix {

// The start of a run over a prefix. It is refused, before anything is
// written, while a Wine server runs for the prefix (the server would save its
// own copy of the registry over ours, and the values the run wrote would be
// lost without a word) and while a hive file cannot be read or parsed (every
// value the run reads from it would be missing). Otherwise whatever is
// missing of the prefix's layout and hives is made.
//
// The prefix folder itself must be one: a folder that holds entries but
// none of a prefix (system.reg, user.reg, drive_c, dosdevices) is the user's
// own and is refused, as is a file in its place or a folder of another user.
// What the file system held before Prepare (see StagedFileSystem) is written
// once the prefix is made.
class PosixStartup : public Startup {
 public:
  PosixStartup(const Prefix& prefix, PosixRegistry& registry, StagedFileSystem* staged = nullptr);
  void Check() override;
  void CheckMade() override;
  void Prepare() override;

 private:
  const Prefix& prefix_;
  PosixRegistry& registry_;
  StagedFileSystem* staged_;
};

}  // namespace posix
}  // namespace platform

#endif  // PLATFORM_POSIX_POSIX_STARTUP_H_
