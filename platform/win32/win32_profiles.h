#ifndef PLATFORM_WIN32_WIN32_PROFILES_H_
#define PLATFORM_WIN32_WIN32_PROFILES_H_

#include <memory>
#include <string>

#include "platform/profile.h"

namespace platform {
namespace win32 {

// Profiles read by the system (GetPrivateProfileStringA) with the buffers the
// class library's reader uses: 2048 bytes for a value, 16384 for a key list.
// Every call goes to the file again, so later changes to it are seen.
class Win32Profiles : public Profiles {
 public:
  std::unique_ptr<Profile> Open(const std::string& path) override;

  static constexpr unsigned kValueBuffer = 2048;
  static constexpr unsigned kListingBuffer = 16384;
};

}  // namespace win32
}  // namespace platform

#endif  // PLATFORM_WIN32_WIN32_PROFILES_H_
