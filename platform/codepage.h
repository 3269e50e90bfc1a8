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
// Whether `text` is UTF-8 from its first byte to its last (ASCII is).
bool IsUtf8(const std::string& text);
// The same text as UTF-16 code units (Windows-1252 lies wholly in the BMP).
std::u16string AnsiToUtf16(const std::string& ansi);
// UTF-16 back to Windows-1252, with '?' and *lossless as in Utf8ToAnsi; an
// unpaired surrogate is a character Windows-1252 cannot hold.
std::string Utf16ToAnsi(const std::u16string& utf16, bool* lossless = nullptr);

// UTF-8 text as UTF-16, as Wine reads raw bytes in a registry file: a byte
// that does not start a valid sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(const std::string& utf8);
// One character of such text at `p` (before `end`) appended to `out`, `p`
// moved past it.
void TakeUtf8(const char*& p, const char* end, std::u16string* out);

// UTF-16 bytes (no byte order mark) as code units; an odd last byte is
// dropped.
std::u16string Utf16Units(const std::string& bytes, bool big_endian);

// Letter case as Windows folds it for ANSI names: the ASCII letters, the
// accented Latin-1 letters and the 0x8A/0x8C/0x8E/0xFF pairs; other bytes
// (sharp s, micro sign) have no upper-case form here and stay.
char AnsiUpperChar(char c);
std::string AnsiUpper(const std::string& ansi);
bool AnsiEqualNoCase(const std::string& a, const std::string& b);

}  // namespace platform

#endif  // PLATFORM_CODEPAGE_H_
