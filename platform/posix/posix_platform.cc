#include "platform/posix/posix_platform.h"

#include "platform/file_profiles.h"
#include "platform/posix/appended_resources.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_process.h"
#include "platform/posix/posix_registry.h"
#include "platform/posix/posix_shell.h"
#include "platform/posix/posix_startup.h"
#include "platform/posix/prefix.h"
#include "platform/posix/wine_menu_builder.h"

namespace platform {
namespace posix {

// Nothing is written until the program asks the start-up to prepare the
// prefix; until then the services must not be used.
struct PosixPlatform::Impl {
  Impl()
      : prefix(Prefix::FromEnvironment()),
        files(prefix),
        registry(prefix.folder()),
        resources("/proc/self/exe"),
        profiles(files),
        shell(files),
        process(prefix.folder(), files),
        startup(prefix, registry),
        menu(prefix.folder()),
        platform{files, registry, resources, profiles, shell, process, startup, &menu} {}

  Prefix prefix;
  PosixFileSystem files;
  PosixRegistry registry;
  AppendedResources resources;
  FileProfiles profiles;
  PosixShell shell;
  PosixProcess process;
  PosixStartup startup;
  WineMenuBuilder menu;
  Platform platform;
};

PosixPlatform::PosixPlatform() : impl_(std::make_unique<Impl>()) {}
PosixPlatform::~PosixPlatform() = default;

Platform& PosixPlatform::platform() { return impl_->platform; }

std::string PosixPlatform::HostPath(const std::string& path) {
  std::string host;
  return impl_->files.ToHostPath(path, &host) ? host : std::string();
}

}  // namespace posix
}  // namespace platform
