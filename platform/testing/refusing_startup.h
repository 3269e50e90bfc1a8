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
  void Check() override {
    ++checked;
    if (!refusal.empty()) throw Exception(refusal);
  }
  void CheckMade() override {
    Check();
    if (!made) throw Exception(not_made);
  }
  void Prepare() override {
    Check();
    ++prepared;
  }

  std::string refusal;  // empty: the run may start
  bool made = true;     // false: CheckMade raises `not_made`
  std::string not_made = "no machine here";
  int checked = 0;
  int prepared = 0;  // readied, after the check passed
};

}  // namespace testing
}  // namespace platform

#endif  // PLATFORM_TESTING_REFUSING_STARTUP_H_
