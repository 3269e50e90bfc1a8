/*
 * Lays out a prefix in a temporary folder and translates its paths to host paths.
 */
#include "platform/testing/temp_prefix.h"

namespace platform {
namespace testing {
namespace {

posix::Prefix MadePrefix(const std::string& host, const std::string& user) {
  posix::Prefix prefix(host, user.empty() ? posix::Prefix::CurrentUser() : user);
  prefix.EnsureLayout();
  return prefix;
}

}  // namespace

// temp_ is declared first: its folder exists before prefix_ is built and goes last.
TempPrefix::TempPrefix(const std::string& user)
    : prefix_(MadePrefix(temp_.path() + "/prefix", user)), files_(prefix_) {}

std::string TempPrefix::HostPath(const std::string& path) {
  std::string host;
  return files_.ToHostPath(path, &host) ? host : "";
}

}  // namespace testing
}  // namespace platform
