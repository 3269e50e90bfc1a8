/*
 * Runs the command-line parser over tables of argument lists in both option styles, and checks
 * either the settings it yields or the exact text of its refusal. Accepted and refused forms have
 * a table each, so a new spelling or rule is usually one more row. The other tests cover the
 * option only one style takes, the options text kept for the log, and the help, version and usage
 * texts, which must stay in step with the parser. Refusals are compared whole, so rewording a
 * message means changing its row here.
 */
#include "setup/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace setup {
namespace {

// A row states every setting the loop compares, so values left at their defaults are checked too:
// the `--list` row also proves that unattended, accept_license and quiet stay false and that no
// log file is set.
struct Accepted {
  OptionStyle style;
  std::vector<std::string> args;
  Action action;
  bool unattended, accept_license, quiet;
  std::string log_file;
};

TEST(CommandLine, AcceptedForms) {
  const OptionStyle gnu = OptionStyle::kGnu, win = OptionStyle::kWindows;
  // Help and version also lift the rules on combinations. In the last row `/list` with `--log x`
  // would be refused, but `/Help` takes over the action, so the line is accepted and log_file
  // still holds "x". In the same way `--unattended --version` needs no licence.
  const Accepted cases[] = {
      {gnu, {}, Action::kInstall, false, false, false, ""},
      {gnu, {"--unattended", "--accept-license"}, Action::kInstall, true, true, false, ""},
      {gnu, {"--log", "run.log"}, Action::kInstall, false, false, false, "run.log"},
      {gnu, {"--log=a b.log", "--quiet"}, Action::kInstall, false, false, true, "a b.log"},
      // A file name that looks like an option is still the file.
      {gnu, {"--log", "--list"}, Action::kInstall, false, false, false, "--list"},
      {gnu, {"--list"}, Action::kList, false, false, false, ""},
      {gnu, {"--verify", "--verify"}, Action::kVerify, false, false, false, ""},
      // Uninstalling accepts no licence, so it needs none.
      {gnu, {"--uninstall", "--unattended"}, Action::kUninstall, true, false, false, ""},
      // Help and version win over whatever else is asked.
      {gnu, {"--uninstall", "-h"}, Action::kHelp, false, false, false, ""},
      {gnu, {"--version", "--help"}, Action::kHelp, false, false, false, ""},
      {gnu, {"--unattended", "--version"}, Action::kVersion, true, false, false, ""},
      {win, {"/UNATTENDED", "/Accept-License", "/LOG=C:\\x.log"}, Action::kInstall, true, true,
       false, "C:\\x.log"},
      {win, {"/log:C:\\y.log", "/Quiet"}, Action::kInstall, false, false, true, "C:\\y.log"},
      {win, {"--UNINSTALL"}, Action::kUninstall, false, false, false, ""},
      {win, {"/?"}, Action::kHelp, false, false, false, ""},
      {win, {"/VERSION"}, Action::kVersion, false, false, false, ""},
      {win, {"/list", "--log", "x", "/Help"}, Action::kHelp, false, false, false, "x"},
  };
  // The arguments are joined into `shown` so that a failure names its row, since all rows share
  // the same checks.
  for (const Accepted& c : cases) {
    const std::vector<std::string>& args = c.args;
    const ParsedCommandLine parsed = ParseCommandLine(args, c.style);
    std::string shown;
    for (const std::string& a : args) shown += a + " ";
    // Stops the whole test at the first refused row, because the settings of a refused command
    // line are not worth comparing.
    ASSERT_TRUE(parsed.ok) << shown << "-> " << parsed.error;
    EXPECT_EQ(parsed.settings.action, c.action) << shown;
    EXPECT_EQ(parsed.settings.unattended, c.unattended) << shown;
    EXPECT_EQ(parsed.settings.accept_license, c.accept_license) << shown;
    EXPECT_EQ(parsed.settings.quiet, c.quiet) << shown;
    EXPECT_EQ(parsed.settings.log_file, c.log_file) << shown;
  }
}

TEST(CommandLine, OnlyTheLinuxProgramWaitsForWine) {
  const ParsedCommandLine linux_run =
      ParseCommandLine({"--after-wine", "--uninstall"}, OptionStyle::kGnu);
  ASSERT_TRUE(linux_run.ok);
  EXPECT_TRUE(linux_run.settings.after_wine);
  EXPECT_EQ(linux_run.settings.action, Action::kUninstall);
  EXPECT_FALSE(ParseCommandLine({"--uninstall"}, OptionStyle::kGnu).settings.after_wine);
  // The Windows style refuses the option with the same words as a misspelt one, and its help must
  // leave it out, so that help never offers what the parser rejects.
  EXPECT_EQ(ParseCommandLine({"--after-wine"}, OptionStyle::kWindows).error,
            "unrecognized option '--after-wine'");
  EXPECT_NE(HelpText(OptionStyle::kGnu).find("--after-wine"), std::string::npos);
  EXPECT_EQ(HelpText(OptionStyle::kWindows).find("--after-wine"), std::string::npos);
}

TEST(CommandLine, OptionsAreKeptAsGivenForTheLog) {
  // The arguments are joined in the order given with one space between them, the option's value
  // included: three arguments become one string.
  EXPECT_EQ(ParseCommandLine({"--log", "f.log", "--quiet"}, OptionStyle::kGnu).settings.options,
            "--log f.log --quiet");
}

// Shared by three rows: the acceptance alone, with a log, and with an uninstallation. The two
// literals join into a single line, so the space ending the first one is part of the expected
// text.
const char kAcceptAlone[] =
    "--accept-license is for an unattended run only (with --unattended); without it the licence "
    "is shown and asked about";

struct Refused {
  OptionStyle style;
  std::vector<std::string> args;
  std::string error;
};

TEST(CommandLine, RefusedForms) {
  const OptionStyle gnu = OptionStyle::kGnu, win = OptionStyle::kWindows;
  // The wording depends on how the argument starts. In the GNU style two dashes and a name make an
  // option, so `--frobnicate` is unrecognized, while `-x`, `/S` and a bare `--` are unexpected
  // arguments. In the Windows style `/S` counts as an option. Messages quote the argument as
  // typed, `--log=` with its equals sign.
  const Refused cases[] = {
      {gnu, {"--frobnicate"}, "unrecognized option '--frobnicate'"},
      // Slash forms and letter case belong to the Windows build.
      {gnu, {"/S"}, "unexpected argument '/S'"},
      {gnu, {"--LIST"}, "unrecognized option '--LIST'"},
      {win, {"/S"}, "unrecognized option '/S'"},
      {gnu, {"-x"}, "unexpected argument '-x'"},
      {gnu, {"extra"}, "unexpected argument 'extra'"},
      {gnu, {"--"}, "unexpected argument '--'"},
      {gnu, {"--log"}, "option '--log' needs a file name"},
      {gnu, {"--log="}, "option '--log=' needs a file name"},
      {win, {"/LOG"}, "option '/LOG' needs a file name"},
      {gnu, {"--log", "a", "--log", "b"}, "the log file is given twice"},
      {gnu, {"--quiet=yes"}, "option '--quiet=yes' takes no value"},
      {gnu, {"--list", "--uninstall"}, "--list and --uninstall cannot be used together"},
      {gnu, {"--list", "--log", "x"}, "--log cannot be used with --list, which writes nothing"},
      {gnu, {"--verify", "--log=x"}, "--log cannot be used with --verify, which writes nothing"},
      {gnu, {"--unattended"},
       "--unattended installs only with --accept-license: the licence must be accepted "
       "knowingly (--list shows it)"},
      // An acceptance that a run showing the licence would ignore.
      {gnu, {"--accept-license"}, kAcceptAlone},
      {gnu, {"--accept-license", "--log", "x"}, kAcceptAlone},
      {win, {"/ACCEPT-LICENSE", "/UNINSTALL"}, kAcceptAlone},
      // A malformed option is refused even beside --help.
      {gnu, {"--help", "--bogus"}, "unrecognized option '--bogus'"},
  };
  for (const Refused& c : cases) {
    const ParsedCommandLine parsed = ParseCommandLine(c.args, c.style);
    // Neither check ends the loop, so one failing row does not hide the others.
    EXPECT_FALSE(parsed.ok) << c.error;
    EXPECT_EQ(parsed.error, c.error);
  }
}

// --version names the program and what this setup file installs, read only
// when asked for.
TEST(CommandLine, VersionNamesTheCarriedProduct) {
  // Counts how often a title is read over the whole test, whichever callable does the reading.
  int reads = 0;
  const auto title = [&](std::string text) {
    // The counter is captured by reference so that all callables share it, but the text by value,
    // because the parameter is gone once `title` has returned.
    return [&reads, text] {
      ++reads;
      return text;
    };
  };
  Answer answer;
  ASSERT_TRUE(AnswerWithoutRunning(ParseCommandLine({"--version"}, OptionStyle::kGnu),
                                   OptionStyle::kGnu, title("Suite 1"), &answer));
  EXPECT_EQ(answer.text, "setup 1.0\nInstalls: Suite 1\n");
  EXPECT_EQ(answer.exit_code, 0);
  ASSERT_TRUE(AnswerWithoutRunning(ParseCommandLine({"/VERSION"}, OptionStyle::kWindows),
                                   OptionStyle::kWindows, title(""), &answer));
  EXPECT_EQ(answer.text, "setup 1.0\nThis setup file carries no readable product title.\n");
  // Two version answers, two reads. The help answer and the listing below must leave the count
  // there.
  EXPECT_EQ(reads, 2);
  ASSERT_TRUE(AnswerWithoutRunning(ParseCommandLine({"--help"}, OptionStyle::kGnu),
                                   OptionStyle::kGnu, title("Suite 1"), &answer));
  // A listing is a real run, so nothing is answered here.
  EXPECT_FALSE(AnswerWithoutRunning(ParseCommandLine({"--list"}, OptionStyle::kGnu),
                                    OptionStyle::kGnu, title("Suite 1"), &answer));
  EXPECT_EQ(reads, 2);
}

TEST(CommandLine, HelpListsEveryOptionAndExitCode) {
  for (OptionStyle style : {OptionStyle::kGnu, OptionStyle::kWindows}) {
    const std::string help = HelpText(style);
    for (const char* option : {"--unattended", "--accept-license", "--log FILE", "--list",
                               "--verify", "--uninstall", "--quiet", "--help", "--version"}) {
      EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    // The search wants a line starting with two spaces, the digit and two more spaces, so a digit
    // elsewhere in the help does not count. The bounds follow ExitCode, 0 to 7; a new code needs a
    // higher one.
    for (char code = '0'; code <= '7'; ++code) {
      EXPECT_NE(help.find(std::string("\n  ") + code + "  "), std::string::npos) << code;
    }
    // Checks both directions at once: slash forms must appear in the Windows help and be absent
    // from the GNU one.
    EXPECT_EQ(help.find("/UNATTENDED") != std::string::npos, style == OptionStyle::kWindows);
  }
  EXPECT_EQ(UsageError("unrecognized option '--x'", OptionStyle::kGnu),
            "setup: unrecognized option '--x'\nUsage: setup [OPTION]...\n"
            "Try 'setup --help' for more information.\n");
}

}  // namespace
}  // namespace setup
