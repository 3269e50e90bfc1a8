#ifndef PLATFORM_TESTING_RECORDING_DESKTOP_MENU_H_
#define PLATFORM_TESTING_RECORDING_DESKTOP_MENU_H_

#include <functional>
#include <string>
#include <vector>

#include "platform/desktop_menu.h"

namespace platform {
namespace testing {

// Remembers the links it is given, in order, and answers with `made`.
class RecordingDesktopMenu : public DesktopMenu {
 public:
  MenuEntries AddEntries(const std::vector<std::string>& links) override {
    calls.push_back(links);
    if (on_add) on_add();
    return made;
  }

  std::vector<std::vector<std::string>> calls;
  MenuEntries made;
  std::function<void()> on_add;  // run as entries are asked for
};

}  // namespace testing
}  // namespace platform

#endif  // PLATFORM_TESTING_RECORDING_DESKTOP_MENU_H_
