#ifndef PLATFORM_DESKTOP_MENU_H_
#define PLATFORM_DESKTOP_MENU_H_

#include <string>
#include <vector>

namespace platform {

// What DesktopMenu::AddEntries made, each item new (none was there before):
// an uninstall takes exactly these away.
struct MenuEntries {
  std::string note;                  // why none were made; "" when tried
  std::vector<std::string> files;    // Windows paths (on Linux, below drive Z:)
  std::vector<std::string> folders;  // likewise, each before the folders below it
  // Names a value of kMenuFilesKey (HKCU) may have for a file made, as
  // Wine's menu builder notes it; the caller keeps those that exist.
  std::vector<std::string> values;
};

// Where Wine's menu builder notes each file it makes, with the link it is for.
constexpr char kMenuFilesKey[] = "Software\\Wine\\MenuFiles";

// The desktop's menu entries for the program's Start Menu links. On Windows
// (and under Wine) the shell makes them itself when a link is saved; on
// Linux the desktop gets them from Wine's own menu builder, as the Windows
// program gets them from Wine's shell.
class DesktopMenu {
 public:
  virtual ~DesktopMenu() = default;
  // Makes the entries for the link files `links` (Windows paths) and tells
  // what it made. Never raises: a menu entry that cannot be made is no
  // failure of the installation.
  virtual MenuEntries AddEntries(const std::vector<std::string>& links) = 0;
  // Whether the file or folder `path` (as AddEntries names them) may be
  // removed as one of its entries, as it stands now: it lies where and is of
  // a kind the menu builder makes, with no link on the way. Otherwise false
  // with the reason in `why_not`. Something no longer there may be: there is
  // nothing to keep. A question: never raises.
  virtual bool Removable(const std::string& path, bool folder, std::string* why_not) = 0;
};

}  // namespace platform

#endif  // PLATFORM_DESKTOP_MENU_H_
