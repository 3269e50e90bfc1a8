/*
 * Turns files into line lists and back for in-place editing. Loading reads raw bytes under a size
 * limit, then splits them; writing joins the lines and hands the whole text to the file system in
 * one call. The round trip normalises line ends: a lone CR or LF comes back as CR LF, and an
 * unended last line gains one.
 */
#include "setup/text_file.h"

#include <cstdint>
#include <memory>

#include "platform/exception.h"

namespace setup {

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  const size_t end = text.find('\0');
  const size_t n = end == std::string::npos ? text.size() : end;
  size_t i = 0;
  while (i < n) {
    const size_t start = i;
    while (i < n && text[i] != '\r' && text[i] != '\n') ++i;
    lines.push_back(text.substr(start, i - start));
    // CR is tested before LF so that a CR LF pair counts as one end: "a\r\n\r\nb" gives "a", "",
    // "b", while "\n\r" counts as two.
    if (i < n && text[i] == '\r') ++i;
    if (i < n && text[i] == '\n') ++i;
  }
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

platform::Exception FileTooLarge(const std::string& path, size_t limit) {
  return platform::Exception("Cannot read file \"" + path + "\". It is larger than " +
                             std::to_string(limit) + " bytes.");
}

std::string ReadFileBytes(platform::FileSystem& files, const std::string& path,
                          platform::ShareMode share, size_t limit) {
  std::unique_ptr<platform::File> file = files.OpenFile(path, share);
  const auto too_large = [&] { return FileTooLarge(path, limit); };
  // Refuses an oversized file before reading; one of exactly `limit` bytes passes.
  if (static_cast<uint64_t>(file->Size()) > limit) throw too_large();
  std::string text;
  char buffer[8192];
  for (;;) {
    const size_t got = file->Read(buffer, sizeof buffer);
    if (got == 0) break;
    // The file may grow while it is read.
    if (text.size() + got > limit) throw too_large();
    text.append(buffer, got);
  }
  return text;
}

std::vector<std::string> LoadTextFile(platform::FileSystem& files, const std::string& path,
                                      platform::ShareMode share, bool* cut_at_nul) {
  const std::string text = ReadFileBytes(files, path, share, kTextFileLimit);
  // Looked for in the raw bytes, since the split lines no longer show a NUL.
  if (cut_at_nul) *cut_at_nul = text.find('\0') != std::string::npos;
  return SplitLines(text);
}

bool LoadTextFileToEdit(platform::FileSystem& files, const std::string& path,
                        std::vector<std::string>* lines) {
  bool cut_at_nul = false;
  try {
    *lines = LoadTextFile(files, path, platform::ShareMode::kDenyWrite, &cut_at_nul);
  } catch (const platform::Exception&) {
    return false;
  }
  // On a NUL, `lines` already holds the shortened text, so callers must heed the false result.
  return !cut_at_nul;
}

void ReplaceTextFile(platform::FileSystem& files, const std::string& path,
                     const std::vector<std::string>& lines) {
  files.ReplaceFile(path, JoinLines(lines));
}

}  // namespace setup
