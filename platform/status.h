#ifndef PLATFORM_STATUS_H_
#define PLATFORM_STATUS_H_

#include <string>
#include <utility>

// How the platform layer's calls answer, one rule for every service:
// - A question answers bool or null, for "is it there": a value that is
//   missing (RegistryKey::QueryValue), a resource there is none of
//   (Resources::Find), a removal that found nothing to remove
//   (RegistryKey::DeleteValue, Registry::DeleteEmptyKey).
// - A change that a caller may go on past returns Status, done or failed
//   with the system's reason; what it makes comes back through an out
//   parameter, null on failure (Registry::CreateKey, ShellLink::Save,
//   FileSystem::DeleteFile).
// - A read or a write that the run cannot go on past raises
//   platform::Exception with the program's message text.
// Each call's comment says which it is; none answers in two ways, and no
// service keeps a failure's reason aside for a later call to fetch.

namespace platform {

// What a change that may fail without raising gives back: done, or the
// system's reason why not, worded as the reasons in the texts raised
// ("Access is denied."); a failure always has one.
class Status {
 public:
  Status() = default;  // done
  static Status Failed(std::string reason) {
    Status status;
    status.done_ = false;
    status.reason_ = std::move(reason);
    return status;
  }
  explicit operator bool() const { return done_; }
  const std::string& reason() const { return reason_; }

 private:
  bool done_ = true;
  std::string reason_;
};

}  // namespace platform

#endif  // PLATFORM_STATUS_H_
