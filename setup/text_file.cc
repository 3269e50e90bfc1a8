#include "setup/text_file.h"

#include <memory>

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

std::string ReadFileBytes(platform::FileSystem& files, const std::string& path,
                          platform::ShareMode share) {
  std::unique_ptr<platform::File> file = files.OpenFile(path, share);
  std::string text;
  char buffer[8192];
  for (;;) {
    const size_t got = file->Read(buffer, sizeof buffer);
    if (got == 0) break;
    text.append(buffer, got);
  }
  return text;
}

std::vector<std::string> LoadTextFile(platform::FileSystem& files, const std::string& path,
                                      platform::ShareMode share, bool* cut_at_nul) {
  const std::string text = ReadFileBytes(files, path, share);
  if (cut_at_nul) *cut_at_nul = text.find('\0') != std::string::npos;
  return SplitLines(text);
}

void ReplaceTextFile(platform::FileSystem& files, const std::string& path,
                     const std::vector<std::string>& lines) {
  files.ReplaceFile(path, JoinLines(lines));
}

}  // namespace setup
