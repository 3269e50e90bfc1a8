#ifndef SETUP_EXIT_CODES_H_
#define SETUP_EXIT_CODES_H_

namespace setup {

// The process exit codes, the same on every build. A run without options
// ends with kDone at every ordinary end (the user's own No, Decline or Cancel
// included) and uses the others only for failures it could not carry on from.
enum ExitCode : int {
  kExitDone = 0,
  kExitCouldNotStart = 1,   // damaged setup file, platform failure, escaped error
  kExitUsage = 2,           // bad command line, or unattended without the licence accepted
  kExitModuleFailed = 3,
  kExitCancelled = 4,       // a signal, or Cancel in an unattended run
  kExitSetupRunning = 5,    // another setup holds this prefix
  kExitVerifyDiffers = 6,
  kExitUninstallKept = 7,   // files changed since installation were kept
};

}  // namespace setup

#endif  // SETUP_EXIT_CODES_H_
