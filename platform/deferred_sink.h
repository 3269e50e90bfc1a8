#ifndef PLATFORM_DEFERRED_SINK_H_
#define PLATFORM_DEFERRED_SINK_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/line_sink.h"

namespace platform {

// A sink whose destination is made later: the log, once the run's checks
// have passed. Lines written before are held and handed on, in order, when
// the destination is given; a sink never given one drops them, so a run
// refused before that leaves no file behind.
class DeferredSink : public LineSink {
 public:
  void Attach(std::unique_ptr<LineSink> target);
  void WriteLine(const std::string& line) override;
  std::string Failure() const override;

 private:
  std::unique_ptr<LineSink> target_;
  std::vector<std::string> held_;
};

}  // namespace platform

#endif  // PLATFORM_DEFERRED_SINK_H_
