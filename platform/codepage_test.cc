#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(CodePage, RoundTripsEveryByte) {
  std::string all;
  for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
  EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all);
}

TEST(CodePage, Table) {
  struct Case {
    std::string ansi, utf8;
  } cases[] = {
      {"plain", "plain"},
      {"\xA3" "5", "\xC2\xA3" "5"},          // pound sign
      {"caf\xE9", "caf\xC3\xA9"},            // e acute
      {"\x80", "\xE2\x82\xAC"},              // euro sign from the 0x80 block
      {"\x9F", "\xC5\xB8"},                  // Y diaeresis
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AnsiToUtf8(c.ansi), c.utf8);
    EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi);
  }
}

TEST(CodePage, UnmappableBecomesQuestionMark) {
  bool lossless = true;
  EXPECT_EQ(Utf8ToAnsi("a\xE2\x98\x83" "b", &lossless), "a?b");  // snowman
  EXPECT_FALSE(lossless);
  EXPECT_EQ(Utf8ToAnsi("\xFF" "x", &lossless), "\xFF" "x");  // not UTF-8: kept
}

}  // namespace
}  // namespace platform
