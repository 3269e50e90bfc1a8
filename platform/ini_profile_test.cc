#include "platform/ini_profile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace platform {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct ReadCase {
  const char* text;
  const char* section;
  const char* key;
  const char* expected;  // read with the default "dflt"
};

TEST(IniProfile, ReadStringTable) {
  const ReadCase cases[] = {
      // case and blanks
      {"[General]\nRoot=C:\\x\n", "general", "ROOT", "C:\\x"},
      {"[ Sec2 ]\n  spaced key  =  v  \n", " sec2 ", " SPACED KEY ", "v"},
      {"[S]\n\tk\t=\tv\t\x1A\n", "S", "k", "v"},
      {"[S]\nk=\n", "S", "k", ""},
      // quotes
      {"[S]\nk=\"quoted\"\n", "S", "k", "quoted"},
      {"[S]\nk=  ' in '  \n", "S", "k", " in "},
      {"[S]\nk=\"\"\n", "S", "k", ""},
      {"[S]\nk=\"mixed'\n", "S", "k", "\"mixed'"},
      {"[S]\nk=\"one end\n", "S", "k", "\"one end"},
      {"[S]\nk=\"\n", "S", "k", "\""},
      {"[S]\nk=\"a\" \"b\"\n", "S", "k", "a\" \"b"},
      // the rest of the line is the value: '=' and ';' included
      {"[S]\nk=a=b=c\n", "S", "k", "a=b=c"},
      {"[S]\nk=v ;not a comment\n", "S", "k", "v ;not a comment"},
      {"[S]\n#hash=h\n", "S", "#hash", "h"},
      // comments, keys without '=', headers
      {"[S]\n;k=v\n", "S", ";k", "dflt"},
      {"[S]\n  ;k=v\nk=w\n", "S", "k", "w"},
      {"[S]\nname3\n", "S", "name3", "dflt"},
      {"[S]\nk\nk=late\n", "S", "k", "dflt"},
      {"[S]\n=v\n", "S", "", "dflt"},
      {"[S] ; tail\nk=v\n", "S", "k", "v"},
      {"[a]b]\nk=v\n", "a]b", "k", "v"},
      {"[S]\n[broken\nk=v\n", "S", "k", "v"},
      {"[S]\n[broken=v\n", "S", "[broken", "v"},
      {"k=v\n[S]\n", "S", "k", "dflt"},
      {"k=v\n[]\nk=empty\n", "", "k", "empty"},
      {"k=v\n", "", "k", "dflt"},
      // first of two equal keys, first of two equal sections
      {"[S]\nk=first\nK=second\n", "s", "k", "first"},
      {"[S]\na=1\n[T]\n[s]\nk=late\n", "S", "k", "dflt"},
      {"[S]\nk=1\n[s]\nk=2\n", "S", "k", "1"},
      // absent
      {"", "S", "k", "dflt"},
      {"[S]\nk=v\n", "T", "k", "dflt"},
      {"[S]\nk=v\n", "S", "x", "dflt"},
  };
  for (const ReadCase& c : cases) {
    IniProfile profile(c.text);
    EXPECT_EQ(profile.ReadString(c.section, c.key, "dflt"), c.expected)
        << "text: " << c.text << " section: " << c.section << " key: " << c.key;
  }
}

TEST(IniProfile, LineEndsAllReadAlike) {
  for (const char* eol : {"\r\n", "\n", "\r", "\n\r"}) {
    std::string text = std::string("[A]") + eol + "k1=v1" + eol + "k2=v2" + eol + "[B]" + eol + "k3=v3";
    IniProfile profile(text);
    EXPECT_EQ(profile.ReadString("A", "k2", "-"), "v2") << "line end " << ::testing::PrintToString(eol);
    EXPECT_EQ(profile.ReadString("B", "k3", "-"), "v3");
    EXPECT_THAT(profile.ReadSection("A"), ElementsAre("k1", "k2"));
  }
}

TEST(IniProfile, DefaultLosesTrailingSpacesOnly) {
  IniProfile profile("");
  EXPECT_EQ(profile.ReadString("S", "k", "default  "), "default");
  EXPECT_EQ(profile.ReadString("S", "k", "  one two  "), "  one two");
  EXPECT_EQ(profile.ReadString("S", "k", "tab\t"), "tab\t");
  EXPECT_EQ(profile.ReadString("S", "k", "   "), "");
  EXPECT_EQ(profile.ReadString("S", "k", ""), "");
}

