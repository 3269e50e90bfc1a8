#ifndef PLATFORM_POSIX_WINE_MENU_BUILDER_H_
#define PLATFORM_POSIX_WINE_MENU_BUILDER_H_

#include <string>
#include <vector>

#include "platform/desktop_menu.h"

namespace platform {
namespace posix {

// Menu entries from Wine's own menu builder: for each link,
// `wine winemenubuilder.exe <link>`, as Wine's shell starts it when a
// Windows program saves a link; then `wineserver -w`, so that the server it
// started has saved the registry and ended before anything else of ours
// runs. It writes below the user's XDG folders (.desktop, .menu and
// .directory files, icons) and notes the .desktop and .menu files in the
// registry; what is new there afterwards is what it made. Nothing is run
// where the user's WINEDLLOVERRIDES switches the menu builder off (as Wine
// would not run it) or where no `wine` is on the PATH.
// Nor in a prefix Wine has not made (without its ".update-timestamp"): Wine
// would first set it up, writing all over it.
class WineMenuBuilder : public DesktopMenu {
 public:
  explicit WineMenuBuilder(std::string prefix_folder) : prefix_(std::move(prefix_folder)) {}
  MenuEntries AddEntries(const std::vector<std::string>& links) override;
  // What lies below the folders it writes into (as AddEntries snapshots
  // them) and is a folder, or a file where and as it names its own
  // (applications/wine/.../*.desktop, desktop-directories/wine-*.directory,
  // icons/hicolor/.../*.png, menus/applications-merged/wine-*.menu), or one
  // of the folders above them that it may make; the path given as
  // AddEntries names it. Where those folders are is asked again: entries
  // kept from another environment's folders are none of these.
  bool Removable(const std::string& path, bool folder, std::string* why_not) override;

 private:
  std::string prefix_;
};

// Whether a WINEDLLOVERRIDES value switches the module `name` (lower case,
// ".exe" included) off: "name=d", "name=" or "name=disabled", the name given
// with or without ".exe", in any letter case, in any of the value's
// ';'-separated lists.
bool OverridesDisable(const std::string& overrides, const std::string& name);

// The Windows path of a host path on drive Z: (the host's root), in
// Windows-1252.
std::string HostToDriveZ(const std::string& host);

}  // namespace posix
}  // namespace platform

#endif  // PLATFORM_POSIX_WINE_MENU_BUILDER_H_
