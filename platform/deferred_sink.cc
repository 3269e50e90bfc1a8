/*
 * Lines collect in held_ until Attach sets target_ and replays them in order; after that WriteLine
 * passes each line straight through.
 */
#include "platform/deferred_sink.h"

#include <utility>

namespace platform {

void DeferredSink::Attach(std::unique_ptr<LineSink> target) {
  target_ = std::move(target);
  for (const std::string& line : held_) target_->WriteLine(line);
  held_.clear();
}

void DeferredSink::WriteLine(const std::string& line) {
  if (target_) {
    target_->WriteLine(line);
  } else {
    held_.push_back(line);
  }
}

// Empty while no target is attached.
std::string DeferredSink::Failure() const { return target_ ? target_->Failure() : ""; }

}  // namespace platform
