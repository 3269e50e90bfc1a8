#include "setup/help_integration.h"

#include <exception>
#include <memory>
#include <vector>

#include "platform/exception.h"
#include "platform/folders.h"
#include "setup/install_funcs.h"
#include "setup/text_file.h"

namespace setup {
namespace {

// RootDir as stored, up to its first zero; an expandable string is taken
// unexpanded. A value of any other type is an error that ends the call.
std::string ReadRootDir(platform::RegistryKey& key) {
  platform::RegValue value;
  if (!key.QueryValue("RootDir", &value)) return "";
  if (value.type != platform::kRegSz && value.type != platform::kRegExpandSz) {
    throw platform::Exception("The IDE's RootDir is not a string value");
  }
  return value.data.substr(0, value.data.find('\0'));
}

// An IDE file's lines. The text ends at a NUL byte, as the class library
// reads it; such a file is never written back, since that would drop
// everything after the NUL: the edit fails like a file that cannot be written.
class IdeFile {
 public:
  IdeFile(platform::FileSystem& files, const std::string& path) : files_(files), path_(path) {
    lines = LoadTextFile(files, path, platform::ShareMode::kDenyWrite, &cut_at_nul_);
  }

  void Save() {
    if (cut_at_nul_) {
      throw platform::Exception("\"" + path_ + "\" holds a zero byte; rewriting it would lose its end");
    }
    ReplaceTextFile(files_, path_, lines);
  }

  std::vector<std::string> lines;

 private:
  platform::FileSystem& files_;
  const std::string path_;
  bool cut_at_nul_ = false;
};

// Appends `line` to the file unless `name` occurs anywhere in its text,
// letter case included. An empty name (a path ending in a separator) is found
// nowhere, as the substring search of the class library has it.
void AppendUnlessPresent(platform::FileSystem& files, const std::string& path,
                         const std::string& name, const std::string& line,
                         const LineAdded& line_added) {
  IdeFile file(files, path);
  if (!name.empty() && JoinLines(file.lines).find(name) != std::string::npos) return;
  file.lines.push_back(line);
  file.Save();
  if (line_added) line_added(path, line);
}

// Puts `line` in front of the first contents entry of level 1; a file without
// one is left alone.
void InsertBeforeFirstTopEntry(platform::FileSystem& files, const std::string& path,
                               const std::string& line, const LineAdded& line_added) {
  IdeFile file(files, path);
  std::vector<std::string>& lines = file.lines;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].empty() && lines[i][0] == '1') {
      lines.insert(lines.begin() + i, line);
      file.Save();
      if (line_added) line_added(path, line);
      return;
    }
  }
}

}  // namespace

bool IntegrateHelp(platform::Platform& platform, uint8_t version_index, const std::string& title,
                   const std::string& help_file, const std::string& contents_file,
                   const LineAdded& line_added) {
  bool result = false;
  try {
    const std::string help_name = platform::ExtractFileName(help_file);
    const std::string contents_name = platform::ExtractFileName(contents_file);

    if (std::unique_ptr<platform::RegistryKey> key = platform.registry.CreateKey(
            platform::RootKey::kLocalMachine, "Software\\Microsoft\\Windows\\Help")) {
      key->SetStringValue(help_name, platform::ExtractFilePath(help_file));
    }

    const std::string version = std::to_string(version_index + 3);
    std::unique_ptr<platform::RegistryKey> ide =
        platform.registry.OpenKey(platform::RootKey::kLocalMachine,
                                  "\\Software\\Borland\\Delphi\\" + version + ".0\\",
                                  platform::RegAccess::kAll);
    if (ide) {
      const std::string root = AddBackslash(ReadRootDir(*ide));
      ide.reset();
      const std::string base = root + "Help\\Delphi" + version;
      platform::FileSystem& files = platform.files;
      if (!help_file.empty()) {
        InsertBeforeFirstTopEntry(files, base + ".toc", ":LINK " + help_name, line_added);
      }
      if (!contents_file.empty()) {
        AppendUnlessPresent(files, base + ".ohi", contents_name, ":INCLUDE " + contents_name,
                            line_added);
        AppendUnlessPresent(files, base + ".ohp", contents_name, contents_name, line_added);
        AppendUnlessPresent(files, base + ".ohc", contents_name,
                            ":INDEX " + title + "=" + contents_name, line_added);
      }
      if (!help_file.empty()) {
        AppendUnlessPresent(files, base + ".ohl", help_name, ":LINK " + help_name, line_added);
      }
      result = true;
    }
  } catch (const std::exception&) {
    // Help integration never fails visibly: what was written stays, the
    // result stays false, and the installation goes on.
  }
  platform.process.Sleep(100);
  return result;
}

}  // namespace setup
