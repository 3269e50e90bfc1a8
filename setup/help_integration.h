#ifndef SETUP_HELP_INTEGRATION_H_
#define SETUP_HELP_INTEGRATION_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace setup {

// The IDE's key for version index 0 to 2 ("\Software\Borland\Delphi\5.0\").
std::string IdeKeyPath(uint8_t version_index);
// The IDE key's RootDir as stored, up to its first zero; "" when missing; an
// expandable string is taken unexpanded. Raises for a value of another type.
std::string ReadIdeRootDir(platform::RegistryKey& key);
// The Windows Help key that lists help files and their folders (machine-wide).
extern const char kWindowsHelpKey[];

// One line the help integration adds to one of an IDE's help files.
struct IdeLineEdit {
  std::string file;          // the IDE file's full path
  std::string line;          // the line added
  bool before_top_entry;     // the .toc: in front of the first line starting "1"
  std::string presence;      // the others: not added when this occurs in the text
};
// The edits for the IDE whose root (RootDir with a backslash) is `ide_root`,
// in the order they are made; an empty path leaves out the edits needing it.
std::vector<IdeLineEdit> IdeLineEdits(const std::string& ide_root, uint8_t version_index,
                                      const std::string& title, const std::string& help_file,
                                      const std::string& contents_file);

// Registers `help_file` with Windows Help (a value under the machine's Help
// key naming the file's folder) and, when IDE major version
// `version_index` + 3 is installed, adds `help_file` and `contents_file` to
// the five help configuration files in the IDE's Help folder. An empty path
// leaves out the edits that need it. Returns true when the IDE's key was
// found and every step finished. Never raises: a failure ends the work at the
// point where it happened and keeps what was written, and its reason goes to
// `failure` when given (left alone when nothing failed; an IDE that is not
// installed is no failure). Always sleeps 100 ms. `line_added` hears of each
// line once its file has been written.
using LineAdded = std::function<void(const std::string& file, const std::string& line)>;
bool IntegrateHelp(platform::Platform& platform, uint8_t version_index, const std::string& title,
                   const std::string& help_file, const std::string& contents_file,
                   const LineAdded& line_added = nullptr, std::string* failure = nullptr);

}  // namespace setup

#endif  // SETUP_HELP_INTEGRATION_H_
