#ifndef SETUP_PATH_ROUTINES_H_
#define SETUP_PATH_ROUTINES_H_

#include <string>

#include "platform/file_system.h"

namespace setup {

// The path routines: backslashes, brackets, and the folders a run works in.

// Appends one backslash unless the text already ends with one ("" -> "\").
std::string AddBackslash(const std::string& text);

// Whether `path` lies below `folder`, in any letter case (the folder itself
// does not).
bool IsBelow(const std::string& path, const std::string& folder);

// The text without its first and last character; "" when shorter than two.
std::string StripBrackets(const std::string& text);

// Creates the folder and every missing parent, with the class library's
// rules (platform::ForceDirectories): raises "Unable to create directory" for
// an empty path, otherwise returns whether the folder exists at the end.
bool ForceFolder(platform::FileSystem& files, const std::string& path);

// The system and Windows folders, with a trailing backslash.
std::string GetSystemFolder(platform::FileSystem& files);
std::string GetWindowsFolder(platform::FileSystem& files);

// The run's work folder under the temporary folder, no trailing backslash.
std::string GetWorkFolder(platform::FileSystem& files);

}  // namespace setup

#endif  // SETUP_PATH_ROUTINES_H_
