#ifndef SETUP_SETTINGS_H_
#define SETUP_SETTINGS_H_

#include <string>

namespace setup {

// What the command line asked for, as plain values. A run without options
// has the defaults: the interactive installation.
enum class Action { kInstall, kList, kVerify, kUninstall, kHelp, kVersion };

struct Settings {
  Action action = Action::kInstall;
  bool unattended = false;      // no window, no question
  bool accept_license = false;  // the licence accepted on the command line
  bool quiet = false;           // no progress lines
  bool allow_outside = false;   // script paths may lead outside the prefix
  bool after_wine = false;      // the Linux program: run once the prefix's Wine server has ended
  std::string log_file;         // a host path; empty: no log
  std::string options;          // the options as given, for the log's first line

  // The program as it always was: its screens and nothing beside them.
  bool WithoutOptions() const {
    return action == Action::kInstall && !unattended && !accept_license && !quiet &&
           log_file.empty();
  }
};

}  // namespace setup

#endif  // SETUP_SETTINGS_H_
