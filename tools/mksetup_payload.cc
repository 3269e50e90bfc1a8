/*
 * Turns a payload folder into resources and attaches them to a stub program, for a Linux or a
 * Windows target. MakeSetup and MakeWindowsSetup run the same chain: check the stub, load and
 * cross-check the payload, check the script and the output path, then pack. Payload carries paths
 * and converted texts to the later steps, which rely on the checks made in ReadPayload. The
 * resource list holds paths, not contents, and many lead into a PartsFolder, so that folder must
 * live until the attach call returns.
 */
#include "tools/mksetup_payload.h"

#include <elf.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "frontend/qt_module/module_abi.h"
#include "frontend/qt_module/session_front_end.h"
#include "platform/codepage.h"
#include "platform/exception.h"
#include "platform/ini_profile.h"
#include "platform/posix/hive_file.h"
#include "platform/posix/resource_block.h"
#include "platform/posix/windows_path.h"
#include "tools/mksetup_check.h"
#include "tools/pe_resources.h"
#include "tools/qt_module_check.h"

namespace tools {
namespace {

namespace fs = std::filesystem;
using platform::Exception;

// A host name as the archive and the resources hold it.
std::string AnsiName(const std::string& host_name, const std::string& host_path) {
  bool lossless = true;
  std::string ansi = platform::Utf8ToAnsi(host_name, &lossless);
  if (!lossless)
    throw Exception("The name of " + host_path + " cannot be written in Windows-1252");
  if (!platform::posix::IsValidName(ansi))
    throw Exception("Windows cannot hold the name of " + host_path);
  return ansi;
}

struct FolderEntry {
  std::string ansi, host_path;
  bool folder;
};

// The entries of a host folder in byte order of their Windows-1252 names.
// Links are followed; anything that is neither a file nor a folder is refused.
std::vector<FolderEntry> ListFolder(const std::string& folder) {
  std::vector<FolderEntry> entries;
  std::error_code error;
  // A failed increment sets `error` and ends the loop, so the test after the loop tells a complete
  // listing from a broken one.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string path = it->path().string();
    fs::file_status status = fs::status(it->path());
    if (!fs::is_regular_file(status) && !fs::is_directory(status))
      throw Exception(path + " is neither a file nor a folder");
    entries.push_back({AnsiName(it->path().filename().string(), path), path,
                       fs::is_directory(status)});
  }
  if (error) throw Exception("Cannot list the folder " + folder + ": " + error.message());
  // The host lists entries in no fixed order; sorting makes the archive independent of it. Bytes
  // compare as unsigned, so names starting above 0x7F come after the ASCII ones.
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.ansi < b.ansi; });
  return entries;
}

// The entry of `folder` named `name` regardless of letter case (payload
// folders often come from Windows), or an empty text.
std::string FindEntry(const std::string& folder, const std::string& name) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (platform::AnsiEqualNoCase(platform::Utf8ToAnsi(it->path().filename().string()), name))
      return it->path().string();
  }
  return std::string();
}

// The length is tested first, so an empty value is refused before its first character is examined,
// and 10 is refused as two characters.
int ReadLevel(const std::string& value, const std::string& where) {
  if (value.size() != 1 || value[0] < '0' || value[0] > '9')
    throw Exception(where + ": the level must be a digit from 0 to 9");
  return value[0] - '0';
}

bool ReadFlag(const std::string& value, const std::string& where) {
  if (value != "0" && value != "1") throw Exception(where + ": the value must be 0 or 1");
  return value == "1";
}

// Blanks around a pattern are cut and blank items dropped: " *.url ; ;*.zip" splits into three
// items. In the first, the text runs from position 1 to 5, so five characters are kept; the second
// is skipped.
std::vector<std::string> SplitPatterns(const std::string& value) {
  std::vector<std::string> patterns;
  std::istringstream in(value);
  for (std::string item; std::getline(in, item, ';');) {
    const size_t first = item.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    patterns.push_back(item.substr(first, item.find_last_not_of(" \t") - first + 1));
  }
  return patterns;
}

