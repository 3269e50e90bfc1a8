#ifndef PLATFORM_SHELL_LINK_FORMAT_H_
#define PLATFORM_SHELL_LINK_FORMAT_H_

#include <cstdint>
#include <string>

namespace platform {

// The fields of a shell link (.lnk) file that the program sets. Texts are
// Windows-1252; an empty text is not stored.
struct ShellLinkData {
  std::string description;
  std::string path;  // the target's full Windows path
  std::string working_directory;
  uint32_t show_command = 1;  // SW_SHOWNORMAL unless set
};

// Encodes a link in Microsoft's Shell Link binary format: the header with the
// link class identifier; link info naming the target as a local path on a
// fixed drive (the whole path as the local base path, an empty suffix), with
// UTF-16 copies of both when the path is not plain ASCII; the description and
// working folder as counted UTF-16 strings; the terminal block. No item-ID
// list: readers take the target from the link info.
std::string EncodeShellLink(const ShellLinkData& link);

// What a link file holds, as far as the program's links go.
struct ParsedShellLink {
  uint32_t flags = 0;
  ShellLinkData data;              // path from the link info's local base path and suffix
  std::u16string unicode_path;     // from its Unicode strings, when present
  bool has_unicode_path = false;
};

// Reads a link file back: ours, and others' as far as skipping an item-ID
// list and extra blocks and reading ANSI strings go. Raises
// platform::Exception when the bytes are not a well-formed link.
ParsedShellLink ParseShellLink(const std::string& bytes);

}  // namespace platform

#endif  // PLATFORM_SHELL_LINK_FORMAT_H_
