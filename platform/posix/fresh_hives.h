#ifndef PLATFORM_POSIX_FRESH_HIVES_H_
#define PLATFORM_POSIX_FRESH_HIVES_H_

#include <string>

namespace platform {
namespace posix {

// Writes whichever of system.reg and user.reg is missing from the prefix
// `folder`, as a new 64-bit Wine prefix has them for what our program reads:
// the user's Shell Folders (for `user`, a UTF-8 host name) and the
// program-files folders of both views. Existing hives are left alone.
// Raises platform::Exception when a hive cannot be written.
void EnsureHives(const std::string& folder, const std::string& user);

// The text of each hive as EnsureHives writes it at `path`: what a prefix
// that does not exist yet will hold once it is made.
std::string FreshMachineHive(const std::string& path);
std::string FreshUserHive(const std::string& path, const std::string& user);

}  // namespace posix
}  // namespace platform

#endif  // PLATFORM_POSIX_FRESH_HIVES_H_
