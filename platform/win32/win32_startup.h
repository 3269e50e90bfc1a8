#ifndef PLATFORM_WIN32_WIN32_STARTUP_H_
#define PLATFORM_WIN32_WIN32_STARTUP_H_

#include "platform/startup.h"

namespace platform {
namespace win32 {

// Nothing to check or make on Windows: the registry and the folders are the
// system's own (under Wine, its server's), always there and always current.
class Win32Startup : public Startup {
 public:
  void Check() override {}
  void CheckMade() override {}
  void Prepare() override {}
};

}  // namespace win32
}  // namespace platform

#endif  // PLATFORM_WIN32_WIN32_STARTUP_H_
