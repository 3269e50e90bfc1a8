#ifndef SETUP_INSTALLED_PROGRAM_H_
#define SETUP_INSTALLED_PROGRAM_H_

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace setup {

// The product's entry in the system's list of installed programs: the key
// Software\Microsoft\Windows\CurrentVersion\Uninstall\<title> of the machine
// (in the 32-bit view), and the copy of the setup file its commands start,
// which carries the payload the uninstall works from.
struct InstalledProgram {
  std::string title;  // the script's Title
  std::string root;   // the install root, expanded
  int64_t bytes = 0;  // the payload's files, unpacked
};

// The key's path below HKLM; a backslash of the title, which would make a
// key below it, becomes a '-'.
std::string UninstallKeyPath(const std::string& title);

// Copies the setup file into `data_folder` (made when missing) and writes the
// entry naming the copy. Raises platform::Exception when either fails.
void RegisterInstalledProgram(platform::Platform& platform, const InstalledProgram& program,
                              const std::string& data_folder);

// The copy of the setup file that the entry's command starts, where the
// installation puts it; "" when there is no entry or it names another file.
// Asked before the record's removal, which takes the entry's values away.
std::string InstalledProgramCopy(platform::Platform& platform, const std::string& title);

// Removes the entry's values and `copy` (as InstalledProgramCopy found it;
// "" for none), with its folder and the Installer folder where empty; true
// when there were values. The copy may be the running program: where the
// system refuses to delete a running program's file, the copy and its
// folders go once this process has ended.
bool RemoveInstalledProgram(platform::Platform& platform, const std::string& title,
                            const std::string& copy);

}  // namespace setup

#endif  // SETUP_INSTALLED_PROGRAM_H_
