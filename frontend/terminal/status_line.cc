#include "frontend/terminal/status_line.h"

#include <algorithm>

namespace frontend::terminal {

namespace {

constexpr int kFullBar = 30;
// Narrower than this a bar shows too little to be worth its brackets.
constexpr int kNarrowestBar = 5;

std::string Bar(int percent, int width) {
  const int filled = percent * width / 100;
  return "  [" + std::string(filled, '#') + std::string(width - filled, '-') + "] ";
}

}  // namespace

std::string StatusLine(int percent, int position, int max, int columns) {
  const std::string figure = std::to_string(percent) + "%";
  const std::string overall =
      "overall " + std::to_string(std::min(position, max)) + "/" + std::to_string(max);
  // The percentage keeps a field of its own, so the count does not move.
  const std::string count = figure + std::string(8 - figure.size(), ' ') + overall;
  const int room = columns - 1;  // the last column would wrap on some terminals
  const int fixed = static_cast<int>(Bar(0, 0).size() + count.size());
  if (columns <= 0 || fixed + kFullBar <= room) return Bar(percent, kFullBar) + count;
  if (fixed + kNarrowestBar <= room) return Bar(percent, room - fixed) + count;
  const std::string bare = figure + " " + overall;
  if (static_cast<int>(bare.size()) <= room) return bare;
  return figure.substr(0, std::max(room, 0));
}

}  // namespace frontend::terminal
