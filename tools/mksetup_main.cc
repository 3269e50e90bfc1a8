// mksetup: makes a setup executable from a payload folder (see
// tools/mksetup_payload.h for the folder's layout).

#include <unistd.h>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "tools/mksetup_payload.h"

namespace {

const char kUsage[] =
    "usage: mksetup [--stub PROGRAM] [--qt-module FILE] PAYLOAD_FOLDER OUTPUT\n"
    "Makes the setup executable OUTPUT: PROGRAM (default: setup-stub beside mksetup)\n"
    "with the setup script, the licence text and one ZLB archive per module of\n"
    "PAYLOAD_FOLDER attached as resources. The folder holds setup.inf, License.txt,\n"
    "modules/<name>/ (one folder per module) and optionally pack.ini. The Qt front\n"
    "end module FILE (default: setup-qt.so beside mksetup, when it is there) is\n"
    "attached too; the setup shows windows with it where Qt 6 and a display are.\n"
    "   or: mksetup --resource-script PAYLOAD_FOLDER OUTPUT_FOLDER\n"
    "Writes the module archives and payload.rc, a resource script naming every\n"
    "part, into OUTPUT_FOLDER, for windres to build them into a Windows setup.exe.\n";

int Usage(const std::string& problem) {
  std::cerr << "mksetup: " << problem << "\n" << kUsage;
  return 2;
}

// A file that the build puts in the same folder as this program.
std::string BesideMksetup(const std::string& name) {
  std::vector<char> self(4096);
  ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (n <= 0) return name;
  std::string path(self.data(), static_cast<size_t>(n));
  return path.substr(0, path.rfind('/') + 1) + name;
}

}  // namespace

int main(int argc, char** argv) {
  std::string stub, qt_module;
  bool resource_script = false;
  std::vector<std::string> operands;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (options_done || arg.size() < 2 || arg[0] != '-') {
      operands.push_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "-h" || arg == "--help") {
      std::cout << kUsage;
      return 0;
    } else if (arg == "--stub") {
      if (++i == argc) return Usage("--stub needs a program");
      stub = argv[i];
    } else if (arg == "--qt-module") {
      if (++i == argc) return Usage("--qt-module needs a file");
      qt_module = argv[i];
    } else if (arg == "--resource-script") {
      resource_script = true;
    } else {
      return Usage("unknown option " + arg);
    }
  }
  if (operands.size() != 2) return Usage("expected a payload folder and an output file");
  if (resource_script && !stub.empty()) return Usage("--stub and --resource-script exclude each other");
  if (resource_script && !qt_module.empty())
    return Usage("--qt-module and --resource-script exclude each other");
  if (stub.empty()) stub = BesideMksetup("setup-stub");
  if (qt_module.empty() && !resource_script) {
    // A build without Qt makes setups that use the terminal alone.
    const std::string beside = BesideMksetup("setup-qt.so");
    if (::access(beside.c_str(), F_OK) == 0) qt_module = beside;
  }

  try {
    if (resource_script) {
      tools::WriteResourceScript(operands[0], operands[1], std::cerr);
    } else {
      tools::MakeSetup(stub, operands[0], operands[1], std::cerr, qt_module);
    }
  } catch (const std::exception& e) {
    // platform::Exception carries our own texts; the host file routines
    // raise their own kinds with the host's reason.
    std::cerr << "mksetup: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
