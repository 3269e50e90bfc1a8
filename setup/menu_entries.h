#ifndef SETUP_MENU_ENTRIES_H_
#define SETUP_MENU_ENTRIES_H_

#include <string>
#include <vector>

#include "platform/platform.h"
#include "setup/run_report.h"

namespace setup {

// Has the platform's desktop menu make the entries of `links` (the links the
// installation saved in the Start Menu's folders) and tells `report` what
// was made, or why nothing was. Returns what was made, with only those of
// the menu builder's registry values that are there. A menu entry is a
// convenience: nothing here fails the installation.
platform::MenuEntries MakeMenuEntries(platform::Platform& platform,
                                      const std::vector<std::string>& links, RunReport& report);

// The list's file in the installation's data folder `folder`.
std::string MenuEntriesList(const std::string& folder);

// Keeps the list of `made` in the installation's data folder `folder`, for
// the uninstall: one line each, "F " a file, "D " a folder, "V " a value.
// Nothing is kept when nothing was made. Raises platform::Exception when the
// list cannot be written.
void SaveMenuEntries(platform::FileSystem& files, const std::string& folder,
                     const platform::MenuEntries& made);

// Removes what the list in `folder` names, and the list: the files, the
// values, then the folders that are empty, deepest first, each file and
// folder told to `report`. A file or value already gone is passed over; so
// is, and told, a file or folder that the platform's desktop menu does not
// take for one of its entries (DesktopMenu::Removable: the list is a file
// anyone could have edited). Without a desktop menu nothing on the list is
// removed but the list: RemoveShellMenuEntries finds the files by their
// values. True when there was a list.
bool RemoveMenuEntries(platform::Platform& platform, const std::string& folder,
                       RunReport& report);

// Removes the menu entries that Wine's shell made for `links` (the
// installation's links) as they were saved, which no list names: the files
// that a value of kMenuFilesKey (HKCU) names, the value's data being one of
// the links (the .desktop and .menu files), and those values; the
// .directory files those menu files name and the icons those .desktop files
// name, where no other menu file or .desktop file names them; then the
// folders they leave empty, below the folders Wine's own start makes
// (applications, desktop-directories, menus\applications-merged) and the
// user's data folder for the icons; each told to `report`, and judged as
// RemoveMenuEntries judges them where the platform has a desktop menu. A
// file that cannot be read or removed is passed over. Without that key
// (outside Wine) nothing is done. True when something was removed.
bool RemoveShellMenuEntries(platform::Platform& platform, const std::vector<std::string>& links,
                            RunReport& report);

}  // namespace setup

#endif  // SETUP_MENU_ENTRIES_H_
