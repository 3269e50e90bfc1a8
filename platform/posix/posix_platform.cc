#include "platform/posix/posix_platform.h"

#include <sys/stat.h>

#include "platform/codepage.h"
#include "platform/file_profiles.h"
#include "platform/posix/appended_resources.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_process.h"
#include "platform/posix/posix_registry.h"
#include "platform/posix/posix_shell.h"
#include "platform/posix/posix_startup.h"
#include "platform/posix/prefix.h"
#include "platform/posix/staged_file_system.h"
#include "platform/posix/wine_menu_builder.h"
#include "platform/posix/windows_path.h"

namespace platform {
namespace posix {

// Nothing is written until the program asks the start-up to prepare the
// prefix: until then the files the program writes are held in memory, and a
// prefix that is not there reads as it will be made.
struct PosixPlatform::Impl {
  explicit Impl(BlockCheck resource_check)
      : prefix(Prefix::FromEnvironment()),
        disk(prefix),
        files(disk),
        registry(prefix.folder(), prefix.user()),
        resources("/proc/self/exe", resource_check),
        profiles(files),
        shell(files),
        process(prefix.folder(), disk),
        startup(prefix, registry, &files),
        menu(prefix.folder()),
        platform{files, registry, resources, profiles, shell, process, startup, &menu} {}

  Prefix prefix;
  PosixFileSystem disk;
  StagedFileSystem files;  // nothing reaches the disk before the start-up prepares it
  PosixRegistry registry;
  AppendedResources resources;
  FileProfiles profiles;
  PosixShell shell;
  PosixProcess process;
  PosixStartup startup;
  WineMenuBuilder menu;
  Platform platform;
};

PosixPlatform::PosixPlatform(BlockCheck resource_check)
    : impl_(std::make_unique<Impl>(resource_check)) {}
PosixPlatform::~PosixPlatform() = default;

Platform& PosixPlatform::platform() { return impl_->platform; }

std::string PosixPlatform::HostPath(const std::string& path) {
  std::string host;
  if (impl_->disk.ToHostPath(path, &host)) return host;
  // Drive C: of a prefix still to be made is where it will be.
  WindowsPath current, absolute;
  current.names = {"windows"};
  struct stat st;
  if (lstat(impl_->prefix.DriveLink('c').c_str(), &st) == 0 ||
      ParseWindowsPath(path, current, &absolute) != PathError::kNone || absolute.drive != 'C') {
    return std::string();
  }
  host = impl_->prefix.folder() + "/drive_c";
  for (const std::string& name : absolute.names) host += "/" + AnsiToUtf8(name);
  return host;
}

}  // namespace posix
}  // namespace platform
