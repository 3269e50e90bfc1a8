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

TEST(CodePage, IsUtf8) {
  const struct {
    const char* text;
    bool utf8;
  } cases[] = {
      {"", true},
      {"plain [Comps]", true},
      {"caf\xC3\xA9 \xE2\x82\xAC", true},
      {"caf\xE9", false},              // Windows-1252
      {"\xC3", false},                 // cut short
      {"\xC0\x80", false},             // overlong
      {"\xED\xA0\x80", false},         // a surrogate
      {"\xC3\xA9\xE9", false},         // valid up to the last byte
  };
  for (const auto& c : cases) EXPECT_EQ(IsUtf8(c.text), c.utf8) << c.text;
}

TEST(CodePage, Utf16) {
  EXPECT_EQ(AnsiToUtf16("a\xE9\x80\x81"), std::u16string(u"a\u00E9\u20AC\u0081"));
  std::string all;
  for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
  EXPECT_EQ(Utf16ToAnsi(AnsiToUtf16(all)), all);

  bool lossless = true;
  // a pair for one character outside the BMP, a lone high and a lone low surrogate, a snowman
  const char16_t text[] = {u'a', 0xD83D, 0xDE00, u'b', 0xD800, u'c', 0xDC00, 0x2603, 0};
  EXPECT_EQ(Utf16ToAnsi(text, &lossless), "a?b?c??");
  EXPECT_FALSE(lossless);
}

TEST(CodePage, CaseFolding) {
  struct Case {
    std::string a, b;
    bool equal;
  } cases[] = {
      {"Setup", "SETUP", true},
      {"caf\xE9", "CAF\xC9", true},     // e acute / E acute
      {"\x9A\x9C\x9E\xFF", "\x8A\x8C\x8E\x9F", true},
      {"\xF7", "\xD7", false},           // division and multiplication signs are no pair
      {"\xDF", "SS", false},              // sharp s has no single upper-case form
      {"ab", "abc", false},
      {"[", "{", false},                 // 0x5B and 0x7B differ by 0x20 but are no letters
      {"a_", "A\x7F", false},
  };
  for (const auto& c : cases) EXPECT_EQ(AnsiEqualNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
  EXPECT_EQ(AnsiUpper("mixed \xE0\xFF 1"), "MIXED \xC0\x9F 1");
}

// As Wine reads raw bytes in a registry file: a byte that starts no valid
// sequence is one U+FFFD, and what follows it is read afresh.
TEST(CodePage, Utf8ToUtf16ReplacesEachBadByte) {
  EXPECT_EQ(Utf8ToUtf16("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"),
            std::u16string(u"a\u00E9\u20AC") + char16_t(0xD83D) + char16_t(0xDE00));
  EXPECT_EQ(Utf8ToUtf16("\xC3" "a\xE2\x82"), u"\uFFFDa\uFFFD\uFFFD");
  EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // an encoded surrogate
  EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");            // an overlong '/'
}

// Bytes that start no valid sequence, laid out by hand: each such byte is
// one U+FFFD and reading goes on at the next byte, and IsUtf8 refuses the
// same bytes; the valid sequences at the edges are read.
TEST(CodePage, InvalidUtf8ByteByByte) {
  const char16_t R = 0xFFFD;
  const struct {
    std::string bytes;
    std::u16string utf16;
    bool valid;
  } cases[] = {
      {"\x80", {R}, false},                            // a continuation byte alone
      {"\xBF" "A", {R, u'A'}, false},
      {"\xC0\x80", {R, R}, false},                     // an overlong NUL
      {"\xC1\xBF", {R, R}, false},                     // an overlong DEL
      {"\xC2\x80", {0x80}, true},                      // the first two-byte character
      {"\xE0\x9F\xBF", {R, R, R}, false},              // an overlong U+07FF
      {"\xED\xA0\x80", {R, R, R}, false},              // a high surrogate
      {"\xED\xBF\xBF", {R, R, R}, false},              // a low surrogate
      {"\xEE\x80\x80", {0xE000}, true},                // the first character after them
      {"\xF0\x8F\xBF\xBF", {R, R, R, R}, false},       // an overlong U+FFFF
      {"\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}, true},    // U+10FFFF, the last
      {"\xF4\x90\x80\x80", {R, R, R, R}, false},       // beyond U+10FFFF
      {"\xF5\x80\x80", {R, R, R}, false},              // F5 to FF lead nothing
      {"\xF7\xBF\xBF\xBF", {R, R, R, R}, false},
      {"\xF8\x88\x80\x80\x80", {R, R, R, R, R}, false},
      {"\xFE\xFF", {R, R}, false},
      {"\xE2\x82", {R, R}, false},                     // cut short at the end
      {"\xF0\x9F\x98" "A", {R, R, R, u'A'}, false},    // cut short by ASCII
  };
  for (const auto& c : cases) {
    std::string hex;
    for (unsigned char b : c.bytes) hex += " " + std::to_string(b);
    EXPECT_EQ(Utf8ToUtf16(c.bytes), c.utf16) << hex;
    EXPECT_EQ(IsUtf8(c.bytes), c.valid) << hex;
  }
}

TEST(CodePage, Utf16UnitsInEitherByteOrderDropAnOddLastByte) {
  EXPECT_EQ(Utf16Units(std::string("A\0\xAC\x20\x01", 5), false), u"A\u20AC");
  EXPECT_EQ(Utf16Units(std::string("\0A\x20\xAC", 4), true), u"A\u20AC");
  EXPECT_EQ(Utf16ToAnsi(Utf16Units(std::string("A\0\x3D\xD8", 4), false)), "A?");
}

}  // namespace
}  // namespace platform
