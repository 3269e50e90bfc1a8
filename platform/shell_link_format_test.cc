/*
 * Checks the shell link encoder from three sides: fixed byte offsets in its output, a trip through
 * the project's own parser, and the report of the external lnkinfo tool. The byte checks and the
 * tool matter because an encoder and parser sharing one mistake would still round-trip. U32 and
 * U16 read fields straight from the encoded bytes, independent of the parser. Damaged input is
 * made by cutting or altering a good link, and each such case must raise Exception.
 */
#include "platform/shell_link_format.h"

#include <cstdio>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/exception.h"
#include "platform/testing/temp_folder.h"

namespace platform {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Builds the little-endian value from its highest byte down, so bytes 4C 00 00 00 give 0x4C. The
// cast keeps bytes from 0x80 up from sign-extending into the bits above.
uint32_t U32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}
uint32_t U16(const std::string& b, size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

// The smallest link of the format's worked example: a local target, a name,
// a working folder, Unicode strings.
TEST(ShellLinkFormat, MatchesTheDocumentedMinimalLayout) {
  const std::string b = EncodeShellLink({"My App", "C:\\Program Files\\App\\app.exe", "C:\\Program Files\\App", 1});
  // 76 header + 75 link info + 14 name (2 + 6*2) + 42 working folder (2 + 20*2) + 4 terminal block
  // = 211.
  ASSERT_EQ(b.size(), 211u);
  EXPECT_EQ(U32(b, 0x00), 0x4Cu);
  EXPECT_EQ(b.substr(0x04, 16), std::string("\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16));
  EXPECT_EQ(U32(b, 0x14), 0x96u);  // link info, name, working folder, Unicode
  EXPECT_EQ(U32(b, 0x3C), 1u);
  EXPECT_EQ(b.substr(0x40, 12), std::string(12, '\0'));  // hot key, reserved
  // link info
  EXPECT_EQ(U32(b, 0x4C), 0x4Bu);
  EXPECT_EQ(U32(b, 0x50), 0x1Cu);
  EXPECT_EQ(U32(b, 0x54), 1u);
  EXPECT_EQ(U32(b, 0x58), 0x1Cu);
  // Offsets inside link info count from its start at 0x4C: 0x4C + 0x2D = 0x79, where the path is
  // checked below. The path's 28 characters and terminator then put the suffix at 0x2D + 0x1D =
  // 0x4A.
  EXPECT_EQ(U32(b, 0x5C), 0x2Du);
  EXPECT_EQ(U32(b, 0x60), 0u);
  EXPECT_EQ(U32(b, 0x64), 0x4Au);
  // volume: size, fixed drive, serial, label offset, empty label
  EXPECT_EQ(U32(b, 0x68), 0x11u);
  EXPECT_EQ(U32(b, 0x6C), 3u);
  EXPECT_EQ(U32(b, 0x74), 0x10u);
  EXPECT_EQ(b[0x78], '\0');
  // The explicit length keeps both NULs: one ends the path, the other is the empty suffix.
  EXPECT_EQ(b.substr(0x79, 30), std::string("C:\\Program Files\\App\\app.exe\0\0", 30));
  // counted strings without terminators, then the terminal block
  EXPECT_EQ(U16(b, 0x97), 6u);
  EXPECT_EQ(b.substr(0x99, 12), std::string("M\0y\0 \0A\0p\0p\0", 12));
  EXPECT_EQ(U16(b, 0xA5), 20u);
  EXPECT_EQ(U32(b, 0xCF), 0u);
}

TEST(ShellLinkFormat, RoundTrips) {
  // Literals are split after \xFC because the following "c" is a hex digit and would be taken into
  // the escape.
  const ShellLinkData cases[] = {
      {"Help", "C:\\Tavra\\Help\\tavrad5.hlp", "C:\\Tavra\\Help\\tavrad5.hlp", 5},
      {"Caf\xE9", "C:\\Programme\\K\xFC" "che\\\x80.txt", "C:\\Programme\\K\xFC" "che", 5},
      {"", "C:\\x.txt", "", 1},
      {"No target", "", "C:\\", 7},
      {"", "", "", 1},
  };
  for (const ShellLinkData& c : cases) {
    const std::string bytes = EncodeShellLink(c);
    ParsedShellLink parsed = ParseShellLink(bytes);
    EXPECT_EQ(parsed.data.description, c.description);
    EXPECT_EQ(parsed.data.path, c.path);
    EXPECT_EQ(parsed.data.working_directory, c.working_directory);
    EXPECT_EQ(parsed.data.show_command, c.show_command);
    // Read from the raw bytes, so a wrong offset shared by encoder and parser would show.
    EXPECT_EQ(U32(bytes, 0x3C), c.show_command);
    EXPECT_EQ((parsed.flags & 0x02) != 0, !c.path.empty());
    EXPECT_EQ((parsed.flags & 0x04) != 0, !c.description.empty());
    EXPECT_EQ((parsed.flags & 0x10) != 0, !c.working_directory.empty());
    EXPECT_EQ(parsed.flags & ~0x96u, 0u);  // nothing else: no item IDs, arguments, icon
  }
}

TEST(ShellLinkFormat, NonAsciiPathAlsoCarriesUnicodeStrings) {
  const std::string path = "C:\\K\xFC" "che\\\x80 Euro.txt";
  const std::string b = EncodeShellLink({"", path, "", 1});
  // The link info header grows from 0x1C to 0x24 to hold two more four-byte offsets, for the
  // Unicode path and suffix.
  EXPECT_EQ(U32(b, 0x50), 0x24u);
  ParsedShellLink parsed = ParseShellLink(b);
  ASSERT_TRUE(parsed.has_unicode_path);
  // Byte 0x80 must become U+20AC as Windows-1252 has it; widening the byte unchanged would give
  // U+0080.
  EXPECT_EQ(parsed.unicode_path, u"C:\\K\u00FCche\\\u20AC Euro.txt");
  EXPECT_EQ(parsed.data.path, path);
  EXPECT_FALSE(ParseShellLink(EncodeShellLink({"", "C:\\plain", "", 1})).has_unicode_path);
}

TEST(ShellLinkFormat, ParserRejectsDamagedLinks) {
  const std::string good = EncodeShellLink({"Caf\xE9", "C:\\K\xFC" "che\\x.txt", "C:\\K\xFC" "che", 5});
  // Covers every proper prefix, from empty input to a link missing just the last byte of its
  // terminal block.
  for (size_t n = 0; n < good.size(); ++n) EXPECT_THROW(ParseShellLink(good.substr(0, n)), Exception) << n;
  std::string bad = good;
  bad[0] = 0x4D;
  EXPECT_THROW(ParseShellLink(bad), Exception);
  bad = good;
  // Changes the last byte of the class identifier, which spans 0x04 to 0x13.
  bad[0x13] = 0x47;
  EXPECT_THROW(ParseShellLink(bad), Exception);
  bad = good;
  bad[0x4C] = '\x7F';  // link info larger than the file
  EXPECT_THROW(ParseShellLink(bad), Exception);
}

// lnkinfo (liblnk-utils) is how the format is checked from outside.
std::string LnkInfo(const std::string& host_path, int* status) {
  std::string out;
  FILE* p = ::popen(("lnkinfo '" + host_path + "' 2>&1").c_str(), "r");
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
  *status = ::pclose(p);
  return out;
}

TEST(ShellLinkFormat, LnkInfoReadsOurLinks) {
  if (std::system("lnkinfo -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "lnkinfo is not installed";
  testing::TempFolder temp;
  struct Case {
    ShellLinkData link;
    const char *path, *description, *working;  // as lnkinfo prints them (UTF-8)
  } cases[] = {
      {{"Help", "C:\\Tavra\\Help\\tavrad5.hlp", "C:\\Tavra\\Help\\tavrad5.hlp", 5},
       "C:\\Tavra\\Help\\tavrad5.hlp", "Help", "C:\\Tavra\\Help\\tavrad5.hlp"},
      {{"Caf\xE9", "C:\\K\xFC" "che\\\x80.txt", "C:\\K\xFC" "che", 5},
       "C:\\K\xC3\xBC" "che\\\xE2\x82\xAC.txt", "Caf\xC3\xA9", "C:\\K\xC3\xBC" "che"},
  };
  for (const Case& c : cases) {
    const std::string file = temp.path() + "/link.lnk";
    // The temporary stream closes at the end of this statement, so the bytes are flushed before
    // lnkinfo opens the file.
    std::ofstream(file, std::ios::binary) << EncodeShellLink(c.link);
    int status = -1;
    const std::string out = LnkInfo(file, &status);
    EXPECT_EQ(status, 0) << out;
    // The closing newline makes the match cover the whole value, not just its beginning.
    EXPECT_THAT(out, HasSubstr("Local path\t\t\t: " + std::string(c.path) + "\n"));
    EXPECT_THAT(out, HasSubstr("Description\t\t\t: " + std::string(c.description) + "\n"));
    EXPECT_THAT(out, HasSubstr("Working directory\t\t: " + std::string(c.working) + "\n"));
    EXPECT_THAT(out, HasSubstr("Drive type\t\t\t: Fixed"));
    // Leaving out the first letter matches "Error" and "error" alike.
    EXPECT_THAT(out, Not(HasSubstr("rror")));
    EXPECT_THAT(out, Not(HasSubstr("arning")));
  }
}

}  // namespace
}  // namespace platform
