#ifndef PLATFORM_CODEPAGE_H_
#define PLATFORM_CODEPAGE_H_

#include <string>

namespace platform {

// The program's texts are Windows-1252 ("ANSI"); the host's are UTF-8.
// Converting happens only at the edges: host paths, the screen, hives.

std::string AnsiToUtf8(const std::string& ansi);
// Characters that Windows-1252 cannot hold become '?', and *lossless (when
// given) is set to false; invalid UTF-8 bytes are taken as Windows-1252.
std::string Utf8ToAnsi(const std::string& utf8, bool* lossless = nullptr);

}  // namespace platform

#endif  // PLATFORM_CODEPAGE_H_
