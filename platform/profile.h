#ifndef PLATFORM_PROFILE_H_
#define PLATFORM_PROFILE_H_

#include <memory>
#include <string>
#include <vector>

namespace platform {

// Reads a profile (INI) file with the Windows profile rules: sections and
// keys match regardless of case, values are cut at 2047 characters, a key
// listing holds at most 16384 bytes of names. A missing file reads as empty.
class Profile {
 public:
  virtual ~Profile() = default;
  // The value of `key` in `section`, or `default_value` when either is absent.
  virtual std::string ReadString(const std::string& section, const std::string& key,
                                 const std::string& default_value) = 0;
  // The names of the keys of `section` in file order; empty when absent.
  virtual std::vector<std::string> ReadSection(const std::string& section) = 0;
};

class Profiles {
 public:
  virtual ~Profiles() = default;
  // A reader over the profile file at the Windows path `path`. Never fails:
  // an unreadable file reads as empty, as with the Windows profile API.
  virtual std::unique_ptr<Profile> Open(const std::string& path) = 0;
};

}  // namespace platform

#endif  // PLATFORM_PROFILE_H_
