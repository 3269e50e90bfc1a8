#ifndef FRONTEND_DISPLAY_TEXT_H_
#define FRONTEND_DISPLAY_TEXT_H_

#include <string>

#include "platform/codepage.h"

namespace frontend {

// A message text as a screen shows it: the program breaks lines with
// carriage returns (alone or before a line feed), screens with line feeds;
// the program's bytes are Windows-1252, screens take UTF-8.
inline std::string DisplayText(const std::string& ansi) {
  std::string text;
  text.reserve(ansi.size());
  for (size_t i = 0; i < ansi.size(); ++i) {
    if (ansi[i] == '\r') {
      text.push_back('\n');
      if (i + 1 < ansi.size() && ansi[i + 1] == '\n') ++i;
    } else {
      text.push_back(ansi[i]);
    }
  }
  return platform::AnsiToUtf8(text);
}

}  // namespace frontend

#endif  // FRONTEND_DISPLAY_TEXT_H_
