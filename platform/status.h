#ifndef PLATFORM_STATUS_H_
#define PLATFORM_STATUS_H_

#include <string>
#include <utility>

namespace platform {

// What a change that may fail without raising gives back: done, or the
// system's reason why not, worded as the reasons in the texts raised
// ("Access is denied.").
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