TEST(IniProfile, ValuesAndDefaultsAreCutAt2047) {
  const std::string long_value(3000, 'v');
  IniProfile profile("[S]\nexact=" + std::string(2047, 'a') + "\nlong=" + long_value + "\nquoted=\"" +
                     std::string(2047, 'q') + "\"\n");
  EXPECT_EQ(profile.ReadString("S", "exact", ""), std::string(2047, 'a'));
  EXPECT_EQ(profile.ReadString("S", "long", ""), std::string(2047, 'v'));
  // the quotes go first, so all 2047 characters inside them survive
  EXPECT_EQ(profile.ReadString("S", "quoted", ""), std::string(2047, 'q'));
  EXPECT_EQ(profile.ReadString("S", "absent", long_value), std::string(2047, 'v'));
}

TEST(IniProfile, ReadSectionListsKeysInFileOrder) {
  IniProfile profile(
      "before=x\n"
      "[Comps]\n"
      "Delphi 5 Components=d5\n"
      "; a comment\n"
      "no value\n"
      "=nameless\n"
      "  Empty  =\n"
      "dup=1\n"
      "DUP=2\n"
      "[Other]\n"
      "o=1\n"
      "[comps]\n"
      "hidden=1\n");
  EXPECT_THAT(profile.ReadSection(" COMPS "), ElementsAre("Delphi 5 Components", "Empty", "dup", "DUP"));
  EXPECT_THAT(profile.ReadSection("Missing"), IsEmpty());
  EXPECT_THAT(IniProfile("[Empty]\n").ReadSection("Empty"), IsEmpty());
}

// Names of `length` characters: 'a'+i repeated, so a cut one is easy to spot.
std::string SectionOf(const std::vector<size_t>& lengths) {
  std::string text = "[S]\n";
  for (size_t i = 0; i < lengths.size(); ++i) text += std::string(lengths[i], static_cast<char>('a' + i)) + "=v\n";
  return text;
}

TEST(IniProfile, ReadSectionStopsAt16384Bytes) {
  // Each name counts with its zero byte; the first 16382 bytes are read
  // (16384 less the two closing zeros).
  struct Case {
    std::vector<size_t> lengths;
    std::vector<size_t> listed;
  } cases[] = {
      {{8190, 8190}, {8190, 8190}},             // 16382 bytes: all fit
      {{8190, 8191}, {8190, 8191}},             // 16383: the last name's zero is lost, the name is whole
      {{8190, 8192}, {8190, 8191}},             // 16384: cut by one character
      {{8190, 8191, 5}, {8190, 8191}},          // a name beyond the limit is not listed
      {{8190, 8190, 5}, {8190, 8190}},          // the limit falls right after a zero byte
      {{8191, 8190, 5}, {8191, 8190}},          // the limit falls on the second zero byte
      {{20000}, {16382}},                       // one long name
      {{3, 16378, 1}, {3, 16378}},              // exactly full, no room for the one-character name
      {{3, 16376, 1}, {3, 16376, 1}},           // one byte of room: the name fits, its zero does not
  };
  for (const Case& c : cases) {
    std::vector<size_t> listed;
    std::vector<std::string> names = IniProfile(SectionOf(c.lengths)).ReadSection("S");
    for (size_t i = 0; i < names.size(); ++i) {
      listed.push_back(names[i].size());
      EXPECT_EQ(names[i], std::string(names[i].size(), static_cast<char>('a' + i)));
    }
    EXPECT_EQ(listed, c.listed) << ::testing::PrintToString(c.lengths);
  }
}

TEST(IniProfile, ByteOrderMarksAreDecoded) {
  // "[S]\nk=caf" followed by e acute, as UTF-8 and as UTF-16 both ways
  const std::string utf8 = "\xEF\xBB\xBF[S]\nk=caf\xC3\xA9\n";
  std::string le = "\xFF\xFE", be = "\xFE\xFF";
  for (unsigned char c : std::string("[S]\nk=caf\xE9\n")) {
    le += static_cast<char>(c), le += '\0';
    be += '\0', be += static_cast<char>(c);
  }
  for (const std::string& bytes : {utf8, le, be}) {
    EXPECT_EQ(IniProfile(bytes).ReadString("S", "k", ""), "caf\xE9");
  }
  // a character outside Windows-1252 and an unpaired surrogate read as '?'
  EXPECT_EQ(IniProfile(std::string("\xFF\xFE[\0S\0]\0\n\0k\0=\0\x03\x26\x00\xD8", 18)).ReadString("S", "k", ""),
            "??");
  // without a mark the bytes are Windows-1252 as they stand
  EXPECT_EQ(IniProfile("[S]\nk=caf\xC3\xA9\n").ReadString("S", "k", ""), "caf\xC3\xA9");
}

}  // namespace
}  // namespace platform
