#include "frontend/terminal/word_wrap.h"

#include <gtest/gtest.h>

namespace frontend::terminal {
namespace {

TEST(WordWrap, BreaksBetweenWordsAndInsideAWordOnlyWhenItIsLongerThanALine) {
  const struct {
    const char* text;
    int width;
    const char* expected;
  } cases[] = {
      {"short", 10, "short"},
      {"exactly ten", 11, "exactly ten"},
      {"one two three", 7, "one two\nthree"},                  // the space after the cut
      {"one two three", 6, "one\ntwo\nthree"},
      {"a  b   c", 3, "a\nb\nc"},                              // runs of spaces at a break go
      {"abcdefghij kl", 4, "abcd\nefgh\nij\nkl"},              // too long for any line
      {"  indented words", 10, "  indented\nwords"},           // leading blanks stay
      {"      spaces", 4, "    \n  sp\naces"},                 // no word to break after
      {"para one\n\npara two", 5, "para\none\n\npara\ntwo"},   // blank lines stay
      {"ends with\n", 4, "ends\nwith\n"},
      {"Fee \xC2\xA3" "149 now", 8, "Fee \xC2\xA3" "149\nnow"},  // two bytes, one column
      {"\xC2\xA3\xC2\xA3\xC2\xA3", 2, "\xC2\xA3\xC2\xA3\n\xC2\xA3"},  // never half a character
      {"untouched line", 0, "untouched line"},
      {"untouched line", -1, "untouched line"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WrapWords(c.text, c.width), c.expected) << c.text << " at " << c.width;
  }
}

TEST(WordWrap, TheShippedLicenceFitsFortyColumnsWithEveryWordWhole) {
  const std::string paragraph =
      "The licence fee for one developer is \xC2\xA3" "149 for the edition without source code "
      "and \xC2\xA3" "249 for the edition with source code, plus any applicable sales tax.";
  const std::string wrapped = WrapWords(paragraph, 39);
  std::string joined;
  size_t start = 0;
  for (size_t end; (end = wrapped.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = wrapped.substr(start, end - start);
    EXPECT_LE(TextColumns(line), 39) << line;
    EXPECT_NE(line.back(), ' ') << line;
    joined += line + " ";
  }
  joined += wrapped.substr(start);
  EXPECT_EQ(joined, paragraph);  // only spaces became line breaks
}

TEST(WordWrap, ColumnsCountCharactersNotBytes) {
  EXPECT_EQ(TextColumns(""), 0);
  EXPECT_EQ(TextColumns("\xC2\xA3" "5"), 2);
  EXPECT_EQ(LeadingColumns("\xC2\xA3\xC2\xA3" "x", 2), "\xC2\xA3\xC2\xA3");
  EXPECT_EQ(LeadingColumns("ab", 5), "ab");
}

}  // namespace
}  // namespace frontend::terminal
