#ifndef PLATFORM_TESTING_RECORDING_DESKTOP_MENU_H_
#define PLATFORM_TESTING_RECORDING_DESKTOP_MENU_H_

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/desktop_menu.h"

namespace platform {
namespace testing {

// Remembers the links it is given, in order, and answers with `made`; lets
// every entry be removed but those of `refused` (path, reason).
class RecordingDesktopMenu : public DesktopMenu {
 public:
  MenuEntries AddEntries(const std::vector<std::string>& links) override {
    calls.push_back(links);
    if (on_add) on_add();
    return made;
  }
  bool Removable(const std::string& path, bool folder, std::string* why_not) override {
    (void)folder;
    const auto found = refused.find(path);
    if (found == refused.end()) return true;
    *why_not = found->second;
    return false;
  }

  std::vector<std::vector<std::string>> calls;
  MenuEntries made;
  std::function<void()> on_add;  // run as entries are asked for
  std::map<std::string, std::string> refused;
};

}  // namespace testing
}  // namespace platform

#endif  // PLATFORM_TESTING_RECORDING_DESKTOP_MENU_H_
