#ifndef PLATFORM_FOLDERS_H_
#define PLATFORM_FOLDERS_H_

#include <string>

#include "platform/file_system.h"

namespace platform {

// Path helpers with the class library's rules, for Windows paths in
// Windows-1252. Only '\' and ':' separate here, as in those routines; a '/'
// is part of a name to them.

// The text up to and including the last '\' or ':' ("" when there is none).
std::string ExtractFilePath(const std::string& path);
// The text after the last '\' or ':'.
std::string ExtractFileName(const std::string& path);

// Creates `dir` and every missing folder above it. One trailing backslash is
// ignored. Returns true when `dir` is shorter than three characters (a drive
// such as "C:" or "C:\", or a short relative name, which is left alone), when
// it exists, or when its parent is itself; otherwise the result of creating
// the parents and then `dir`, stopping at the first failure. Raises
// platform::Exception "Unable to create directory" for an empty `dir`.
bool ForceDirectories(FileSystem& files, const std::string& dir);

}  // namespace platform

#endif  // PLATFORM_FOLDERS_H_
