#include "platform/posix/posix_platform.h"

#include "platform/file_profiles.h"
#include "platform/posix/appended_resources.h"
#include "platform/posix/fresh_hives.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_process.h"
#include "platform/posix/posix_registry.h"
#include "platform/posix/posix_shell.h"
#include "platform/posix/prefix.h"

namespace platform {
namespace posix {

// The prefix is laid out (and its hives written) before any service is made,
// so every service finds what a fresh Windows installation would have.
static Prefix PreparedPrefix() {
  Prefix prefix = Prefix::FromEnvironment();
  prefix.EnsureLayout();
  EnsureHives(prefix.folder(), prefix.user());
  return prefix;
}

struct PosixPlatform::Impl {
  Impl()
      : prefix(PreparedPrefix()),
        files(prefix),
        registry(prefix.folder()),
        resources("/proc/self/exe"),
        profiles(files),
        shell(files),
        platform{files, registry, resources, profiles, shell, process} {}

  Prefix prefix;
  PosixFileSystem files;
  PosixRegistry registry;
  AppendedResources resources;
  FileProfiles profiles;
  PosixShell shell;
  PosixProcess process;
  Platform platform;
};

PosixPlatform::PosixPlatform() : impl_(std::make_unique<Impl>()) {}
PosixPlatform::~PosixPlatform() = default;

Platform& PosixPlatform::platform() { return impl_->platform; }

}  // namespace posix
}  // namespace platform
