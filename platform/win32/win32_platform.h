#ifndef PLATFORM_WIN32_WIN32_PLATFORM_H_
#define PLATFORM_WIN32_WIN32_PLATFORM_H_

#include <memory>

#include "platform/platform.h"

namespace platform {
namespace win32 {

// Every Windows service of the program over the real system. Made on the UI
// thread at start-up: it initialises OLE and then COM for that thread (the
// shell link object needs the single-threaded apartment) and releases both
// when destroyed.
class Win32Platform {
 public:
  Win32Platform();
  ~Win32Platform();
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

  Platform& platform();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace win32
}  // namespace platform

#endif  // PLATFORM_WIN32_WIN32_PLATFORM_H_
