#ifndef PLATFORM_POSIX_POSIX_PLATFORM_H_
#define PLATFORM_POSIX_POSIX_PLATFORM_H_

#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/posix/resource_block.h"

namespace platform {
namespace posix {

// Every Windows service of the program over the prefix named by WINEPREFIX
// (default ~/.wine), with the payload resources appended to the running
// executable, whose block is checked as `resource_check` says. The prefix is
// checked, and made where it is missing, by platform().startup.Prepare() (see
// posix_startup.h), which must come first.
class PosixPlatform {
 public:
  explicit PosixPlatform(BlockCheck resource_check = BlockCheck::kWhole);
  ~PosixPlatform();
  PosixPlatform(const PosixPlatform&) = delete;
  PosixPlatform& operator=(const PosixPlatform&) = delete;

  Platform& platform();
  // The host path that the Windows path `path` lands on in the prefix (see
  // PosixFileSystem::ToHostPath); empty when it names no place there.
  std::string HostPath(const std::string& path);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace posix
}  // namespace platform

#endif  // PLATFORM_POSIX_POSIX_PLATFORM_H_
