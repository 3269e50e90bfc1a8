#include "platform/win32/win32_platform.h"

#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_process.h"
#include "platform/win32/win32_profiles.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_resources.h"
#include "platform/win32/win32_shell.h"
#include "platform/win32/win32_startup.h"
#include "platform/win32/windows_api.h"

#include <ole2.h>

namespace platform {
namespace win32 {
namespace {

// OLE for the shell support, then COM once more as the application object
// does; each successful call is balanced at the end.
class Apartment {
 public:
  Apartment() : ole_(SUCCEEDED(OleInitialize(nullptr))), com_(SUCCEEDED(CoInitialize(nullptr))) {}
  ~Apartment() {
    if (com_) CoUninitialize();
    if (ole_) OleUninitialize();
  }
  Apartment(const Apartment&) = delete;
  Apartment& operator=(const Apartment&) = delete;

 private:
  bool ole_, com_;
};

}  // namespace

struct Win32Platform::Impl {
  Impl() : platform{files, registry, resources, profiles, shell, process, startup} {}

  Apartment apartment;
  Win32FileSystem files;
  Win32Registry registry;
  Win32Resources resources;
  Win32Profiles profiles;
  Win32Shell shell;
  Win32Process process;
  Win32Startup startup;
  Platform platform;
};

Win32Platform::Win32Platform() : impl_(std::make_unique<Impl>()) {}
Win32Platform::~Win32Platform() = default;

Platform& Win32Platform::platform() { return impl_->platform; }

}  // namespace win32
}  // namespace platform
