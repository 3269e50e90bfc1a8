#ifndef PLATFORM_TESTING_REFUSING_STARTUP_H_
#define PLATFORM_TESTING_REFUSING_STARTUP_H_

#include <string>

#include "platform/exception.h"
#include "platform/startup.h"

namespace platform {
namespace testing {

// A start-up that counts its calls and, once given a reason, refuses with it.
class RefusingStartup : public Startup {
 public:
  void Prepare() override {
    ++prepared;
    if (!refusal.empty()) throw Exception(refusal);
  }

  std::string refusal;  // empty: the run may start
  int prepared = 0;
};

}  // namespace testing
}  // namespace platform

#endif  // PLATFORM_TESTING_REFUSING_STARTUP_H_
