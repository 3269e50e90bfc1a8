#ifndef TOOLS_MKSETUP_PAYLOAD_H_
#define TOOLS_MKSETUP_PAYLOAD_H_

// Turns a payload folder into the resources of a setup executable:
//
//   setup.inf          resource SETUP   (the setup script)
//   License.txt        resource LICENSE (the licence text)
//   modules/<name>/    resource <NAME>, the folder's tree packed as a ZLB
//                      archive; each file lands under the install root at its
//                      place in the folder
//   pack.ini           optional: how each module is packed (not attached)
//
// All resources are of type GLOBAL. Paths here are host paths (UTF-8); names
// inside the archives and resource names are Windows-1252.

#include <ostream>
#include <string>
#include <vector>

#include "archive/zlb_writer.h"
#include "platform/profile.h"

namespace tools {

// How one module folder is packed. pack.ini holds one section per module,
// named like its folder (any letter case), with these keys, all optional:
//
//   Level=9            zlib level 0..9 of the deflated files
//   Store=*.url;*.zip  file name patterns (* and ?, any case, ';' between)
//                      of files copied as they are instead of deflated
//   Directory=deflate  or "plain": the directory as one zlib stream or as
//                      plain records
//   DirectoryLevel=9   zlib level of the directory stream (9 writes the
//                      header 78 DA, 6 writes 78 9C)
//   EmptyPrefix=0      1: the archive starts with a complete archive of no
//                      entries (41 bytes), as some archives do
//   PrefixLevel=9      zlib level of that empty archive's directory stream
//
// A module without a section gets every default.
struct ModulePacking {
  archive::ZlbLayout layout;
  int level = 9;
  std::vector<std::string> store;
};

// Reads the section of `module` from `pack`. Raises platform::Exception for
// a key it does not know or a value out of range, naming both, so that a
// typing error never packs silently with the defaults.
ModulePacking ReadModulePacking(platform::Profile& pack, const std::string& module);

// Packs every file below the host folder `folder` into a ZLB archive handed to
// `sink`: files before sub-folders, each group in byte order of the names,
// each entry's FilePath the sub-folder ("\Samples\Grid\", empty for files of
// `folder` itself). Raises platform::Exception for a name that Windows could
// not hold or Windows-1252 cannot write, and when a file cannot be read.
void PackModuleFolder(const std::string& folder, const ModulePacking& packing,
                      const archive::ZlbWriter::Sink& sink);

// One module folder of a payload.
struct PayloadModule {
  std::string resource;     // the resource name: the folder name in upper case
  std::string host_folder;
};

struct Payload {
  std::string setup_inf, license, pack_ini;  // host paths; pack_ini empty when absent
  std::string modules_folder;                 // host path; empty when absent
  std::vector<PayloadModule> modules;         // in byte order of the folder names
  std::string script;                         // setup.inf as the program reads it: Windows-1252
  std::string license_text;                   // License.txt as the program shows it: Windows-1252
};

// Reads the setup script `path` as the program reads it, in Windows-1252. A
// script saved as UTF-8 (with a byte-order mark, or UTF-8 throughout) is
// converted. Raises platform::Exception naming the file for a character that
// Windows-1252 cannot write (with its line), and for a UTF-16 script.
std::string ReadScript(const std::string& path);
// Reads the licence text `path` the same way: the setup shows it as
// Windows-1252.
std::string ReadLicense(const std::string& path);

// Finds the parts of the payload folder and checks them against each other:
// setup.inf and License.txt must exist; the script's [Comps] must name at
// least one module, and each value a module folder (the setup would fail at
// its start or at that module otherwise);
// module names must differ regardless of letter case and from SETUP and
// LICENSE. A module folder that [Comps] does not name is only reported to
// `warnings`. Raises platform::Exception with the reason.
Payload ReadPayload(const std::string& folder, std::ostream& warnings);

// Refuses an `output` that would replace a part of the payload, or lie
// inside its modules/ folder (the next run would pack it). Raises
// platform::Exception naming `output`.
void CheckOutput(const Payload& payload, const std::string& output);

// Writes `output`: the Linux program `stub` (without the resource block it
// may carry) followed by the payload's resources and, unless `qt_module` is
// empty, the Qt front end module from that file. `output` is replaced only
// once it is complete. Before anything is packed the script is checked
// against the payload (tools/mksetup_check.h): what the setup will do goes
// to `summary`, what looks wrong to `warnings`. Raises platform::Exception
// with the reason, also for a stub that is not a Linux (ELF) program.
void MakeSetup(const std::string& stub, const std::string& payload_folder,
               const std::string& output, std::ostream& summary, std::ostream& warnings,
               const std::string& qt_module = "");

// Writes `output`: the Windows program `stub` with the payload as its
// resources (see tools/pe_resources.h), replacing a payload the stub
// carries. Raises platform::Exception with the reason, also for a module
// name that Windows would read as a number (one starting with '#').
void MakeWindowsSetup(const std::string& stub, const std::string& payload_folder,
                      const std::string& output, std::ostream& summary, std::ostream& warnings);

}  // namespace tools

#endif  // TOOLS_MKSETUP_PAYLOAD_H_
