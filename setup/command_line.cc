/*
 * Turns the program's arguments into Settings or a single refusal, and answers the runs that need
 * no setup work. Each argument is taken apart by its form, looked up in a table of names and
 * applied to one Settings value in a switch. The first bad argument ends the parsing; rules
 * between options wait until every argument is read, so the order of options does not matter to
 * them. The caller then passes the result to AnswerWithoutRunning, which prints nothing itself: it
 * fills an Answer, or returns false when the settings are to be run.
 */
#include "setup/command_line.h"

#include <cctype>

#include "setup/exit_codes.h"

namespace setup {

const char kSetupVersion[] = "1.0";

namespace {

// A new option needs a value here, a row in kOptions and a case in ParseCommandLine. Without the
// row it is refused as unrecognized; without the case it is accepted and does nothing, as that
// switch has no default.
enum class Option {
  kUnattended, kAcceptLicense, kLog, kList, kVerify, kUninstall, kQuiet, kAllowOutside, kHelp,
  kVersion, kAfterWine,
};

struct OptionName {
  const char* name;
  Option option;
};

// Names stand without dashes and in lower case: the comparison is exact, and Windows names are
// lowered before it, so a capital here could never match there. Shortened names are not accepted.
const OptionName kOptions[] = {
    {"unattended", Option::kUnattended}, {"accept-license", Option::kAcceptLicense},
    {"log", Option::kLog},               {"list", Option::kList},
    {"verify", Option::kVerify},         {"uninstall", Option::kUninstall},
    {"quiet", Option::kQuiet},           {"allow-outside-prefix", Option::kAllowOutside},
    {"help", Option::kHelp},
    {"version", Option::kVersion},       {"after-wine", Option::kAfterWine},
};

std::string Lower(std::string text) {
  // The cast to unsigned char matters for bytes above 127: std::tolower is undefined for negative
  // values other than EOF.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The spelling used in refusals, with dashes in either style. The empty default is not reached
// from ParseCommandLine, which asks only about the three actions named here.
const char* ActionName(Action action) {
  switch (action) {
    case Action::kList: return "--list";
    case Action::kVerify: return "--verify";
    case Action::kUninstall: return "--uninstall";
    default: return "";
  }
}

// One argument taken apart: the option it names and its value, if any.
struct Word {
  bool is_option = false;
  std::string name;
  // Tells "--log=" (a value given, but empty) from "--log" (none given): the first is refused, the
  // second may take the next argument.
  bool has_value = false;
  std::string value;
  bool slash_form = false;
};

// Takes one argument apart without knowing which options exist. In Windows style "/LOG:C:\a.txt"
// is cut at its first colon only, giving the name "log" and the value "C:\a.txt". An argument that
// is no option comes back with is_option false; a lone "--" or "/" is one of these.
Word Split(const std::string& arg, OptionStyle style) {
  Word word;
  std::string body;
  if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
    body = arg.substr(2);
  } else if (arg == "-h" || (style == OptionStyle::kWindows && (arg == "/?" || arg == "-?"))) {
    // "/?" has to be caught before the slash form below, which would make it an option named "?"
    // that no row matches.
    word.is_option = true;
    word.name = "help";
    return word;
  } else if (style == OptionStyle::kWindows && arg.size() > 1 && arg[0] == '/') {
    body = arg.substr(1);
    word.slash_form = true;
  } else {
    return word;
  }
  word.is_option = true;
  // "/LOG:FILE" is as common on Windows as "/LOG=FILE".
  const size_t cut = body.find_first_of(word.slash_form ? "=:" : "=");
  word.name = body.substr(0, cut);
  if (cut != std::string::npos) {
    word.has_value = true;
    word.value = body.substr(cut + 1);
  }
  // Only the name is lowered; a file name in the value keeps its case.
  if (style == OptionStyle::kWindows) word.name = Lower(word.name);
  return word;
}

// Sets the error alone and relies on ok being false by default.
ParsedCommandLine Refuse(std::string error) {
  ParsedCommandLine result;
  result.error = std::move(error);
  return result;
}

}  // namespace

// The arguments must come without the program's own name, which would be refused as unexpected.
// Repeating a flag or the same action is harmless; a second log file or a different action is
// refused.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args, OptionStyle style) {
  Settings settings;
  bool help = false, version = false;
  bool action_given = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Keeps the arguments as typed, joined by single spaces and without quotes: "--log" and "a b"
    // become "--log a b", so the text cannot be split back reliably.
    if (!settings.options.empty()) settings.options += ' ';
    settings.options += arg;
    const Word word = Split(arg, style);
    if (!word.is_option) return Refuse("unexpected argument '" + arg + "'");
    const OptionName* known = nullptr;
    for (const OptionName& o : kOptions) {
      if (word.name == o.name) known = &o;
    }
    // Only the Linux program has a Wine server to wait for.
    if (!known || (known->option == Option::kAfterWine && style != OptionStyle::kGnu)) {
      return Refuse("unrecognized option '" + arg + "'");
    }
    const Option option = known->option;
    if (option != Option::kLog && word.has_value) {
      return Refuse("option '" + arg + "' takes no value");
    }
    switch (option) {
      case Option::kUnattended: settings.unattended = true; break;
      case Option::kAcceptLicense: settings.accept_license = true; break;
      case Option::kQuiet: settings.quiet = true; break;
      case Option::kAllowOutside: settings.allow_outside = true; break;
      case Option::kAfterWine: settings.after_wine = true; break;
      case Option::kHelp: help = true; break;
      case Option::kVersion: version = true; break;
      case Option::kLog: {
        std::string value = word.value;
        // "--log FILE": the next argument is the file; "/LOG" wants its "=".
        if (!word.has_value && !word.slash_form && i + 1 < args.size()) {
          // Advancing i uses the argument up, so the loop does not read it as an option. It is
          // taken whatever it looks like, even with leading dashes. When "--log" comes last, value
          // stays empty and is refused below.
          value = args[++i];
          settings.options += ' ' + value;
        }
        if (value.empty()) return Refuse("option '" + arg + "' needs a file name");
        if (!settings.log_file.empty()) return Refuse("the log file is given twice");
        settings.log_file = value;
        break;
      }
      case Option::kList:
      case Option::kVerify:
      case Option::kUninstall: {
        const Action action = option == Option::kList     ? Action::kList
                              : option == Option::kVerify ? Action::kVerify
                                                          : Action::kUninstall;
        // action_given is needed because settings.action holds a default before any action is
        // named; compared alone, that default would clash with the first one.
        if (action_given && settings.action != action) {
          return Refuse(std::string(ActionName(settings.action)) + " and " + ActionName(action) +
                        " cannot be used together");
        }
        action_given = true;
        settings.action = action;
        break;
      }
    }
  }
  // Help wins over version, and both skip the checks between options below: "--help
  // --accept-license" still shows the help. An unknown option has already been refused in the
  // loop, even beside --help.
  if (help || version) {
    settings.action = help ? Action::kHelp : Action::kVersion;
  } else if (!settings.log_file.empty() &&
             (settings.action == Action::kList || settings.action == Action::kVerify)) {
    return Refuse(std::string("--log cannot be used with ") + ActionName(settings.action) +
                  ", which writes nothing");
  } else if (settings.accept_license && !settings.unattended) {
    // Without --unattended the licence is shown and answered as always; an
    // acceptance given beforehand would be silently ignored.
    return Refuse(
        "--accept-license is for an unattended run only (with --unattended); without it the "
        "licence is shown and asked about");
  } else if (settings.action == Action::kInstall && settings.unattended &&
             !settings.accept_license) {
    // Only an installation needs the acceptance: "--uninstall --unattended" passes without it.
    return Refuse(
        "--unattended installs only with --accept-license: the licence must be accepted "
        "knowingly (--list shows it)");
  }
  ParsedCommandLine result;
  result.ok = true;
  result.settings = settings;
  return result;
}