// Adds the files of `folder` in one pass and descends in a second, so files precede sub-folders at
// each depth. `relative` is empty at the root; Samples then gives "\Samples\", and Grid inside it
// "\Samples\Grid\", as the leading backslash is added only at the first step. An empty folder
// leaves no entry.
void AddTree(archive::ZlbWriter& writer, const std::string& folder, const std::string& relative,
             const ModulePacking& packing) {
  const std::vector<FolderEntry> entries = ListFolder(folder);
  for (const FolderEntry& e : entries) {
    if (e.folder) continue;
    archive::ZlbEntryMode mode;
    mode.level = packing.level;
    mode.stored = std::any_of(packing.store.begin(), packing.store.end(),
                              [&](const std::string& p) { return archive::MatchesGlob(p, e.ansi); });
    std::ifstream in(e.host_path, std::ios::binary);
    if (!in) throw Exception("Cannot read " + e.host_path);
    writer.Add(e.ansi, relative,
               [&](void* buffer, size_t n) {
                 // A read that reaches the end of the file sets the fail bit although its bytes
                 // are good, so only bad() counts as an error. gcount() gives the short last
                 // count, and 0 on calls after that.
                 in.read(static_cast<char*>(buffer), static_cast<std::streamsize>(n));
                 if (in.bad()) throw Exception("Cannot read " + e.host_path);
                 return static_cast<size_t>(in.gcount());
               },
               mode);
  }
  for (const FolderEntry& e : entries) {
    if (e.folder)
      AddTree(writer, e.host_path, (relative.empty() ? "\\" : relative) + e.ansi + "\\", packing);
  }
}

