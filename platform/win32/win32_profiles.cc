#include "platform/win32/win32_profiles.h"

#include <string.h>

#include <vector>

#include "platform/win32/windows_api.h"

namespace platform {
namespace win32 {
namespace {

class Win32Profile : public Profile {
 public:
  explicit Win32Profile(std::string path) : path_(std::move(path)) {}

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& default_value) override {
    char buffer[Win32Profiles::kValueBuffer];
    const DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), default_value.c_str(),
                                             buffer, sizeof buffer, path_.c_str());
    return std::string(buffer, n);
  }

  // The names stand one after another, each ending in a zero byte, and the
  // list ends with an empty name; a cut list still ends that way.
  std::vector<std::string> ReadSection(const std::string& section) override {
    std::vector<char> buffer(Win32Profiles::kListingBuffer);
    std::vector<std::string> names;
    if (GetPrivateProfileStringA(section.c_str(), nullptr, nullptr, buffer.data(),
                                 static_cast<DWORD>(buffer.size()), path_.c_str()) == 0)
      return names;
    for (size_t at = 0; at < buffer.size() && buffer[at] != '\0';) {
      const char* name = &buffer[at];
      names.emplace_back(name, strnlen(name, buffer.size() - at));
      at += names.back().size() + 1;
    }
    return names;
  }

 private:
  std::string path_;
};

}  // namespace

std::unique_ptr<Profile> Win32Profiles::Open(const std::string& path) {
  return std::make_unique<Win32Profile>(path);
}

}  // namespace win32
}  // namespace platform
