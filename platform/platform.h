#ifndef PLATFORM_PLATFORM_H_
#define PLATFORM_PLATFORM_H_

#include "platform/desktop_menu.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "platform/shell_link.h"
#include "platform/startup.h"

namespace platform {

// The Windows services the program relies on. main() builds one from the
// posix (or win32) implementations; tests build one from fakes. The logic
// receives it by reference and never reaches the operating system otherwise.
struct Platform {
  FileSystem& files;
  Registry& registry;
  Resources& resources;
  Profiles& profiles;
  Shell& shell;
  Process& process;
  Startup& startup;
  // Null where nothing makes menu entries for links: on Windows, whose shell
  // makes them as it saves a link, and in tests that leave them out.
  DesktopMenu* menu = nullptr;
};

}  // namespace platform

#endif  // PLATFORM_PLATFORM_H_
