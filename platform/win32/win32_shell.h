#ifndef PLATFORM_WIN32_WIN32_SHELL_H_
#define PLATFORM_WIN32_WIN32_SHELL_H_

#include <memory>

#include "platform/shell_link.h"

namespace platform {
namespace win32 {

// The shell's own link object (CLSID_ShellLink with IShellLinkA and
// IPersistFile). COM must be initialised on the calling thread (see
// Win32Platform).
class Win32Shell : public Shell {
 public:
  // Raises platform::Exception with the system's text of the failing
  // HRESULT, or "Interface not supported" when an interface is missing.
  std::unique_ptr<ShellLink> CreateShellLink() override;
};

}  // namespace win32
}  // namespace platform

#endif  // PLATFORM_WIN32_WIN32_SHELL_H_
