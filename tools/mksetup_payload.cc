#include "tools/mksetup_payload.h"

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "frontend/qt_module/session_front_end.h"
#include "platform/codepage.h"
#include "platform/exception.h"
#include "platform/ini_profile.h"
#include "platform/posix/hive_file.h"
#include "platform/posix/resource_block.h"
#include "platform/posix/windows_path.h"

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
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string path = it->path().string();
    fs::file_status status = fs::status(it->path());
    if (!fs::is_regular_file(status) && !fs::is_directory(status))
      throw Exception(path + " is neither a file nor a folder");
    entries.push_back({AnsiName(it->path().filename().string(), path), path,
                       fs::is_directory(status)});
  }
  if (error) throw Exception("Cannot list the folder " + folder + ": " + error.message());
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

int ReadLevel(const std::string& value, const std::string& where) {
  if (value.size() != 1 || value[0] < '0' || value[0] > '9')
    throw Exception(where + ": the level must be a digit from 0 to 9");
  return value[0] - '0';
}

bool ReadFlag(const std::string& value, const std::string& where) {
  if (value != "0" && value != "1") throw Exception(where + ": the value must be 0 or 1");
  return value == "1";
}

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

void AddTree(ZlbWriter& writer, const std::string& folder, const std::string& relative,
             const ModulePacking& packing) {
  const std::vector<FolderEntry> entries = ListFolder(folder);
  for (const FolderEntry& e : entries) {
    if (e.folder) continue;
    ZlbEntryMode mode;
    mode.level = packing.level;
    mode.stored = std::any_of(packing.store.begin(), packing.store.end(),
                              [&](const std::string& p) { return MatchesGlob(p, e.ansi); });
    std::ifstream in(e.host_path, std::ios::binary);
    if (!in) throw Exception("Cannot read " + e.host_path);
    writer.Add(e.ansi, relative,
               [&](void* buffer, size_t n) {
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
  explicit PartsFolder(const std::string& beside) {
    fs::path parent = fs::path(beside).parent_path();
    if (parent.empty()) parent = ".";
    std::string pattern = parent / ".mksetup-XXXXXX";
    if (!::mkdtemp(pattern.data()))
      throw Exception("Cannot make a work folder in " + parent.string() + ": " + std::strerror(errno));
    path_ = pattern;
  }
  ~PartsFolder() {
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

void PackModuleFolder(const std::string& folder, const ModulePacking& packing,
                      const ZlbWriter::Sink& sink) {
  if (!fs::is_directory(folder)) throw Exception("Folder not found: " + folder);
  ZlbWriter writer(sink, packing.layout);
  AddTree(writer, folder, std::string(), packing);
  writer.Finish();
}

Payload ReadPayload(const std::string& folder, std::ostream& warnings) {
  if (!fs::is_directory(folder)) throw Exception("Payload folder not found: " + folder);
  Payload payload;
  payload.setup_inf = FindEntry(folder, "setup.inf");
  if (payload.setup_inf.empty()) throw Exception("The payload folder has no setup.inf: " + folder);
  payload.license = FindEntry(folder, "License.txt");
  if (payload.license.empty()) throw Exception("The payload folder has no License.txt: " + folder);
  payload.pack_ini = FindEntry(folder, "pack.ini");

  const std::string modules = FindEntry(folder, "modules");
  if (!modules.empty()) {
    for (const FolderEntry& e : ListFolder(modules)) {
      if (!e.folder) throw Exception(e.host_path + ": modules/ holds only module folders");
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
  platform::IniProfile script(platform::posix::ReadHostFile(payload.setup_inf));
  std::vector<bool> named(payload.modules.size(), false);
  for (const std::string& key : script.ReadSection("Comps")) {
    const std::string value = script.ReadString("Comps", key, key);
    auto found = std::find_if(payload.modules.begin(), payload.modules.end(),
                              [&](const PayloadModule& m) {
                                return platform::AnsiEqualNoCase(m.resource, value);
                              });
    if (found == payload.modules.end()) {
      throw Exception("setup.inf: [Comps] " + key + "=" + value +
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
  std::vector<platform::posix::ResourceInput> resources = {
      {"SETUP", "GLOBAL", payload.setup_inf},
      {"LICENSE", "GLOBAL", payload.license},
  };
  for (const PayloadModule& module : payload.modules) {
    const std::string archive = folder + "/" + module.resource + ".zlb";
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

// A host path as a quoted string of a resource script.
std::string RcString(const std::string& path) {
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '"') quoted += '"';
    if (c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + '"';
}

}  // namespace

void MakeSetup(const std::string& stub, const std::string& payload_folder,
               const std::string& output, std::ostream& warnings, const std::string& qt_module) {
  if (!fs::is_regular_file(stub))
    throw Exception("Stub program not found: " + stub + " (name one with --stub)");
  if (!qt_module.empty() && !fs::is_regular_file(qt_module))
    throw Exception("Qt front end module not found: " + qt_module);
  const Payload payload = ReadPayload(payload_folder, warnings);
  PartsFolder parts(output);
  std::vector<platform::posix::ResourceInput> resources = PackPayload(payload, parts.path());
  if (!qt_module.empty()) {
    resources.push_back({frontend::qt_module::kModuleResourceName,
                         frontend::qt_module::kModuleResourceType, qt_module});
  }
  platform::posix::AttachResources(stub, resources, output);
}

void WriteResourceScript(const std::string& payload_folder, const std::string& folder,
                         std::ostream& warnings) {
  const Payload payload = ReadPayload(payload_folder, warnings);
  for (const PayloadModule& m : payload.modules) {
    if (m.resource.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") != std::string::npos ||
        !std::isalpha(static_cast<unsigned char>(m.resource[0])))
      throw Exception(m.host_folder + ": a resource script can only name a module of letters, "
                      "digits and '_', starting with a letter");
  }
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) throw Exception("Cannot make the folder " + folder + ": " + error.message());

  std::ostringstream script;
  // Names go in lower case: windres stores them in upper case, and an upper
  // case name may be one of its keywords (HELP). A quoted name is no way
  // out: it would join the quoted file name before it.
  script << "// The payload resources, written by mksetup.\n";
  for (const platform::posix::ResourceInput& r : PackPayload(payload, folder)) {
    std::string name = r.name;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    script << name << " " << r.type << " " << RcString(fs::absolute(r.host_path).string()) << "\n";
  }

  const std::string rc = folder + "/payload.rc";
  const std::string part = rc + ".part";
  std::ofstream out(part, std::ios::binary);
  out << script.str();
  out.close();
  if (!out) throw Exception("Cannot write " + part);
  fs::rename(part, rc, error);
  if (error) throw Exception("Cannot write " + rc + ": " + error.message());
}

}  // namespace tools
