#include "platform/testing/recording_process.h"

namespace platform {
namespace testing {

void RecordingProcess::Sleep(unsigned milliseconds) {
  sleeps_.push_back(milliseconds);
  slept_ += milliseconds;
}

void RecordingProcess::Exit(int code) {
  exits_.push_back(code);
  throw ProcessExit{code};
}

}  // namespace testing
}  // namespace platform
