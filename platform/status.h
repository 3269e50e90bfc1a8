#ifndef PLATFORM_STATUS_H_
#define PLATFORM_STATUS_H_

#include <string>
#include <utility>

// How the platform layer's calls answer, one rule for every service:
// - A question answers bool or null, for "is it there": a missing value
//   (RegistryKey::QueryValue), no such resource (Resources::Find), nothing
//   there to remove (RegistryKey::DeleteValue, Registry::DeleteEmptyKey), a
//   claim another process holds (Process::ClaimSetupRun).
// - A change that a caller may go on past returns Status: done, or failed
//   with the system's reason (FileSystem::DeleteFile, Registry::CreateKey,
//   ShellLink::Save). What it makes comes back through an out parameter,
//   null on failure.
// - A read or a write that the run cannot go on past raises
//   platform::Exception with the program's message text.
// Each call's comment says which of these it is.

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
