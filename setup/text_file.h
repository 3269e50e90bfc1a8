#ifndef SETUP_TEXT_FILE_H_
#define SETUP_TEXT_FILE_H_

#include <string>
#include <vector>

#include "platform/exception.h"
#include "platform/file_system.h"

namespace setup {

// Text files as lists of lines, 8-bit text taken byte for byte (no code-page
// conversion).

// Splits `text` into lines at CR LF, a lone CR and a lone LF. A NUL byte ends
// the text; a last line without a line end is still a line; an empty text
// gives no lines.
std::vector<std::string> SplitLines(const std::string& text);

// The lines as one text, each followed by CR LF.
std::string JoinLines(const std::vector<std::string>& lines);

// The largest text file read: the IDE's help configuration files hold a
// line per help file, kilobytes; one of this size is not such a file.
constexpr size_t kTextFileLimit = 16u << 20;

// The largest installation record, or kept copy of a changed file, read
// back: a record holds a line per entry, far below this; a file past it is
// no record of ours, and a copy that large is not held in memory.
constexpr size_t kRecordReadLimit = 256u << 20;

// What ReadFileBytes raises for the file at `path` past `limit` bytes.
platform::Exception FileTooLarge(const std::string& path, size_t limit);

// The whole file at `path`, opened with `share`. Raises
// platform::Exception when the file cannot be opened or read, or holds more
// than `limit` bytes (nothing more is read then).
std::string ReadFileBytes(platform::FileSystem& files, const std::string& path,
                          platform::ShareMode share, size_t limit);

// Reads the whole file at `path`, opened with `share`, and splits it as
// SplitLines does. Raises platform::Exception when the file cannot be opened
// or read, or is larger than kTextFileLimit. When `cut_at_nul` is given, it
// tells whether a NUL byte cut the text short, so that a caller can refuse to
// write back what would lose the rest of the file.
std::vector<std::string> LoadTextFile(platform::FileSystem& files, const std::string& path,
                                      platform::ShareMode share, bool* cut_at_nul = nullptr);

// The lines of a file that is to be edited and written back, or false where
// that cannot be done safely: a file that cannot be opened and read as a
// plain file (a pipe or a device now, one held by another program, one too
// large), or one that a NUL cuts short, whose end would be lost.
bool LoadTextFileToEdit(platform::FileSystem& files, const std::string& path,
                        std::vector<std::string>* lines);

// Replaces the existing file at `path` with `lines`, each followed by CR LF,
// through FileSystem::ReplaceFile: the file holds its old or its new text at
// every moment, keeps its attributes and owner, and a link there stays a
// link. A read-only file is refused. Raises platform::Exception on failure,
// the old file left as it was.
void ReplaceTextFile(platform::FileSystem& files, const std::string& path,
                     const std::vector<std::string>& lines);

}  // namespace setup

#endif  // SETUP_TEXT_FILE_H_
