/*
 * Fits UTF-8 text to a column width, counting characters instead of bytes. WrapWords splits the
 * text at its line ends and passes each piece to WrapLine, which cuts at byte offsets found by
 * LeadingColumns until the rest fits.
 */
#include "frontend/terminal/word_wrap.h"

namespace frontend::terminal {

namespace {

bool ContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

void WrapLine(std::string_view line, int width, std::string* out) {
  while (TextColumns(line) > width) {
    const size_t cut = LeadingColumns(line, width).size();
    // A space right after the first `width` characters is a break too.
    size_t space = line.rfind(' ', cut);
    const size_t text_start = line.find_first_not_of(' ');
    // Blanks before the first word are no place to break: "  abcdef" at 4 has its space at 1 and
    // its text at 2, so it is cut to "  ab".
    if (space == std::string_view::npos || space <= text_start) {
      out->append(line.substr(0, cut)).push_back('\n');  // one word longer than a line
      line.remove_prefix(cut);
      continue;
    }
    const size_t end = line.find_last_not_of(' ', space) + 1;
    out->append(line.substr(0, end)).push_back('\n');
    const size_t next = line.find_first_not_of(' ', space);
    line.remove_prefix(next == std::string_view::npos ? line.size() : next);
  }
  out->append(line);
}

}  // namespace

int TextColumns(std::string_view utf8) {
  int columns = 0;
  for (char c : utf8) {
    if (!ContinuationByte(c)) ++columns;
  }
  return columns;
}

std::string_view LeadingColumns(std::string_view utf8, int columns) {
  int seen = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (ContinuationByte(utf8[i])) continue;
    if (seen == columns) return utf8.substr(0, i);
    ++seen;
  }
  return utf8;
}

std::string WrapWords(std::string_view utf8, int width) {
  // At width 0 the cut would be 0 and WrapLine would never shorten its line.
  if (width < 1) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size() + utf8.size() / 16);
  for (;;) {
    const size_t end = utf8.find('\n');
    WrapLine(utf8.substr(0, end), width, &out);
    if (end == std::string_view::npos) break;
    out.push_back('\n');
    utf8.remove_prefix(end + 1);
  }
  return out;
}

}  // namespace frontend::terminal