// A folder for the packed archives, removed with everything in it when the
// run ends, whatever way it ends.
class PartsFolder {
 public:
  // The work folder is made next to the output file, whose own folder must already exist. An
  // output such as "setup" has no parent part, so the current folder is used.
  explicit PartsFolder(const std::string& beside) {
    fs::path parent = fs::path(beside).parent_path();
    if (parent.empty()) parent = ".";
    std::string pattern = parent / ".mksetup-XXXXXX";
    // mkdtemp replaces the six X in place with a name not yet in use and creates the folder, so it
    // needs a writable buffer, and `pattern` holds the real path only after the call.
    if (!::mkdtemp(pattern.data()))
      throw Exception("Cannot make a work folder in " + parent.string() + ": " + std::strerror(errno));
    path_ = pattern;
  }
  ~PartsFolder() {
    // The destructor may run while an exception is being passed on, where a second one would end
    // the program; the error code form reports failure without throwing.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  PartsFolder(const PartsFolder&) = delete;
  PartsFolder& operator=(const PartsFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

// Starts from the defaults and walks the keys actually present, instead of asking for each known
// key; that is how an unknown one is noticed. A missing section yields no keys and so leaves the
// defaults untouched.
ModulePacking ReadModulePacking(platform::Profile& pack, const std::string& module) {
  ModulePacking packing;
  for (const std::string& key : pack.ReadSection(module)) {
    const std::string value = pack.ReadString(module, key, "");
    const std::string where = "pack.ini [" + module + "] " + key + "=" + value;
    auto is = [&](const char* name) { return platform::AnsiEqualNoCase(key, name); };
    if (is("Level")) {
      packing.level = ReadLevel(value, where);
    } else if (is("Store")) {
      packing.store = SplitPatterns(value);
    } else if (is("Directory")) {
      if (platform::AnsiEqualNoCase(value, "deflate")) {
        packing.layout.compress_directory = true;
      } else if (platform::AnsiEqualNoCase(value, "plain")) {
        packing.layout.compress_directory = false;
      } else {
        throw Exception(where + ": the value must be deflate or plain");
      }
    } else if (is("DirectoryLevel")) {
      packing.layout.directory_level = ReadLevel(value, where);
    } else if (is("EmptyPrefix")) {
      packing.layout.empty_prefix = ReadFlag(value, where);
    } else if (is("PrefixLevel")) {
      packing.layout.prefix_level = ReadLevel(value, where);
    } else {
      throw Exception(where + ": unknown key");
    }
  }
  return packing;
}

// The layout applies to the whole archive, level and store patterns to single files. If AddTree
// throws, Finish is not reached, so the caller must discard what the sink received.
void PackModuleFolder(const std::string& folder, const ModulePacking& packing,
                      const archive::ZlbWriter::Sink& sink) {
  if (!fs::is_directory(folder)) throw Exception("Folder not found: " + folder);
  archive::ZlbWriter writer(sink, packing.layout);
  AddTree(writer, folder, std::string(), packing);
  writer.Finish();
}

namespace {

// The text file `path` in Windows-1252, converted when it is UTF-8; `use`
// says why a character outside Windows-1252 cannot stay.
std::string ReadWindowsText(const std::string& path, const std::string& use) {
  std::string text = platform::posix::ReadHostFile(path);
  // The UTF-16 marks must be tested before the UTF-8 check: the bytes FF and FE never occur in
  // UTF-8, so such a file would otherwise pass as Windows-1252.
  if (text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0)
    throw Exception(path + ": saved as UTF-16; save it as Windows-1252 or UTF-8");
  const bool marked = text.compare(0, 3, "\xEF\xBB\xBF") == 0;
  if (marked) text.erase(0, 3);
  if (!platform::IsUtf8(text)) {
    if (marked) throw Exception(path + ": begins with a UTF-8 mark but is not UTF-8 throughout");
    return text;  // Windows-1252 as it is
  }
  std::string ansi;
  std::istringstream lines(text);
  size_t number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    bool lossless = true;
    ansi += platform::Utf8ToAnsi(line, &lossless);
    if (!lossless) {
      throw Exception(path + " line " + std::to_string(number) +
                      ": a character that Windows-1252 cannot write (" + use + ")");
    }
    // getline meets the end of the stream only on a last line without a newline, so newlines are
    // put back just where they were read. PackPayload compares the result with the file, byte for
    // byte.
    if (!lines.eof()) ansi += '\n';
  }
  return ansi;
}

}  // namespace

std::string ReadScript(const std::string& path) {
  return ReadWindowsText(path, "the setup reads its script as Windows-1252");
}

std::string ReadLicense(const std::string& path) {
  return ReadWindowsText(path, "the setup shows its licence as Windows-1252");
}

// A payload that is returned has at least one module: an empty [Comps] is refused, and so is each
// value without a folder. When modules/ is absent, the first entry of [Comps] therefore fails.
Payload ReadPayload(const std::string& folder, std::ostream& warnings) {
  if (!fs::is_directory(folder)) throw Exception("Payload folder not found: " + folder);
  Payload payload;
  payload.setup_inf = FindEntry(folder, "setup.inf");
  if (payload.setup_inf.empty()) throw Exception("The payload folder has no setup.inf: " + folder);
  payload.license = FindEntry(folder, "License.txt");
  if (payload.license.empty()) throw Exception("The payload folder has no License.txt: " + folder);
  payload.pack_ini = FindEntry(folder, "pack.ini");

  const std::string modules = FindEntry(folder, "modules");
  payload.modules_folder = modules;
  if (!modules.empty()) {
    for (const FolderEntry& e : ListFolder(modules)) {
      if (!e.folder) throw Exception(e.host_path + ": modules/ holds only module folders");
      // The upper-case name serves as resource name, as archive file name in PackPayload and for
      // matching [Comps], so it must be unique. Grid and GRID would both become GRID, which the
      // loop below refuses.
      const std::string resource = platform::AnsiUpper(e.ansi);
      if (resource == "SETUP" || resource == "LICENSE")
        throw Exception(e.host_path + ": a module cannot be named like the resource " + resource);
      for (const PayloadModule& m : payload.modules) {
        if (m.resource == resource)
          throw Exception(e.host_path + " and " + m.host_folder +
                          " differ only in letter case and would be one resource");
      }
      payload.modules.push_back({resource, e.host_path});
    }
  }

  // The setup script's modules, checked before anything is packed.
  payload.script = ReadScript(payload.setup_inf);
  payload.license_text = ReadLicense(payload.license);
  platform::IniProfile script(payload.script);
  const std::vector<std::string> comps = script.ReadSection("Comps");
  if (comps.empty()) {
    throw Exception(payload.setup_inf + ": [Comps] names no module, so the setup would stop at its "
                    "start (\"List index out of bounds (0)\")");
  }
  // Runs parallel to payload.modules: named[i] tells whether some [Comps] entry refers to module
  // i. Two entries for the same module just set it twice.
  std::vector<bool> named(payload.modules.size(), false);
  for (const std::string& key : comps) {
    // The key is passed as its own default, so an entry without a value names the module by its
    // key.
    const std::string value = script.ReadString("Comps", key, key);
    auto found = std::find_if(payload.modules.begin(), payload.modules.end(),
                              [&](const PayloadModule& m) {
                                return platform::AnsiEqualNoCase(m.resource, value);
                              });
    if (found == payload.modules.end()) {
      throw Exception(payload.setup_inf + ": [Comps] " + key + "=" + value +
                      " names no folder under modules/, so the setup would fail at that module");
    }
    named[found - payload.modules.begin()] = true;
  }
  for (size_t i = 0; i < payload.modules.size(); ++i) {
    if (!named[i]) {
      warnings << "mksetup: warning: " << payload.modules[i].host_folder
               << " is not named in [Comps] of setup.inf and will never be installed\n";
    }
  }
  return payload;
}

namespace {

// Packs each module of the payload into `folder` and returns every resource
// of the payload, the script and the licence first.
std::vector<platform::posix::ResourceInput> PackPayload(const Payload& payload,
                                                        const std::string& folder) {
  platform::IniProfile pack(payload.pack_ini.empty() ? std::string()
                                                       : platform::posix::ReadHostFile(payload.pack_ini));
  // A part converted from UTF-8 is attached from a converted copy.
  auto converted = [&](const std::string& host_path, const std::string& text,
                       const std::string& copy_name) {
    // Unchanged bytes mean the host file can be attached directly. After a removed UTF-8 mark or a
    // converted letter a copy is written; its name cannot clash with an archive, since those end
    // in .zlb.
    if (text == platform::posix::ReadHostFile(host_path)) return host_path;
    const std::string copy = folder + "/" + copy_name;
    std::ofstream out(copy, std::ios::binary);
    out << text;
    out.close();
    if (!out) throw Exception("Cannot write " + copy);
    return copy;
  };
  std::vector<platform::posix::ResourceInput> resources = {
      {"SETUP", "GLOBAL", converted(payload.setup_inf, payload.script, "SETUP.inf")},
      {"LICENSE", "GLOBAL", converted(payload.license, payload.license_text, "LICENSE.txt")},
  };
  for (const PayloadModule& module : payload.modules) {
    const std::string archive = folder + "/" + module.resource + ".zlb";
    // Written under a provisional name and renamed once closed without error, so a file ending in
    // .zlb is complete.
    const std::string part = archive + ".part";
    std::ofstream out(part, std::ios::binary);
    const std::string section = fs::path(module.host_folder).filename().string();
    PackModuleFolder(module.host_folder,
                     ReadModulePacking(pack, platform::Utf8ToAnsi(section)),
                     [&](const void* data, size_t n) {
                       out.write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
                     });
    out.close();
    if (!out) throw Exception("Cannot write " + part);
    std::error_code error;
    fs::rename(part, archive, error);
    if (error) throw Exception("Cannot write " + archive + ": " + error.message());
    resources.push_back({module.resource, "GLOBAL", archive});
  }
  return resources;
}

}  // namespace

void CheckOutput(const Payload& payload, const std::string& output) {
  std::error_code error;
  if (fs::is_directory(output)) throw Exception(output + ": a folder; name the setup file to write");
  const std::string target = fs::weakly_canonical(output, error).string();
  for (const std::string& part : {payload.setup_inf, payload.license, payload.pack_ini}) {
    if (part.empty()) continue;
    // Comparing paths covers names; equivalent() also finds one file reached by two names, such as
    // a hard link. It gives false when the output does not exist yet.
    if (target == fs::weakly_canonical(part, error).string() || fs::equivalent(output, part, error)) {
      throw Exception(output + ": the payload's own " + fs::path(part).filename().string() +
                      "; write the setup elsewhere");
    }
  }
  if (payload.modules_folder.empty()) return;
  // The closing slash keeps the prefix test to whole folder names: with /p/modules/ the output
  // /p/modules2/setup differs at the last of the 11 characters compared and is accepted.
  const std::string modules = fs::weakly_canonical(payload.modules_folder, error).string() + "/";
  if (target.compare(0, modules.size(), modules) == 0) {
    throw Exception(output + ": inside the payload's folder " + payload.modules_folder +
                    ", whose contents would be packed; write the setup elsewhere");
  }
}

namespace {

void Report(const ScriptCheck& check, std::ostream& summary, std::ostream& warnings) {
  for (const std::string& line : check.warnings) warnings << "mksetup: warning: " << line << "\n";
  for (const std::string& line : check.summary) summary << line << "\n";
}

void CheckStubExists(const std::string& stub) {
  if (!fs::is_regular_file(stub))
    throw Exception(stub + ": stub program not found (name one with --stub)");
}

// The Linux target takes an ELF program; a Windows one asks for --windows.
void CheckLinuxStub(const std::string& stub) {
  CheckStubExists(stub);
  platform::posix::HostFileSource file(stub);
  // A file shorter than four bytes leaves the zeros, which match neither signature, so it is
  // refused as not ELF.
  char magic[4] = {};
  if (file.Size() >= sizeof magic) file.ReadAt(0, magic, sizeof magic);
  if (std::string(magic, 2) == "MZ")
    throw Exception(stub + ": a Windows program; make a Windows setup with --windows");
  // The literal is split because E is a hexadecimal digit and would be read as part of the \x7F
  // escape.
  if (std::string(magic, 4) != "\x7F" "ELF") throw Exception(stub + ": not a Linux program (ELF)");
}

// The Qt module is checked, never loaded: a cut copy or another file would
// fail only on the user's machine.
void CheckQtModule(const std::string& stub, const std::string& qt_module) {
  if (!fs::is_regular_file(qt_module)) throw Exception(qt_module + ": Qt front end module not found");
  auto read = [](const std::string& path, uint64_t limit) {
    platform::posix::HostFileSource file(path);
    std::string bytes(static_cast<size_t>(std::min(file.Size(), limit)), '\0');
    if (!bytes.empty()) file.ReadAt(0, &bytes[0], bytes.size());
    return bytes;
  };
  const std::string problem =
      QtModuleProblem(read(qt_module, UINT64_MAX), read(stub, sizeof(Elf64_Ehdr)),
                      SETUP_QT_MODULE_ENTRY);
  if (!problem.empty()) {
    throw Exception(qt_module + ": not a Qt front end module of this setup program: " + problem);
  }
}

}  // namespace

// The stub is checked before the payload is read, and the work folder is made only after
// CheckOutput has accepted the target, so a refused run leaves nothing behind.
void MakeSetup(const std::string& stub, const std::string& payload_folder,
               const std::string& output, std::ostream& summary, std::ostream& warnings,
               const std::string& qt_module) {
  CheckLinuxStub(stub);
  if (!qt_module.empty()) CheckQtModule(stub, qt_module);
  const Payload payload = ReadPayload(payload_folder, warnings);
  Report(CheckScript(payload), summary, warnings);
  CheckOutput(payload, output);
  // Declared here so that it outlives AttachResources, which is given paths into this folder; it
  // is removed on return and on an exception.
  PartsFolder parts(output);
  std::vector<platform::posix::ResourceInput> resources = PackPayload(payload, parts.path());
  if (!qt_module.empty()) {
    resources.push_back({frontend::qt_module::kModuleResourceName,
                         frontend::qt_module::kModuleResourceType, qt_module});
  }
  platform::posix::AttachResources(stub, resources, output);
}

void MakeWindowsSetup(const std::string& stub, const std::string& payload_folder,
                      const std::string& output, std::ostream& summary, std::ostream& warnings) {
  CheckStubExists(stub);
  CheckPeStub(stub);
  // From here the steps match MakeSetup, plus a test that only Windows resource names need; a
  // Linux setup accepts a module folder starting with #.
  const Payload payload = ReadPayload(payload_folder, warnings);
  Report(CheckScript(payload), summary, warnings);
  for (const PayloadModule& m : payload.modules) {
    if (m.resource[0] == '#')
      throw Exception(m.host_folder + ": Windows reads a resource name starting with # as a number");
  }
  CheckOutput(payload, output);
  PartsFolder parts(output);
  AttachPeResources(stub, PackPayload(payload, parts.path()), output);
}

}  // namespace tools
