/*
 * Checks a setup script through two readings of the same text: a flat list of entries with their
 * line numbers, and an IniProfile for lookups by section and key. CheckScript first walks the list
 * and throws at the first entry it has to refuse, so a refused script yields no warnings. It then
 * lists each module's files from disk and holds shortcut targets and help files against those
 * lists. The summary comes last, since it reuses the file counts and the help text. Script text
 * stays in Windows-1252 while it is compared and turns into UTF-8 on its way into messages.
 */
#include "tools/mksetup_check.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>

#include "platform/codepage.h"
#include "platform/exception.h"
#include "platform/ini_profile.h"
#include "setup/folder_macros.h"
#include "setup/integration.h"
#include "setup/strings.h"

namespace tools {
namespace {

namespace fs = std::filesystem;
using platform::Exception;
using setup::FolderMacros;

// The one list behind the exact test, the prefix test and the list of macros in the refusal, so a
// macro added here reaches all three.
const char* const kMacros[] = {
    FolderMacros::kWindows,  FolderMacros::kSystem,   FolderMacros::kInstall,
    FolderMacros::kAppData,  FolderMacros::kDesktop,  FolderMacros::kPersonal,
    FolderMacros::kPrograms, FolderMacros::kStartMenu, FolderMacros::kStartup,
    FolderMacros::kProgramFiles};

// Compares the word with its brackets and with case: [PROGRAMS] matches, [programs] does not.
bool IsMacro(const std::string& word) {
  return std::any_of(std::begin(kMacros), std::end(kMacros),
                     [&](const char* macro) { return word == macro; });
}

// A value shorter than a macro is compared as far as it goes and so comes out unequal; no length
// check is needed first.
bool StartsWithMacro(const std::string& value) {
  return std::any_of(std::begin(kMacros), std::end(kMacros), [&](const char* macro) {
    return value.compare(0, std::char_traits<char>::length(macro), macro) == 0;
  });
}

// A script line without its blanks, a CR among them.
std::string TrimmedLine(const std::string& text) { return setup::Trimmed(text, " \t\r"); }

// One entry line of the script, where it stands.
struct Entry {
  // Counted from 1, as an editor shows it.
  size_t line;
  std::string section, key, value;  // Windows-1252
};

// Splits the script by hand to keep line numbers. Lines that are neither a section nor an entry,
// such as blanks or a line starting with '=', are passed over but still counted. Entries before
// the first section header get an empty section name.
std::vector<Entry> Entries(const std::string& script) {
  std::vector<Entry> entries;
  std::string section;
  size_t number = 0;
  // The <= lets the last line through when it has no newline. A script that ends in a newline
  // gives one more, empty line, which adds nothing; then pos is size + 1 and the loop ends.
  for (size_t pos = 0; pos <= script.size(); ++number) {
    size_t end = script.find('\n', pos);
    if (end == std::string::npos) end = script.size();
    const std::string line = TrimmedLine(script.substr(pos, end - pos));
    pos = end + 1;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      section = TrimmedLine(line.substr(1, line.size() - 2));
    } else if (const size_t equals = line.find('='); equals != std::string::npos && equals > 0) {
      entries.push_back(
          {number + 1, section, TrimmedLine(line.substr(0, equals)),
           TrimmedLine(line.substr(equals + 1))});
    }
  }
  return entries;
}

// Sections and keys are matched without regard to case, unlike the macros.
bool Is(const std::string& a, const char* b) { return platform::AnsiEqualNoCase(a, b); }

// Where an entry stands, for messages: `setup.inf line 3: [General] Root=...`;
// the script's whole path in a refusal, as every refusal names its file.
std::string Where(const Payload& payload, const Entry& e, bool whole_path = false) {
  const std::string file =
      whole_path ? payload.setup_inf : fs::path(payload.setup_inf).filename().string();
  return file + " line " + std::to_string(e.line) +
         ": [" + platform::AnsiToUtf8(e.section) + "] " + platform::AnsiToUtf8(e.key) + "=" +
         platform::AnsiToUtf8(e.value);
}

// Whether the entry's value is a path the setup expands.
bool IsPathEntry(const Entry& e) {
  // Entries outside this list, such as Title, may hold any bracketed word, as RefuseUnknownMacros
  // is not called for them.
  return (Is(e.section, "General") && (Is(e.key, "Root") || Is(e.key, "Shortcut"))) ||
         Is(e.section, "Paths") || Is(e.section, "ShortCuts") ||
         (Is(e.section, setup::kIntegrationSection) && Is(e.key, "HelpFolder"));
}

// Looks at each '[' in the value, not just the first, so an unknown word further along the path is
// refused too.
void RefuseUnknownMacros(const Payload& payload, const Entry& e) {
  for (size_t open = e.value.find('['); open != std::string::npos;
       open = e.value.find('[', open + 1)) {
    // A bracketed word has to close before the next '[' or backslash. In "[a\b]" the backslash
    // comes first, so it is not taken for a macro; in "[[INSTALL]" the first '[' is passed over
    // and the second one starts a known word.
    const size_t close = e.value.find_first_of("[]\\", open + 1);
    if (close == std::string::npos || e.value[close] != ']') continue;
    const std::string word = e.value.substr(open, close - open + 1);
    if (IsMacro(word)) continue;
    std::string known;
    for (const char* macro : kMacros) known += (known.empty() ? "" : " ") + std::string(macro);
    throw Exception(Where(payload, e, true) + ": unknown folder macro " +
                    platform::AnsiToUtf8(word) + " (the setup would keep it as a folder name); " +
                    "the macros, in capitals: " + known);
  }
}

// Meant to be called for every entry; those of other sections return at once.
void RefuseUnknownIntegrationKeys(const Payload& payload, const Entry& e) {
  if (!Is(e.section, setup::kIntegrationSection)) return;
  if (!Is(e.key, "LicenseCaption") && !Is(e.key, "HelpFiles") && !Is(e.key, "HelpTitle") &&
      !Is(e.key, "HelpFolder")) {
    throw Exception(Where(payload, e, true) +
                    ": no key of the setup's; [Integration] knows LicenseCaption, HelpFiles, "
                    "HelpTitle and HelpFolder");
  }
  // Three names need two commas, so ",,notes" passes with its empty places and "a,b,c,d", with
  // three commas, is refused.
  if (Is(e.key, "HelpFiles") && std::count(e.value.begin(), e.value.end(), ',') > 2) {
    throw Exception(Where(payload, e, true) +
                    ": HelpFiles takes three names (IDE versions 3, 4 and 5) or none");
  }
}

// The files of one module, as paths under the install root ("Help\a.hlp").
struct ModuleContents {
  std::vector<std::string> files;
  uint64_t bytes = 0;
};

// Walks the module's folder on the host. Only regular files are recorded, so a folder is known
// solely through the files below it. A folder that cannot be read raises the filesystem library's
// own exception.
ModuleContents Contents(const std::string& host_folder) {
  ModuleContents contents;
  for (const auto& entry : fs::recursive_directory_iterator(host_folder)) {
    if (!entry.is_regular_file()) continue;
    // Brings host paths into the script's form, code page and backslashes alike, so that
    // bin/notes.exe can be compared with a script's bin\notes.exe.
    std::string path = platform::Utf8ToAnsi(fs::relative(entry.path(), host_folder).string());
    std::replace(path.begin(), path.end(), '/', '\\');
    contents.files.push_back(path);
    contents.bytes += entry.file_size();
  }
  return contents;
}

// The part of a value after "[INSTALL]" and its backslashes; false when the
// value does not start there.
bool UnderInstallRoot(const std::string& value, std::string* rest) {
  // "[INSTALL]\bin\notes.exe" gives "bin\notes.exe", and "[INSTALL]" alone gives true with an
  // empty rest. On false, *rest is left as it was.
  const std::string install = FolderMacros::kInstall;
  if (value.compare(0, install.size(), install) != 0) return false;
  const size_t start = value.find_first_not_of('\\', install.size());
  *rest = start == std::string::npos ? "" : value.substr(start);
  return true;
}

// Expects a path relative to the install root, as UnderInstallRoot returns it, and ignores case.
// For "Bin" against "bin\notes.exe", the character at index 3 is a backslash and the first three
// match, so the folder counts as installed. Without the backslash test, "Bin" would also match
// "binary.dat".
bool Installs(const std::vector<ModuleContents>& modules, const std::string& path) {
  for (const ModuleContents& module : modules) {
    for (const std::string& file : module.files) {
      if (platform::AnsiEqualNoCase(file, path)) return true;
      // A folder of the module is a target as good as a file.
      if (file.size() > path.size() && file[path.size()] == '\\' &&
          platform::AnsiEqualNoCase(file.substr(0, path.size()), path)) {
        return true;
      }
    }
  }
  return false;
}

// Compares the last path component alone, for when the folder a file ends up in cannot be matched
// with a module's layout.
bool HoldsFileNamed(const std::vector<ModuleContents>& modules, const std::string& name) {
  for (const ModuleContents& module : modules) {
    for (const std::string& file : module.files) {
      const size_t slash = file.rfind('\\');
      if (platform::AnsiEqualNoCase(slash == std::string::npos ? file : file.substr(slash + 1),
                                    name)) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

ScriptCheck CheckScript(const Payload& payload) {
  const std::vector<Entry> entries = Entries(payload.script);
  // Refusals run over the whole script before any module folder is read or any warning is
  // gathered.
  for (const Entry& e : entries) {
    if (IsPathEntry(e)) RefuseUnknownMacros(payload, e);
    RefuseUnknownIntegrationKeys(payload, e);
  }

  ScriptCheck check;
  auto warn = [&](const std::string& text) { check.warnings.push_back(text); };
  auto u = [](const std::string& ansi) { return platform::AnsiToUtf8(ansi); };
  const std::string inf = fs::path(payload.setup_inf).filename().string();
  platform::IniProfile script(payload.script);
  // Used as the fallback value, so that getting it back means the key was not found. An empty
  // fallback could not be told from an empty value.
  const std::string absent = std::string(1, '\0');
  auto has = [&](const char* section, const char* key) {
    return script.ReadString(section, key, absent) != absent;
  };

  const std::string title = script.ReadString("General", "Title", "");
  if (!has("General", "Title")) {
    warn(inf + ": [General] has no Title: the question, the window and the final message name "
               "no product");
  }
  const std::string root = script.ReadString("General", "Root", "");
  if (!has("General", "Root")) {
    warn(inf + ": [General] has no Root: the modules would be unpacked into the setup's work "
               "folder, which it removes at the end");
  }
  const std::vector<std::string> shortcuts = script.ReadSection("ShortCuts");
  // The fallback folder is quoted in the warning below and used in the summary's shortcut lines,
  // so both show the same place.
  const std::string shortcut_folder = script.ReadString("general", "shortcut", "[PROGRAMS]\\Tavra\\");
  // Without shortcuts the folder does not matter, so its absence is not worth a warning.
  if (!shortcuts.empty() && !has("General", "Shortcut")) {
    warn(inf + ": [General] has no Shortcut: the shortcuts would go to " + u(shortcut_folder) +
         "; name your folder with Shortcut=[PROGRAMS]\\...\\");
  }

  std::vector<ModuleContents> contents;
  // Keeps the order of payload.modules; the summary relies on contents[i] belonging to modules[i].
  for (const PayloadModule& module : payload.modules) contents.push_back(Contents(module.host_folder));

  for (const Entry& e : entries) {
    const bool folder = Is(e.section, "Paths") || (Is(e.section, "General") && Is(e.key, "Shortcut"));
    if (folder && !e.value.empty() && !StartsWithMacro(e.value)) {
      warn(Where(payload, e) + ": not under a folder macro, so it is the same folder on every "
                               "machine; begin it with [INSTALL], [PROGRAMS] or another macro");
    }
    std::string rest;
    // Only targets below the install root can be held against the modules. A shortcut to [INSTALL]
    // itself leaves rest empty and is passed over, as are targets under other macros.
    if (Is(e.section, "ShortCuts") && UnderInstallRoot(e.value, &rest) && !rest.empty() &&
        !Installs(contents, rest)) {
      warn(Where(payload, e) + ": no module installs " + u(rest) + ", so the shortcut would "
                               "point at nothing");
    }
  }

  const setup::Integration integration = setup::ReadIntegration(script);
  std::string help;
  if (integration.HelpPhase()) {
    std::string folder;
    // Decides how the help files are looked for: under [INSTALL] by full relative path, elsewhere
    // by file name alone.
    const bool in_root = UnderInstallRoot(integration.help_folder, &folder);
    // Makes "Docs" into "Docs\" so that a name can be appended; an empty folder stays empty and
    // means the root itself.
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    bool held = false;
    for (const std::string& name : integration.help_names) {
      // HelpFiles=,,notes leaves places empty; without this they would be listed as a bare ".hlp".
      if (name.empty()) continue;
      help += (help.empty() ? "" : ", ") + u(name) + ".hlp";
      // One file found is enough to keep the warning away, even if the other names are missing.
      held = held || (in_root ? Installs(contents, folder + name + ".hlp")
                              : HoldsFileNamed(contents, name + ".hlp"));
    }
    // Added after the loop, so the warning and the summary both get the names and the folder in
    // one phrase.
    help += " in " + u(integration.help_folder) + ", registered with Windows Help and added to "
            "IDE versions 3 to 5 as \"" + u(integration.help_title) + "\"";
    if (!held) {
      warn(inf + ": the help phase would register " + help + ", but no module holds any of "
           "these help files; set [Integration] HelpFiles=none to leave the phase out, or name "
           "your own with HelpFiles=, HelpFolder= and HelpTitle=");
    }
  }

  check.summary.push_back("Setup of \"" + u(title) + "\"");
  check.summary.push_back("  Install root: " + u(root));
  for (const std::string& key : script.ReadSection("Comps")) {
    const std::string resource = script.ReadString("Comps", key, key);
    for (size_t i = 0; i < payload.modules.size(); ++i) {
      // A [Comps] entry names its module by resource, without regard to case. One that matches no
      // module adds no line to the summary.
      if (!platform::AnsiEqualNoCase(payload.modules[i].resource, resource)) continue;
      check.summary.push_back("  Module " + u(key) + " (" + u(resource) +
                              "): " + std::to_string(contents[i].files.size()) + " files, " +
                              std::to_string(contents[i].bytes) + " bytes");
    }
  }
  for (const std::string& key : script.ReadSection("Paths")) {
    check.summary.push_back("  Folder: " + u(script.ReadString("Paths", key, "")));
  }
  for (const std::string& name : shortcuts) {
    // Folder and name are joined as they are: "[PROGRAMS]\Acme\" and "Notes" give
    // "[PROGRAMS]\Acme\Notes.lnk".
    check.summary.push_back("  Shortcut: " + u(shortcut_folder + name) + ".lnk -> " +
                            u(script.ReadString("Shortcuts", name, "")));
  }
  check.summary.push_back("  Help files: " + (help.empty() ? std::string("none") : help));
  const std::string& licence = payload.license_text;
  // With no newline, find gives npos and substr takes the whole text. Trimming removes the CR of a
  // CRLF line end.
  const std::string first_line = TrimmedLine(licence.substr(0, licence.find('\n')));
  check.summary.push_back("  Licence \"" + u(integration.license_caption) + "\": " +
                          (licence.empty() ? std::string("(empty)") : u(first_line)));
  return check;
}

}  // namespace tools
