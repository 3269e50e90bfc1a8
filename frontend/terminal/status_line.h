#ifndef FRONTEND_TERMINAL_STATUS_LINE_H_
#define FRONTEND_TERMINAL_STATUS_LINE_H_

#include <string>

namespace frontend::terminal {

// The installation window's two bars as one line of text: the module bar,
// its percentage and the overall count, "  [####------] 40%     overall 2/5".
// `columns` is the width of the terminal the line is drawn on, or 0 for
// output that is no terminal, which gets the full line. On a terminal the
// line stays shorter than its width, so it never wraps: the bar shrinks
// first, then goes, and the percentage is the last thing to be cut.
std::string StatusLine(int percent, int position, int max, int columns);

}  // namespace frontend::terminal

#endif  // FRONTEND_TERMINAL_STATUS_LINE_H_
