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
    "usage: mksetup [--stub PROGRAM] PAYLOAD_FOLDER OUTPUT\n"
    "Makes the setup executable OUTPUT: PROGRAM (default: setup-stub beside mksetup)\n"
    "with the setup script, the licence text and one ZLB archive per module of\n"
    "PAYLOAD_FOLDER attached as resources. The folder holds setup.inf, License.txt,\n"
    "modules/<name>/ (one folder per module) and optionally pack.ini.\n"
    "   or: mksetup --resource-script PAYLOAD_FOLDER OUTPUT_FOLDER\n"
    "Writes the module archives and payload.rc, a resource script naming every\n"
    "part, into OUTPUT_FOLDER, for windres to build them into a Windows setup.exe.\n";

int Usage(const std::string& problem) {
  std::cerr << "mksetup: " << problem << "\n" << kUsage;
  return 2;
}

// The stub that the build puts in the same folder as this program.
std::string DefaultStub() {
  std::vector<char> self(4096);
  ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (n <= 0) return "setup-stub";
  std::string path(self.data(), static_cast<size_t>(n));
  return path.substr(0, path.rfind('/') + 1) + "setup-stub";
}

}  // namespace

int main(int argc, char** argv) {
  std::string stub;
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
    } else if (arg == "--resource-script") {
      resource_script = true;
    } else {
      return Usage("unknown option " + arg);
    }
  }
  if (operands.size() != 2) return Usage("expected a payload folder and an output file");
  if (resource_script && !stub.empty()) return Usage("--stub and --resource-script exclude each other");
  if (stub.empty()) stub = DefaultStub();

  try {
    if (resource_script) {
      tools::WriteResourceScript(operands[0], operands[1], std::cerr);
    } else {
      tools::MakeSetup(stub, operands[0], operands[1], std::cerr);
    }
  } catch (const std::exception& e) {
    // platform::Exception carries our own texts; the host file routines
    // raise their own kinds with the host's reason.
    std::cerr << "mksetup: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
