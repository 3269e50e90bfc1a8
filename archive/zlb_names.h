#ifndef ARCHIVE_ZLB_NAMES_H_
#define ARCHIVE_ZLB_NAMES_H_

// The one rule for which entry names may be written anywhere: extraction
// refuses what it refuses, and checking an archive reports the same.

#include <string>
#include <string_view>

namespace archive {

// Whether an entry's name keeps it inside the destination folder under the
// name it shows: one component only, and no NUL, which would cut the name
// short further down.
bool IsSafeEntryName(std::string_view name);

// Whether an entry's folder does: empty, or starting with a separator
// (without one it would be glued to the destination's last name, a sibling
// folder), with no ".." component and no NUL.
bool IsSafeEntryFolder(std::string_view path);

// The folder a destination and an entry's folder name together: every run
// of backslashes shrunk to one and one trailing backslash dropped. An entry
// extracted with its path lands in JoinedFolder(destination + path), plus
// "\" and its name.
std::string JoinedFolder(const std::string& folder);

}  // namespace archive

#endif  // ARCHIVE_ZLB_NAMES_H_
