#ifndef ARCHIVE_ZLB_NAMES_H_
#define ARCHIVE_ZLB_NAMES_H_

// The one rule for which entries may be written: extraction refuses what it
// refuses, and checking an archive reports the same, so an archive that
// passes the check extracts.

#include <string>
#include <string_view>
#include <unordered_set>

namespace archive {

// Whether Windows holds `name` as one file or folder name exactly as given,
// so the entry lands under the name it shows: not empty, no control
// character, none of < > : " | ? * / \, and no period or space at its end,
// which Windows drops ("." and ".." and "..." and " " are such names), and
// no device name (CON, NUL, COM1, "lpt1.txt"...), which Windows would open as
// the device instead of a file or folder.
bool IsSafeEntryName(std::string_view name);

// Whether an entry's folder keeps it inside the destination: empty, or
// starting with a separator (without one it would be glued to the
// destination's last name, a sibling folder), with every name between its
// separators safe. Runs of separators count as one.
bool IsSafeEntryFolder(std::string_view path);

// The folder a destination and an entry's folder name together: every run
// of backslashes shrunk to one and one trailing backslash dropped. An entry
// extracted with its path lands in JoinedFolder(destination + path), plus
// "\" and its name.
std::string JoinedFolder(const std::string& folder);

// Applies the rule entry by entry, in directory order: besides the name and
// the folder (the folder only when paths are used), an entry may not use as
// a folder a name that an earlier entry used as a file, or the reverse
// (letter case does not tell names apart, as on Windows). Keeps the names
// seen, which the directory already holds once.
class EntryNameRule {
 public:
  explicit EntryNameRule(bool with_paths) : with_paths_(with_paths) {}
  bool Accept(std::string_view name, std::string_view path);

 private:
  bool with_paths_;
  std::string last_path_;                  // the folder of the entry before, as given
  std::unordered_set<std::string> folders_;  // "\D5\SUB", folded
  std::unordered_set<std::string> files_;    // "\D5\SUB\NAME.TXT", folded
};

}  // namespace archive

#endif  // ARCHIVE_ZLB_NAMES_H_