// The options and exit codes are written out by hand, so a change to kOptions or to
// setup/exit_codes.h has to be repeated here.
std::string HelpText(OptionStyle style) {
  std::string text =
      "Usage: setup [OPTION]...\n"
      "Installs the product this setup file carries. Without options it asks, shows\n"
      "the licence and installs with a window (or in the terminal).\n"
      "\n"
      "  --unattended       install with no window and no question; needs --accept-license\n"
      "  --accept-license   accept the licence (shown by --list)\n"
      "  --log FILE         write one line per event to FILE, as it goes; an existing\n"
      "                     FILE is appended to, never emptied\n"
      "  --list             print what an installation would do here; writes nothing\n"
      "  --verify           compare this machine with what the installation makes\n"
      "  --uninstall        remove what the installation made (files changed since are kept);\n"
      "                     asks first unless --unattended\n"
      "  --quiet            no progress lines\n"
      "  --allow-outside-prefix\n"
      "                     let the setup script's folders and links lead outside the\n"
      "                     prefix (through Z: or a link); refused otherwise (exit 1)\n"
      "  -h, --help         print this help and exit\n"
      "  --version          print the version and exit\n";
  // Listed only for the style in which ParseCommandLine accepts it.
  if (style == OptionStyle::kGnu) {
    text +=
        "  --after-wine       go on in the background once the prefix's Wine server has\n"
        "                     ended (how Wine's uninstaller starts this program)\n";
  }
  if (style == OptionStyle::kWindows) {
    text +=
        "\n"
        "Each option may also be written /NAME (/UNATTENDED, /LOG=FILE, /? for help),\n"
        "in any letter case.\n";
  }
  text +=
      "\n"
      "Exit codes:\n"
      "  0  done; also the user's own No, Decline or Cancel in a run with a window or\n"
      "     in the terminal (there Ctrl-C during the installation is the Cancel button)\n"
      "  1  could not start (damaged setup file, platform failure)\n"
      "  2  bad command line, or --unattended without --accept-license\n"
      "  3  a module failed (unattended), or a later phase of an unattended run, or\n"
      "     the log could not be written\n"
      "  4  stopped by a signal (on Windows Ctrl+C or a closed console): an unattended\n"
      "     run, or any run before its installation window opened\n"
      "  5  another setup is running on this prefix\n"
      "  6  --verify found differences\n"
      "  7  --uninstall kept files that were changed since installation\n";
  return text;
}

std::string UsageError(const std::string& error, OptionStyle style) {
  return "setup: " + error + "\nUsage: setup [OPTION]...\nTry 'setup " +
         (style == OptionStyle::kWindows ? "/?" : "--help") + "' for more information.\n";
}

// True means *answer is filled and there is nothing to run; false leaves *answer untouched.
bool AnswerWithoutRunning(const ParsedCommandLine& parsed, OptionStyle style,
                          const std::function<std::string()>& carried_title, Answer* answer) {
  if (!parsed.ok) {
    *answer = {kExitUsage, UsageError(parsed.error, style), true};
  } else if (parsed.settings.action == Action::kHelp) {
    *answer = {kExitDone, HelpText(style), false};
  } else if (parsed.settings.action == Action::kVersion) {
    // Asked for only by --version, so help and usage errors never look up the title. An empty
    // function counts as no title, since calling one would throw.
    const std::string title = carried_title ? carried_title() : std::string();
    *answer = {kExitDone,
               std::string("setup ") + kSetupVersion + "\n" +
                   (title.empty() ? "This setup file carries no readable product title.\n"
                                  : "Installs: " + title + "\n"),
               false};
  } else {
    return false;
  }
  return true;
}

}  // namespace setup
