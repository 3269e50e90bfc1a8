/*
 * Checks the path rules with tables of inputs and expected results, with no disk access. Parsed
 * paths are compared through ToString, so the parsing cases also cover how a drive and its names
 * are joined. Refused paths are checked both for the error and for leaving the output alone. Bytes
 * above 0x7F appear in the parsing, pattern and name checks because the text is Windows-1252, not
 * UTF-8.
 */
#include "platform/posix/windows_path.h"

#include <gtest/gtest.h>

namespace platform {
namespace posix {
namespace {

TEST(WindowsPath, Parse) {
  WindowsPath current;
  current.drive = 'C';
  // Two levels deep, so one ".." leaves a name behind while four of them run past the root.
  current.names = {"work", "sub"};
  struct Case {
    const char* path;
    const char* full;
  } cases[] = {
      {"C:\\a\\b", "C:\\a\\b"},
      {"c:/a/b", "C:\\a\\b"},  // slash, lower-case drive
      {"D:\\x", "D:\\x"},
      {"\\a", "C:\\a"},  // root of the current drive
      {"/a", "C:\\a"},
      {"a\\b", "C:\\work\\sub\\a\\b"},  // relative
      {".", "C:\\work\\sub"},
      {"..", "C:\\work"},
      {"..\\x\\.\\y", "C:\\work\\x\\y"},
      {"..\\..\\..\\..\\a", "C:\\a"},  // never above the root
      {"C:\\..\\a", "C:\\a"},
      {"C:", "C:\\work\\sub"},  // drive-relative, current drive
      {"C:x", "C:\\work\\sub\\x"},
      {"D:x", "D:\\x"},                       // another drive: its root
      {"a\\\\\\b\\", "C:\\work\\sub\\a\\b"},  // runs of separators, trailing one
      {"name. .", "C:\\work\\sub\\name"},     // last name: trailing dots and spaces
      {"dir.\\f", "C:\\work\\sub\\dir\\f"},   // one trailing period goes anywhere
      {"dir..\\f", "C:\\work\\sub\\dir..\\f"},
      {"dir \\f", "C:\\work\\sub\\dir \\f"},  // a space stays before a separator
      {"dir \\", "C:\\work\\sub\\dir "},
      {"...", "C:\\work\\sub"},
      {"caf\xE9\\\x80", "C:\\work\\sub\\caf\xE9\\\x80"},  // Windows-1252 as is
  };
  for (const Case& c : cases) {
    WindowsPath out;
    // A refused path would leave `out` at its default, so the test stops here instead of comparing
    // a meaningless path.
    ASSERT_EQ(ParseWindowsPath(c.path, current, &out), PathError::kNone) << c.path;
    EXPECT_EQ(out.ToString(), c.full) << c.path;
  }
}

TEST(WindowsPath, ParseRefuses) {
  struct Case {
    // A std::string, unlike the table above, because one case holds a zero byte: from a plain C
    // string only "a" would arrive, and that is a valid name.
    std::string path;
    PathError error;
  } cases[] = {
      {"a<b", PathError::kInvalidName},
      {"a>b", PathError::kInvalidName},
      {"C:\\a:b", PathError::kInvalidName},
      {"a\"b", PathError::kInvalidName},
      {"a|b", PathError::kInvalidName},
      {"C:\\d\\a?b", PathError::kInvalidName},
      {"a*b\\c", PathError::kInvalidName},
      {"a\tb", PathError::kInvalidName},
      {std::string("a\0b", 3), PathError::kInvalidName},
      {"1:\\x", PathError::kInvalidName},
      {"", PathError::kBadPath},
      {"\\\\server\\share\\x", PathError::kBadPath},
      {"//server/share", PathError::kBadPath},
  };
  for (const Case& c : cases) {
    WindowsPath out;
    // One marker name that a failed parse must not clear or add to.
    out.names = {"untouched"};
    EXPECT_EQ(ParseWindowsPath(c.path, WindowsPath(), &out), c.error) << c.path;
    EXPECT_EQ(out.names.size(), 1u);
  }
}

// "*.*" matches "README" only through the retry without ".*", while "*.txt" gets no such retry and
// so needs the period that "txt" lacks. The last case pairs 0xC9 with 0xE9, the two cases of one
// accented letter, so folding ASCII alone would fail it.
TEST(WindowsPath, Patterns) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "setup.inf", true},
      {"*.*", "README", true},
      {"*.*", ".", true},
      {"*.*", "..", true},
      {"*", "a.b.c", true},
      {"*.INF", "setup.inf", true},
      {"*.inf", "setup.ini", false},
      {"readme.*", "README", true},
      {"readme.*", "readme.txt", true},
      {"read?e.*", "ReadMe.1", true},
      {"?", "ab", false},
      {"a*b*c", "aXbYbc", true},
      {"a*b*c", "aXbYbd", false},
      {"*.txt", "txt", false},
      {"Caf\xC9*", "caf\xE9s", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesPattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
  }
}

TEST(WindowsPath, ValidNames) {
  EXPECT_TRUE(IsValidName("Program Files (x86)"));
  // Spaces, punctuation that Windows permits and bytes above 0x7F must all pass.
  EXPECT_TRUE(IsValidName("caf\xE9 \x80 #%&'+,;=@[]^`{}~"));
  // The empty name, each forbidden punctuation character and 0x1F, the last control character
  // below the space.
  for (const char* bad : {"", "a/b", "a\\b", "a\x1F", "a<", "a>", "a:", "a\"", "a|", "a?", "a*"}) {
    EXPECT_FALSE(IsValidName(bad)) << bad;
  }
}

}  // namespace
}  // namespace posix
}  // namespace platform
