#ifndef PLATFORM_POSIX_LISTED_ENTRIES_H_
#define PLATFORM_POSIX_LISTED_ENTRIES_H_

#include <memory>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace platform {
namespace posix {

// A FindHandle over entries listed in full beforehand, handed out in their
// order.
class ListedEntries : public FindHandle {
 public:
  explicit ListedEntries(std::vector<FindData> entries) : entries_(std::move(entries)) {}
  bool Next(FindData* out) override {
    if (next_ >= entries_.size()) return false;
    *out = entries_[next_++];
    return true;
  }

  // The handle FindFirst returns for `entries` with the first one in
  // `first`, or null when there are none.
  static std::unique_ptr<FindHandle> Start(std::vector<FindData> entries, FindData* first) {
    if (entries.empty()) return nullptr;
    auto handle = std::make_unique<ListedEntries>(std::move(entries));
    handle->Next(first);
    return handle;
  }

 private:
  std::vector<FindData> entries_;
  size_t next_ = 0;
};

}  // namespace posix
}  // namespace platform

#endif  // PLATFORM_POSIX_LISTED_ENTRIES_H_
