// mksetup: makes a setup executable from a payload folder (see
// tools/mksetup_payload.h for the folder's layout).

#include <unistd.h>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "tools/mksetup_payload.h"

namespace {

// The version of the setup program whose stubs this mksetup fills.
const char kVersion[] = "1.0";

// Goes to standard output when asked for with --help and to standard error after a wrong command
// line.
const char kUsage[] =
    "usage: mksetup [--windows] [--stub PROGRAM] [--qt-module FILE] PAYLOAD_FOLDER OUTPUT\n"
    "Makes the setup program OUTPUT: the stub PROGRAM with the setup script, the\n"
    "licence text and one ZLB archive per module of PAYLOAD_FOLDER attached as\n"
    "resources. The folder holds setup.inf, License.txt, modules/<name>/ (one\n"
    "folder per module) and optionally pack.ini.\n"
    "  --windows        make a Windows setup.exe: PROGRAM is a Windows stub, the\n"
    "                   payload becomes its resource section (no compiler needed)\n"
    "  --stub PROGRAM   the stub (default: setup-stub, or setup-stub.exe with\n"
    "                   --windows, beside mksetup); a payload it carries is replaced\n"
    "  --qt-module FILE the Qt front end module attached to a Linux setup (default:\n"
    "                   setup-qt.so beside mksetup, when it is there); the setup\n"
    "                   shows windows with it where Qt 6 and a display are\n"
    "  -h, --help       show this text;  --version  show the version\n"
    "Exit codes: 0 done, 1 failed (the reason on standard error), 2 wrong command line.\n";

// Returns the exit code for a wrong command line, so main can report and leave in one statement.
int Usage(const std::string& problem) {
  std::cerr << "mksetup: " << problem << "\n" << kUsage;
  return 2;
}

// A file that the build puts in the same folder as this program.
std::string BesideMksetup(const std::string& name) {
  // readlink adds no closing NUL, so the string is built from the returned length n.
  std::vector<char> self(4096);
  ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  // If the link cannot be read, the bare name is used, which is then looked up from the current
  // folder.
  if (n <= 0) return name;
  std::string path(self.data(), static_cast<size_t>(n));
  // For /opt/bin/mksetup this keeps "/opt/bin/", slash included, and appends the name.
  return path.substr(0, path.rfind('/') + 1) + name;
}

}  // namespace

int main(int argc, char** argv) {
  std::string stub, qt_module;
  bool windows = false;
  std::vector<std::string> operands;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A lone "-" and an empty argument count as operands, and so does everything after "--", which
    // lets a folder name begin with a dash.
    if (options_done || arg.size() < 2 || arg[0] != '-') {
      operands.push_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "-h" || arg == "--help") {
      std::cout << kUsage;
      return 0;
    } else if (arg == "--version") {
      std::cout << "mksetup " << kVersion << "\n";
      return 0;
    } else if (arg == "--stub") {
      // Moves on to the option's value, which is taken as it stands even if it starts with a dash.
      // With nothing left, i equals argc and argv[i] must not be used.
      if (++i == argc) return Usage("--stub needs a program");
      stub = argv[i];
    } else if (arg == "--qt-module") {
      if (++i == argc) return Usage("--qt-module needs a file");
      qt_module = argv[i];
    } else if (arg == "--windows") {
      windows = true;
    } else {
      return Usage("unknown option " + arg);
    }
  }
  if (operands.size() != 2) return Usage("expected a payload folder and an output file");
  // Has to come before the default is filled in below, while a non-empty qt_module still means
  // that the user gave one.
  if (windows && !qt_module.empty()) return Usage("--qt-module is for a Linux setup, not --windows");
  if (stub.empty()) stub = BesideMksetup(windows ? "setup-stub.exe" : "setup-stub");
  if (qt_module.empty() && !windows) {
    // A build without Qt makes setups that use the terminal alone.
    const std::string beside = BesideMksetup("setup-qt.so");
    // Only the default is tested for being there. If it is not, qt_module stays empty and that is
    // what MakeSetup gets; a file named by the user is passed on unchecked.
    if (::access(beside.c_str(), F_OK) == 0) qt_module = beside;
  }

  // Command line mistakes have already returned 2 by now, so a failure from here on gives 1.
  try {
    if (windows) {
      tools::MakeWindowsSetup(stub, operands[0], operands[1], std::cout, std::cerr);
    } else {
      tools::MakeSetup(stub, operands[0], operands[1], std::cout, std::cerr, qt_module);
    }
  } catch (const std::exception& e) {
    // platform::Exception carries our own texts; the host file routines
    // raise their own kinds with the host's reason.
    std::cerr << "mksetup: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
