#include "setup/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace setup {
namespace {

using Lines = std::vector<std::string>;

TEST(SplitLines, Table) {
  struct Case {
    std::string text;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"one", {"one"}},                                   // no line end at the end
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo\rthree\r\nfour", {"one", "two", "three", "four"}},
      {"\r\n", {""}},
      {"\n\r", {"", ""}},                                 // LF then a lone CR: two ends
      {"a\r\r\nb", {"a", "", "b"}},                       // CR, then CR LF
      {"a\n\n\nb\n", {"a", "", "", "b"}},
      {std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},     // a NUL ends the text
      {std::string("\0abc", 4), {}},
      {"caf\xE9\x80\xFF", {"caf\xE9\x80\xFF"}},           // 8-bit bytes kept as they are
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitLines(c.text), c.lines) << "text: " << c.text;
  }
}

TEST(JoinLines, EveryLineEndsWithCrLf) {
  EXPECT_EQ(JoinLines({}), "");
  EXPECT_EQ(JoinLines({""}), "\r\n");
  EXPECT_EQ(JoinLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
}

}  // namespace
}  // namespace setup
