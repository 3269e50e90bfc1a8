/*
 * Checks the status line at the widths where its layout changes, against strings written out in
 * full.
 */
#include "frontend/terminal/status_line.h"

#include <gtest/gtest.h>

#include "frontend/terminal/word_wrap.h"

namespace frontend::terminal {
namespace {

TEST(StatusLine, FullWidthWithoutATerminalOrWhenItFits) {
  const std::string full = "  [###############---------------] 50%     overall 2/5";
  EXPECT_EQ(StatusLine(50, 2, 5, 0), full);
  EXPECT_EQ(StatusLine(50, 2, 5, 80), full);
  // The full line takes 54 columns and one is left free, so 55 is the narrowest width that keeps
  // all 30 bar cells.
  EXPECT_EQ(StatusLine(50, 2, 5, static_cast<int>(full.size()) + 1), full);
  EXPECT_EQ(StatusLine(100, 9, 5, 0), "  [##############################] 100%    overall 5/5");
}

TEST(StatusLine, NarrowTerminalsShrinkTheBarThenDropIt) {
  // The parts around the bar take 24 columns. Width 30 leaves 29 - 24 = 5 cells, the smallest bar
  // allowed; width 29 would leave 4, so the bar goes.
  const struct {
    int columns;
    const char* expected;
  } cases[] = {
      {54, "  [###########------------------] 40%     overall 2/5"},
      {40, "  [######---------] 40%     overall 2/5"},
      {30, "  [##---] 40%     overall 2/5"},
      {29, "40% overall 2/5"},
      {16, "40% overall 2/5"},
      {15, "40%"},
      {3, "40"},
      {1, ""},
  };
  for (const auto& c : cases) {
    const std::string line = StatusLine(40, 2, 5, c.columns);
    EXPECT_LT(TextColumns(line), c.columns) << c.columns;
    EXPECT_EQ(line, c.expected) << c.columns;
  }
}

}  // namespace
}  // namespace frontend::terminal
