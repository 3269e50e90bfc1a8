#ifndef SETUP_COMMAND_LINE_H_
#define SETUP_COMMAND_LINE_H_

#include <functional>
#include <string>
#include <vector>

#include "setup/settings.h"

namespace setup {

// How options are spelt. Both builds take the GNU long forms ("--log FILE",
// "--log=FILE"); the Windows build also takes "/NAME" forms ("/?",
// "/LOG=FILE") and ignores letter case everywhere.
enum class OptionStyle { kGnu, kWindows };

struct ParsedCommandLine {
  bool ok = false;
  Settings settings;
  std::string error;  // why the command line was refused, one line
};

// The program's version, shown by --version and in the log.
extern const char kSetupVersion[];

// Reads the arguments after the program name. Refuses unknown or malformed
// options, arguments that are not options, two actions at once, a log with
// an action that writes nothing, and an unattended installation without the
// licence accepted, and the licence accepted for a run that shows it.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args, OptionStyle style);

// What the program says without running anything: help, its version, or
// why the command line was refused.
struct Answer {
  int exit_code = 0;
  std::string text;
  bool is_error = false;  // for standard error rather than standard output
};
// True, with `answer` filled, when `parsed` asks for no run. --version names
// the product this setup file installs: `carried_title` reads it (empty when
// the payload cannot be read) and is called for --version only.
bool AnswerWithoutRunning(const ParsedCommandLine& parsed, OptionStyle style,
                          const std::function<std::string()>& carried_title, Answer* answer);

// --help: the options, what each does, and the table of exit codes.
std::string HelpText(OptionStyle style);
// The text shown after a refused command line: the reason and where to look.
std::string UsageError(const std::string& error, OptionStyle style);

}  // namespace setup

#endif  // SETUP_COMMAND_LINE_H_
