/*
 * Holds the string helpers to their edge cases with literal inputs, needing no fixture. Replacing
 * and trimming run through tables of cases, while the message texts are compared word for word, so
 * that a changed wording or a shifted table entry shows here.
 */
#include "setup/strings.h"

#include <gtest/gtest.h>

#include <utility>

namespace setup {
namespace {

TEST(ReplaceAllTest, ReplacesLeftToRightWithoutRescanningInsertedText) {
  struct Case {
    const char* text;
    const char* token;
    const char* replacement;
    const char* expected;
  };
  // Matches are sought in the input alone: in "[A][A]" they stand at 0 and 3, and the "[" put in
  // for the first plays no part in finding the second.
  const Case cases[] = {
      {"[A]\\x\\[A]", "[A]", "C:\\a", "C:\\a\\x\\C:\\a"},
      {"no token here", "[A]", "zzz", "no token here"},
      {"[A][A][A]", "[A]", "", ""},                  // empty replacement removes
      {"[A]", "[A]", "[A][A]", "[A][A]"},            // inserted text is not searched again
      {"[[A]]", "[A]", "A", "[A]"},                  // a token formed across the edges stays
      {"x[A", "[A]", "?", "x[A"},                    // an unfinished token stays
      {"[a] [A]", "[A]", "v", "[a] v"},              // letter case must match
      {"[A][A]", "[A]", "[", "[["},
      {"", "[A]", "v", ""},
      {"abc", "", "v", "abc"},                       // an empty token changes nothing
  };
  for (const Case& c : cases) {
    // All rows fail at this same line, so the inputs are printed to tell which one it was.
    EXPECT_EQ(c.expected, ReplaceAll(c.text, c.token, c.replacement))
        << c.text << " / " << c.token << " / " << c.replacement;
  }
}

TEST(MessageTextsTest, TableHoldsTheProgramsTexts) {
  // This text and the next two also serve as section and key names, by which SetupRun reads the
  // setup script.
  EXPECT_EQ("General", LoadText(TextId::kGeneral));
  EXPECT_EQ("Title", LoadText(TextId::kTitle));
  EXPECT_EQ("Setup", LoadText(TextId::kSetup));
  EXPECT_EQ("This will install %s\r\rDo you wish to continue", LoadText(TextId::kConfirmInstall));
  EXPECT_EQ(
      "An Error occured installing the module \"%s\"\r\rDo you wish to continue with the "
      "installation?",
      LoadText(TextId::kModuleError));
  EXPECT_EQ("Are you sure you want to cancel the installation?", LoadText(TextId::kConfirmCancel));
}

TEST(FormatTextTest, FillsEachPlaceholderOnceAndLeavesArgumentsAlone) {
  // The value is passed twice because each "%s" uses up one argument.
  EXPECT_EQ("A Setup has been terminated. Use A", FormatText("%s Setup has been terminated. Use %s", {"A", "A"}));
  EXPECT_EQ("Title with %s in it!", FormatText("%s!", {"Title with %s in it"}));
  // "100" goes in for "%s", then the pair "%%" gives the single "%".
  EXPECT_EQ("100% sure", FormatText("%s%% sure", {"100"}));
  // An empty argument still uses up its placeholder.
  EXPECT_EQ("This will install \r\r", FormatText("This will install %s\r\r", {""}));
}

TEST(TrimmedTest, TakesTheBlanksOffBothEndsOnly) {
  // "a\r" stays whole because the default blanks are the space and the tab only.
  const std::pair<const char*, const char*> cases[] = {
      {"  a b\t", "a b"}, {"\t\t", ""}, {"", ""}, {"a\r", "a\r"}, {" x ", "x"},
  };
  for (const auto& [text, trimmed] : cases) EXPECT_EQ(trimmed, Trimmed(text)) << text;
  // With "\r" among the blanks, the first and the last character kept are both at 1, which leaves
  // "a".
  EXPECT_EQ("a", Trimmed(" a\r\t", " \t\r"));
}

}  // namespace
}  // namespace setup
