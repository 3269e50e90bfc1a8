#include "setup/help_integration.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

#include "platform/exception.h"
#include "platform/folders.h"
#include "setup/path_routines.h"
#include "setup/text_file.h"

namespace setup {
namespace {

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

// Makes one edit: a .toc line goes in front of the first contents entry of
// level 1 (a file without one is left alone); the other lines are appended
// unless their presence name occurs anywhere in the text, letter case
// included. An empty name (a path ending in a separator) is found nowhere,
// as the substring search of the class library has it.
void MakeEdit(platform::FileSystem& files, const IdeLineEdit& edit, const LineAdded& line_added) {
  IdeFile file(files, edit.file);
  std::vector<std::string>& lines = file.lines;
  if (edit.before_top_entry) {
    auto top = std::find_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return !line.empty() && line[0] == '1'; });
    if (top == lines.end()) return;
    lines.insert(top, edit.line);
  } else {
    if (!edit.presence.empty() && JoinLines(lines).find(edit.presence) != std::string::npos) return;
    lines.push_back(edit.line);
  }
  file.Save();
  if (line_added) line_added(edit.file, edit.line);
}

}  // namespace

std::string ReadIdeRootDir(platform::RegistryKey& key) {
  platform::RegValue value;
  if (!key.QueryValue("RootDir", &value)) return "";
  if (value.type != platform::kRegSz && value.type != platform::kRegExpandSz) {
    throw platform::Exception("The IDE's RootDir is not a string value");
  }
  return value.data.substr(0, value.data.find('\0'));
}

const char kWindowsHelpKey[] = "Software\\Microsoft\\Windows\\Help";

std::string IdeKeyPath(uint8_t version_index) {
  return "\\Software\\Borland\\Delphi\\" + std::to_string(version_index + 3) + ".0\\";
}

std::vector<IdeLineEdit> IdeLineEdits(const std::string& ide_root, uint8_t version_index,
                                      const std::string& title, const std::string& help_file,
                                      const std::string& contents_file) {
  const std::string help_name = platform::ExtractFileName(help_file);
  const std::string contents_name = platform::ExtractFileName(contents_file);
  const std::string base = ide_root + "Help\\Delphi" + std::to_string(version_index + 3);
  std::vector<IdeLineEdit> edits;
  if (!help_file.empty()) edits.push_back({base + ".toc", ":LINK " + help_name, true, ""});
  if (!contents_file.empty()) {
    edits.push_back({base + ".ohi", ":INCLUDE " + contents_name, false, contents_name});
    edits.push_back({base + ".ohp", contents_name, false, contents_name});
    edits.push_back(
        {base + ".ohc", ":INDEX " + title + "=" + contents_name, false, contents_name});
  }
  if (!help_file.empty()) edits.push_back({base + ".ohl", ":LINK " + help_name, false, help_name});
  return edits;
}

bool IntegrateHelp(platform::Platform& platform, uint8_t version_index, const std::string& title,
                   const std::string& help_file, const std::string& contents_file,
                   const LineAdded& line_added, std::string* failure) {
  bool result = false;
  try {
    std::unique_ptr<platform::RegistryKey> key;
    const platform::Status created =
        platform.registry.CreateKey(platform::RootKey::kLocalMachine, kWindowsHelpKey, &key);
    if (created) {
      key->SetStringValue(platform::ExtractFileName(help_file),
                          platform::ExtractFilePath(help_file));
    } else if (failure) {
      *failure = "the registry key HKEY_LOCAL_MACHINE\\" + std::string(kWindowsHelpKey) +
                 " could not be written, so the value \"" +
                 platform::ExtractFileName(help_file) + "\" is missing: " + created.reason();
    }

    std::unique_ptr<platform::RegistryKey> ide = platform.registry.OpenKey(
        platform::RootKey::kLocalMachine, IdeKeyPath(version_index), platform::RegAccess::kAll);
    if (ide) {
      const std::string root = AddBackslash(ReadIdeRootDir(*ide));
      ide.reset();
      for (const IdeLineEdit& edit :
           IdeLineEdits(root, version_index, title, help_file, contents_file)) {
        MakeEdit(platform.files, edit, line_added);
      }
      result = true;
    }
  } catch (const std::exception& error) {
    // Help integration never fails visibly: what was written stays, the
    // result stays false, and the installation goes on.
    if (failure) *failure = error.what();
  }
  platform.process.Sleep(100);
  return result;
}

}  // namespace setup
