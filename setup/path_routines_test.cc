/*
 * Runs two text helpers over tables of input and expected result, streaming the input into a
 * failure so that its row can be told.
 */
#include "setup/path_routines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>

namespace setup {
namespace {

TEST(PathRoutinesTest, AddBackslash) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "\\"}, {"C:\\a", "C:\\a\\"}, {"C:\\a\\", "C:\\a\\"}, {"C:\\a\\\\", "C:\\a\\\\"}, {"C:", "C:\\"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(expected, AddBackslash(text)) << text;
}

TEST(PathRoutinesTest, StripBrackets) {
  // The row "abc" holds the rule that the outer characters are dropped without being checked for
  // brackets.
  const std::pair<const char*, const char*> cases[] = {
      {"[APPDATA]", "APPDATA"}, {"[ProgramFilesDir]", "ProgramFilesDir"},
      {"[]", ""},               {"[", ""},
      {"", ""},                 {"abc", "b"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(expected, StripBrackets(text)) << text;
}

}  // namespace
}  // namespace setup
