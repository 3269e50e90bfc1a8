/*
 * Checks DeferredSink with a sink that records into a vector: lines written early must arrive in
 * order at Attach, later ones directly.
 */
#include "platform/deferred_sink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace platform {
namespace {

class Lines : public LineSink {
 public:
  explicit Lines(std::vector<std::string>* lines) : lines_(lines) {}
  void WriteLine(const std::string& line) override { lines_->push_back(line); }
  // Fixed text, so the test can tell the target's answer from the empty one given before Attach.
  std::string Failure() const override { return "No space left on device"; }

 private:
  // Not owned; the test's vector outlives the sink that writes to it.
  std::vector<std::string>* lines_;
};

TEST(DeferredSink, HandsOnWhatItHeldInOrderThenWritesThrough) {
  std::vector<std::string> lines;
  DeferredSink sink;
  sink.WriteLine("start");
  sink.WriteLine("phase");
  EXPECT_EQ(sink.Failure(), "") << "nothing has failed before there is a file";
  sink.Attach(std::make_unique<Lines>(&lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"start", "phase"}));
  sink.WriteLine("end");
  EXPECT_EQ(lines, (std::vector<std::string>{"start", "phase", "end"}));
  EXPECT_EQ(sink.Failure(), "No space left on device") << "the destination's own word";
}

}  // namespace
}  // namespace platform
