/*
 * Checks that a registry hive in Wine's text format can be read, edited and saved with whatever
 * was not edited left as it stood. The tests parse kFile or a text of their own, call the hive,
 * then compare Serialize with text built by hand or parse that output again and look the values
 * up. Edits are given kNow as their time, so the stamps they leave are known in advance. The last
 * test feeds in broken texts and compares the exception messages.
 */
#include "platform/posix/hive.h"

#include <gtest/gtest.h>

#include "platform/exception.h"
#include "platform/registry.h"

namespace platform {
namespace posix {
namespace {

// 2023-11-14 22:13:20 UTC as FILETIME ticks, and its two spellings.
const uint64_t kNow = (1700000000ull + 11644473600ull) * 10000000ull;
// The seconds follow the key name in decimal and the ticks go on the #time line in lower-case hex:
// kNow is 133444736000000000, which is 1da1747c66d0000.
const char kNowSeconds[] = "1700000000";
const char kNowTime[] = "#time=1da1747c66d0000";

// Shaped like a file Wine writes, with the oddities a hand edit leaves.
const char kFile[] =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to REGISTRY\\\\Machine\n"
    "\n"
    "#arch=win64\n"
    "\n"
    "[Software\\\\Alpha] 1695771125\n"
    "#time=1d9f0a1b2c3d4e5\n"
    "@=\"default\"\n"
    "\"Bin\"=hex:01,02,ff\n"
    "\"Dw\"=dword:0000002a\n"
    "\"Expand\"=str(2):\"%SystemRoot%\\\\temp\"\n"
    "\"Long\"=hex(7):6f,00,6e,00,65,00,00,00,74,00,77,00,6f,00,00,00,\\\n"
    "  00,00\n"
    "\"Multi\"=str(7):\"one\\0two\\0\"\n"
    "\"Path\"=\"C:\\\\Program Files\"\n"
    "\"Quote\"=\"say \\\"hi\\\"\"\n"
    "\"Str\"=str:\"plain\"\n"
    "\n"
    "; a comment a user left\n"
    "[Software\\\\Alpha\\\\Caf\\xe9] 1695771125\n"
    "#time=1d9f0a1b2c3d4e5\n"
    "#class=\"Kind\"\n"
    "  \"Name\" = \"caf\\x00e9a and raw caf\xc3\xa9\"\r\n"
    "\"Ctl\"=\"tab\\tnl\\noct\\001\\x\"\n"
    "\n"
    "[Software\\\\Gamma\\\\Deep\\\\Leaf] 1695771125\n"
    "#time=1d9f0a1b2c3d4e5\n"
    "\"Q\"=hex(b):01,00,00,00,00,00,00,00\n";

KeyPath P(std::initializer_list<std::u16string> parts) { return KeyPath(parts); }

std::string Wide(const std::u16string& text) {  // UTF-16LE with the terminating zero
  std::string out;
  // The low byte goes first, so U+20AC becomes AC 20, and Wide(u"b") as a whole is 62 00 00 00.
  for (char16_t c : text) out += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  return out + std::string(2, '\0');
}

// Long and Multi hold one list in two notations, bytes and quoted text, and must give the same 18
// bytes: eight characters of two bytes, inner zeros included, plus the closing zero. For the
// quoted forms the reader adds that closing zero itself. Dw shows the byte order of numbers:
// 0000002a is held as 2a 00 00 00.
TEST(Hive, ReadsEveryValueForm) {
  Hive hive(kFile, "system.reg");
  EXPECT_EQ(hive.arch(), "win64");
  const KeyPath alpha = P({u"Software", u"Alpha"});
  const KeyPath cafe = P({u"Software", u"Alpha", u"Caf\u00e9"});
  struct Case {
    KeyPath key;
    std::u16string name;
    uint32_t type;
    std::string data;
  } cases[] = {
      {alpha, u"", kRegSz, Wide(u"default")},
      {alpha, u"Bin", kRegBinary, "\x01\x02\xff"},
      {alpha, u"Dw", kRegDword, std::string("\x2a\0\0\0", 4)},
      {alpha, u"Expand", kRegExpandSz, Wide(u"%SystemRoot%\\temp")},
      {alpha, u"Long", kRegMultiSz, Wide(std::u16string(u"one\0two\0", 8))},
      {alpha, u"Multi", kRegMultiSz, Wide(std::u16string(u"one\0two\0", 8))},
      {alpha, u"Path", kRegSz, Wide(u"C:\\Program Files")},
      {alpha, u"Quote", kRegSz, Wide(u"say \"hi\"")},
      {alpha, u"Str", kRegSz, Wide(u"plain")},
      {cafe, u"name", kRegSz, Wide(u"caf\u00e9a and raw caf\u00e9")},
      {cafe, u"Ctl", kRegSz, Wide(u"tab\tnl\noct\001x")},
      {P({u"Software", u"Gamma", u"Deep", u"Leaf"}), u"Q", 11, std::string("\1\0\0\0\0\0\0\0", 8)},
  };
  for (const Case& c : cases) {
    Hive::Value v;
    // A missing value ends the test here, as v would hold nothing to compare. The name is narrowed
    // to one byte per character, which touches only the failure message.
    ASSERT_TRUE(hive.GetValue(c.key, c.name, &v)) << std::string(c.name.begin(), c.name.end());
    EXPECT_EQ(v.type, c.type);
    EXPECT_EQ(v.data, c.data) << std::string(c.name.begin(), c.name.end());
  }
}

// Raw bytes that are not UTF-8 read as U+FFFD, one for each such byte, as
// Wine reads them; a lead byte F5 to FF starts no sequence.
TEST(Hive, RawBytesOutsideUtf8ReadAsReplacementCharacters) {
  // In F5 the two bytes after the bad lead are stray continuation bytes, so three replacements
  // come out and the z survives. Cut stops after two bytes of a three-byte sequence: the quote
  // behind them must still close the string and not be taken for the third byte.
  const std::string file = std::string(kFile) +
                           "\n[Software\\\\Raw] 1695771125\n"
                           "\"F5\"=\"a\xF5\x80\x80z\"\n"
                           "\"Cut\"=\"\xE2\x82\"\n";
  Hive hive(file, "system.reg");
  Hive::Value v;
  ASSERT_TRUE(hive.GetValue(P({u"Software", u"Raw"}), u"F5", &v));
  EXPECT_EQ(v.data, Wide(u"a\uFFFD\uFFFD\uFFFDz"));
  ASSERT_TRUE(hive.GetValue(P({u"Software", u"Raw"}), u"Cut", &v));
  EXPECT_EQ(v.data, Wide(u"\uFFFD\uFFFD"));
}

// Case folding has to reach past ASCII: the file spells the last letter of the key as \xe9, and a
// lookup with U+00C9 must find it.
TEST(Hive, NamesMatchRegardlessOfCase) {
  Hive hive(kFile, "system.reg");
  Hive::Value v;
  EXPECT_TRUE(hive.GetValue(P({u"SOFTWARE", u"alpha"}), u"PATH", &v));
  EXPECT_TRUE(hive.GetValue(P({u"software", u"ALPHA", u"CAF\u00c9"}), u"NAME", &v));
  // A name must match over its whole length. Pat and Alph are beginnings of names that exist,
  // which a prefix comparison would accept.
  EXPECT_FALSE(hive.GetValue(P({u"Software", u"Alpha"}), u"Pat", &v));
  EXPECT_FALSE(hive.GetValue(P({u"Software", u"Alph"}), u"Path", &v));

  EXPECT_TRUE(hive.HasKey(P({u"software", u"gamma"})));  // implied by the key below it
  EXPECT_TRUE(hive.HasKey(P({u"Software", u"Gamma", u"DEEP"})));
  EXPECT_FALSE(hive.HasKey(P({u"Software", u"Gam"})));
  EXPECT_FALSE(hive.HasKey(P({u"Software", u"Gamma", u"Deep", u"Leaf", u"X"})));
  // Q belongs to Leaf, two levels down. A lookup in a key that is only implied finds nothing and
  // does not search the keys below it.
  EXPECT_FALSE(hive.GetValue(P({u"Software", u"Gamma"}), u"Q", &v));
}

TEST(Hive, ListsEachValueNameOnceAsWritten) {
  // Wine's menu builder names its values by host paths, escapes and all; a
  // hand edit may repeat a name in another case (Wine keeps the last).
  const std::string text = std::string(
      "WINE REGISTRY Version 2\n"
      ";; All keys relative to REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000\n"
      "\n"
      "[Software\\\\Wine\\\\MenuFiles] 1695771125\n"
      "#time=1d9f0a1b2c3d4e5\n"
      "\"\\\\\\\\?\\\\unix\\\\home\\\\me\\\\a.desktop\"=\"C:\\\\a.lnk\"\n"
      "\"Caf\\x00e9.menu\"=\"C:\\\\b.lnk\"\n"
      "\"CAF\\x00c9.MENU\"=\"C:\\\\c.lnk\"\n"
      "@=\"default\"\n");
  Hive hive(text, "user.reg");
  // The second spelling of the menu name adds no entry; the first one keeps its place and its
  // letters. The default value, written @ in the file, is listed under the empty name.
  const std::vector<std::u16string> names = hive.ValueNames(P({u"software", u"wine", u"menufiles"}));
  EXPECT_EQ(names, (std::vector<std::u16string>{u"\\\\?\\unix\\home\\me\\a.desktop",
                                                 u"Caf\u00e9.menu", u""}));
  // A missing key and a key that is only implied both give an empty list, not an error.
  EXPECT_TRUE(hive.ValueNames(P({u"Software", u"Wine", u"Missing"})).empty());
  EXPECT_TRUE(Hive(kFile, "system.reg").ValueNames(P({u"Software", u"Gamma"})).empty());
}

// kFile holds a user's comment, uneven spacing, a CR LF line end and raw UTF-8 next to escapes, so
// a writer that rebuilt lines from parsed values would fail here.
TEST(Hive, SavesUntouchedTextByteForByte) {
  EXPECT_EQ(Hive(kFile, "system.reg").Serialize(), kFile);
  // sizeof counts the terminating zero, so taking off 2 drops that zero and the last newline.
  // Saving must not put the newline back.
  std::string no_final_newline = std::string(kFile, sizeof kFile - 2);
  EXPECT_EQ(Hive(no_final_newline, "x").Serialize(), no_final_newline);
}

// Replaces `from` (which must occur once) with `to` in a copy of kFile.
std::string Edited(const std::string& from, const std::string& to) {
  std::string text = kFile;
  // These checks only record a failure. If the text is not found, the replace below throws
  // std::out_of_range, so no test goes on with an unedited copy.
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

TEST(Hive, ChangingAValueRewritesOnlyItsDataAndTheKeyTime) {
  Hive hive(kFile, "system.reg");
  // The key and the name are given in another case than the file's. The expected text keeps the
  // file's spelling of both, so an edit must not write the caller's.
  hive.SetString(P({u"SOFTWARE", u"alpha"}), u"path", kRegSz, u"D:\\Other \"x\"", kNow);
  std::string expected = Edited("\"Path\"=\"C:\\\\Program Files\"\n",
                                "\"Path\"=\"D:\\\\Other \\\"x\\\"\"\n");
  // The header is part of the searched text because all three keys of kFile carry the same time;
  // only Alpha's may change.
  const std::string old_stamp = "[Software\\\\Alpha] 1695771125\n#time=1d9f0a1b2c3d4e5";
  expected.replace(expected.find(old_stamp), old_stamp.size(),
                   std::string("[Software\\\\Alpha] ") + kNowSeconds + "\n" + kNowTime);
  EXPECT_EQ(hive.Serialize(), expected);

  // Spacing around '=' and the CR LF line end of an odd line survive.
  Hive other(kFile, "system.reg");
  other.SetString(P({u"Software", u"Alpha", u"caf\u00e9"}), u"NAME", kRegSz, u"x", kNow);
  std::string text = other.Serialize();
  EXPECT_NE(text.find("  \"Name\" = \"x\"\n\"Ctl\""), std::string::npos) << text;
}

TEST(Hive, DeletingAValueTakesOutItsLinesOnlyAndStampsTheKey) {
  Hive hive(kFile, "system.reg");
  // Continuation lines go with their value; the name matches in any case.
  EXPECT_TRUE(hive.DeleteValue(P({u"SOFTWARE", u"alpha"}), u"LONG", kNow));
  std::string expected = Edited(
      "\"Long\"=hex(7):6f,00,6e,00,65,00,00,00,74,00,77,00,6f,00,00,00,\\\n  00,00\n", "");
  const std::string old_stamp = "[Software\\\\Alpha] 1695771125\n#time=1d9f0a1b2c3d4e5";
  expected.replace(expected.find(old_stamp), old_stamp.size(),
                   std::string("[Software\\\\Alpha] ") + kNowSeconds + "\n" + kNowTime);
  EXPECT_EQ(hive.Serialize(), expected);

  // Deleting what is not there returns false, whether the value or the whole key is missing.
  EXPECT_FALSE(hive.DeleteValue(P({u"Software", u"Alpha"}), u"Long", kNow)) << "already gone";
  EXPECT_FALSE(hive.DeleteValue(P({u"Software", u"Nowhere"}), u"Long", kNow));
  Hive::Value value;
  // Multi stands right behind the removed lines, so reading it shows that values after a deletion
  // are still found at their new place.
  EXPECT_TRUE(hive.GetValue(P({u"Software", u"Alpha"}), u"Multi", &value));
}

// Keys sort with their subkeys directly behind them: Sub follows its parent and comes before Beta,
// and Beta comes before Gamma. Values sort by name, so Mid lands between Long and Multi.
TEST(Hive, NewValuesAndKeysGoWhereWineSortsThem) {
  Hive hive(kFile, "system.reg");
  hive.SetString(P({u"Software", u"Alpha"}), u"Mid", kRegSz, u"m", kNow);
  // Zed becomes the last value of Alpha and must go in before the blank line and the user's
  // comment, so that the comment stays in front of the key it precedes.
  hive.SetString(P({u"Software", u"Alpha"}), u"Zed", kRegExpandSz, u"%z%", kNow);
  hive.SetString(P({u"Software", u"Beta"}), u"", kRegSz, u"b", kNow);
  hive.SetString(P({u"Software", u"Alpha", u"Caf\u00e9", u"Sub"}), u"S", kRegSz, u"s", kNow);
  // The missing parent Zulu gets no header of its own; the header of Empty implies it, just as
  // Leaf implies Gamma in kFile.
  EXPECT_TRUE(hive.AddKey(P({u"Software", u"Zulu", u"Empty"}), kNow));
  EXPECT_FALSE(hive.AddKey(P({u"software", u"gamma"}), kNow));  // implied: exists already
  std::string text = hive.Serialize();

  const std::string stamp = std::string("] ") + kNowSeconds + "\n" + kNowTime + "\n";
  const char* in_order[] = {
      "\"Long\"=", "\"Mid\"=\"m\"\n\"Multi\"=", "\"Str\"=str:\"plain\"\n\"Zed\"=str(2):\"%z%\"\n\n; a comment",
      "\"Ctl\"=\"tab\\tnl\\noct\\001\\x\"\n\n[Software\\\\Alpha\\\\Caf\\xe9\\\\Sub",
      "[Software\\\\Alpha\\\\Caf\\xe9\\\\Sub] 1700000000\n#time=1da1747c66d0000\n\"S\"=\"s\"\n\n"
      "[Software\\\\Beta] 1700000000\n#time=1da1747c66d0000\n@=\"b\"\n\n[Software\\\\Gamma",
      "\"Q\"=hex(b):01,00,00,00,00,00,00,00\n\n[Software\\\\Zulu\\\\Empty" ,
  };
  // The search resumes at the start of the previous match, not behind it, because neighbouring
  // pieces overlap: the third ends with the Sub header that the fourth begins with.
  size_t pos = 0;
  for (const char* piece : in_order) {
    size_t at = text.find(piece, pos);
    ASSERT_NE(at, std::string::npos) << piece << "\n---\n" << text;
    pos = at;
  }
  // The last key ends right after its time line, with one newline and no blank line behind it.
  const std::string last = "\n\n[Software\\\\Zulu\\\\Empty" + stamp;
  EXPECT_EQ(text.substr(text.size() - last.size()), last);

  Hive again(text, "again");  // what we write, we read
  Hive::Value v;
  ASSERT_TRUE(again.GetValue(P({u"software", u"beta"}), u"", &v));
  EXPECT_EQ(v.data, Wide(u"b"));
  EXPECT_TRUE(again.HasKey(P({u"Software", u"Zulu", u"Empty"})));
}

// Adding a key also adds blank lines around it, before the next key or after the last one, and
// removal has to take out exactly those. The refused calls must leave no mark either, such as a
// new time on Alpha.
TEST(Hive, RemovingTheKeysItAddedGivesBackTheFileByteForByte) {
  Hive hive(kFile, "system.reg");
  ASSERT_TRUE(hive.AddKey(P({u"Software", u"Beta"}), kNow));          // between two keys
  ASSERT_TRUE(hive.AddKey(P({u"Software", u"Zulu"}), kNow));          // after the last
  ASSERT_TRUE(hive.AddKey(P({u"Software", u"Zulu", u"Below"}), kNow));
  EXPECT_FALSE(hive.RemoveEmptyKey(P({u"Software", u"Zulu"}), kNow)) << "a key below it";
  EXPECT_FALSE(hive.RemoveEmptyKey(P({u"Software", u"Alpha"}), kNow)) << "values in it";
  EXPECT_FALSE(hive.RemoveEmptyKey(P({u"Software", u"Gamma"}), kNow)) << "only implied, keys below";
  EXPECT_FALSE(hive.RemoveEmptyKey(P({u"Software", u"Missing"}), kNow));
  // The lower key has to go first: Zulu was refused above while Below existed, and is accepted
  // once it is gone.
  EXPECT_TRUE(hive.RemoveEmptyKey(P({u"software", u"zulu", u"BELOW"}), kNow));
  EXPECT_TRUE(hive.RemoveEmptyKey(P({u"Software", u"Zulu"}), kNow));
  EXPECT_TRUE(hive.RemoveEmptyKey(P({u"Software", u"Beta"}), kNow));
  ASSERT_TRUE(hive.AddKey(P({u"Software", u"New", u"Leaf"}), kNow));  // "New" only implied
  // Removing Leaf takes away the only header that implied New, yet New must go on existing until
  // its own removal. Only then can the text equal kFile again.
  EXPECT_TRUE(hive.RemoveEmptyKey(P({u"Software", u"New", u"Leaf"}), kNow));
  EXPECT_TRUE(hive.HasKey(P({u"Software", u"New"}))) << "an empty key stays a key";
  EXPECT_TRUE(hive.RemoveEmptyKey(P({u"Software", u"New"}), kNow));
  EXPECT_EQ(hive.Serialize(), kFile);
  EXPECT_FALSE(hive.HasKey(P({u"Software", u"Zulu"})));
}

TEST(Hive, DwordsAreWrittenAsWineWritesThem) {
  Hive hive(kFile, "system.reg");
  // The data is in memory order, lowest byte first, while the file shows the number: ff a0 02 01
  // is written as 0102a0ff, in lower case and padded to eight digits.
  const Hive::Value number{kRegDword, std::string("\xff\xa0\x02\x01", 4)};
  hive.SetValue(P({u"Software", u"Alpha"}), u"DW", number, kNow);  // replaces "Dw"
  hive.SetValue(P({u"Software", u"Beta"}), u"NoModify", {kRegDword, std::string("\1\0\0\0", 4)},
                kNow);
  const std::string text = hive.Serialize();
  // The name keeps the file's spelling Dw although the caller wrote DW.
  EXPECT_NE(text.find("\"Dw\"=dword:0102a0ff\n"), std::string::npos) << text;
  EXPECT_NE(text.find(std::string("[Software\\\\Beta] ") + kNowSeconds + "\n" + kNowTime +
                      "\n\"NoModify\"=dword:00000001\n"),
            std::string::npos)
      << text;
  Hive again(text, "again");
  Hive::Value v;
  ASSERT_TRUE(again.GetValue(P({u"Software", u"Alpha"}), u"dw", &v));
  EXPECT_EQ(v.type, kRegDword);
  EXPECT_EQ(v.data, number.data);
}

// Each type in the form Wine saves it in, and read back to the same bytes.
TEST(Hive, ValuesOfEveryTypeAreWrittenAsWineWritesThem) {
  // Thirty bytes are enough to force a second line. At three columns a byte, 22 bytes reach column
  // 74 and 23 reach 77, the first to pass 76, so 23 go on the first line and 7 on the next.
  const std::string long_bytes(30, '\x5a');
  struct Case {
    Hive::Value value;
    std::string written;
  } cases[] = {
      {{kRegSz, Wide(u"C:\\x")}, "\"C:\\\\x\""},
      {{kRegExpandSz, Wide(u"%WINDIR%")}, "str(2):\"%WINDIR%\""},
      {{kRegMultiSz, Wide(std::u16string(u"one\0two\0", 8))}, "str(7):\"one\\0two\\0\""},
      // A string type without its zero at the end, or of an odd length, stays bytes.
      {{kRegSz, std::string("a\0b\0", 4)}, "hex(1):61,00,62,00"},
      {{kRegSz, std::string("a\0\0", 3)}, "hex(1):61,00,00"},
      {{kRegBinary, std::string("\x01\xff\0", 3)}, "hex:01,ff,00"},
      {{kRegBinary, ""}, "hex:"},
      {{kRegDword, std::string("\1\0\0", 3)}, "hex(4):01,00,00"},
      {{kRegQword, std::string("\1\0\0\0\0\0\0\x80", 8)}, "hex(b):01,00,00,00,00,00,00,80"},
      // "V"= and hex: take 8 columns; the line breaks after the comma that
      // passes column 76, and the next goes on from column 2.
      {{kRegBinary, long_bytes},
       "hex:5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,\\\n"
       "  5a,5a,5a,5a,5a,5a,5a"},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh hive, so its value is the only one in the text and the search below
    // cannot hit another.
    Hive hive(Hive::EmptyText("REGISTRY\\\\Machine", "win64"), "fresh");
    hive.SetValue(P({u"K"}), u"V", c.value, kNow);
    const std::string text = hive.Serialize();
    EXPECT_NE(text.find("\"V\"=" + c.written + "\n"), std::string::npos) << text;
    Hive again(text, "again");
    Hive::Value v;
    ASSERT_TRUE(again.GetValue(P({u"K"}), u"V", &v)) << text;
    // The type must survive the hex form too: hex(1) reads back as kRegSz with exactly the bytes
    // given, so 61 00 62 00 gains no closing zero on the way.
    EXPECT_EQ(v.type, c.value.type) << text;
    EXPECT_EQ(v.data, c.value.data) << text;
  }
}

TEST(Hive, WritesEscapesThatReadBackTheSame) {
  // An escape is written short unless the next character would be read as part of it. A zero
  // before the digit 1 becomes \000 but before x only \0, and U+00E9 is padded to \x00e9 before a
  // but stays \xe9 before g.
  struct Case {
    std::u16string text;
    std::string written;
  } cases[] = {
      {u"C:\\a \"b\"", "\"C:\\\\a \\\"b\\\"\""},
      {u"caf\u00e9", "\"caf\\xe9\""},
      {u"\u00e9a\u00e9g", "\"\\x00e9a\\xe9g\""},  // padded before a hex digit
      {u"\u20ac", "\"\\x20ac\""},
      {std::u16string(u"a\0" u"1\0x\x1b\t", 7), "\"a\\0001\\0x\\e\\t\""},
      {u"[x]", "\"[x]\""},
  };
  for (const Case& c : cases) {
    Hive hive(Hive::EmptyText("REGISTRY\\\\Machine", "win64"), "fresh");
    hive.SetString(P({u"K"}), u"V", kRegSz, c.text, kNow);
    std::string text = hive.Serialize();
    EXPECT_NE(text.find("\"V\"=" + c.written + "\n"), std::string::npos) << text;
    Hive::Value v;
    ASSERT_TRUE(Hive(text, "again").GetValue(P({u"K"}), u"V", &v));
    EXPECT_EQ(v.data, Wide(c.text)) << c.written;
  }
  // With an empty architecture the header has no #arch line.
  Hive hive(Hive::EmptyText("REGISTRY\\\\Machine", ""), "fresh");
  // In a key name the brackets are escaped, as a bare ] would end the name; in a value, as in the
  // [x] case above, they stay plain. The two backslashes after \] separate the parts, and \xe9 is
  // the second part.
  hive.SetString(P({u"A[1]", u"\u00e9"}), u"", kRegSz, u"", kNow);
  EXPECT_EQ(hive.Serialize(),
            "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n"
            "[A\\[1\\]\\\\\\xe9] 1700000000\n#time=1da1747c66d0000\n@=\"\"\n");
}

TEST(Hive, RefusesWhatItCannotParse) {
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {"", "x: line 1: not a Wine registry file"},
      {"WINE REGISTRY Version 1\n", "x: line 1: not a Wine registry file"},
      {"REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software]\n", "x: line 1: not a Wine registry file"},
      {"WINE REGISTRY Version 2\n\"A\"=\"b\"\n", "x: line 2: value before the first key"},
      {"WINE REGISTRY Version 2\n#arch=arm\n", "x: line 2: unknown architecture arm"},
      {"WINE REGISTRY Version 2\n[A\\\\B 12\n", "x: line 2: unterminated key name"},
      {"WINE REGISTRY Version 2\n[A\\\\\\\\B]\n", "x: line 2: empty key name"},
      {"WINE REGISTRY Version 2\n[A] 12 x\n", "x: line 2: text after the key's time"},
      {"WINE REGISTRY Version 2\n[A]\n\"B=\"c\"\n", "x: line 3: missing '=' after the value name"},
      {"WINE REGISTRY Version 2\n[A]\n\"B\n", "x: line 3: unterminated value name"},
      {"WINE REGISTRY Version 2\n[A]\n\"B\"=\"c\n", "x: line 3: unterminated string"},
      {"WINE REGISTRY Version 2\n[A]\n\"B\"=\"c\" d\n", "x: line 3: text after the closing quote"},
      {"WINE REGISTRY Version 2\n[A]\n\"B\"=dword:xyz\n", "x: line 3: bad dword"},
      {"WINE REGISTRY Version 2\n[A]\n\"B\"=hex:01,zz\n", "x: line 3: bad hex data"},
      {"WINE REGISTRY Version 2\n[A]\n\"B\"=hex:123\n", "x: line 3: hex byte out of range"},
      {"WINE REGISTRY Version 2\n[A]\n\"B\"=hex(2:00\n", "x: line 3: bad hex type"},
      {"WINE REGISTRY Version 2\n[A]\n\"B\"=blob:00\n", "x: line 3: unknown value type"},
      {"WINE REGISTRY Version 2\n[A]\n\"B\"=hex:00,\\\n", "x: line 3: hex data continued past the end of the file"},
      {"WINE REGISTRY Version 2\n[A]\n\"B\"=\"c\"\ngarbage\n", "x: line 4: unrecognised line"},
      {std::string(kFile).substr(0, std::string(kFile).find("say") + 5),
       "x: line 16: unterminated string"},  // cut short
  };
  for (const Case& c : cases) {
    try {
      // Parsing happens in the constructor, so no other call is needed to raise the error.
      // Reaching the next statement means the text was accepted; that is recorded and the
      // remaining cases still run.
      Hive hive(c.text, "x");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

}  // namespace
}  // namespace posix
}  // namespace platform
