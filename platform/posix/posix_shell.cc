#include "platform/posix/posix_shell.h"

#include "platform/exception.h"
#include "platform/posix/windows_path.h"
#include "platform/shell_link_format.h"

namespace platform {
namespace posix {
namespace {

constexpr size_t kMaxPath = 260;
constexpr size_t kInfoTipSize = 1024;

class PosixShellLink : public ShellLink {
 public:
  explicit PosixShellLink(FileSystem& files) : files_(files) {}

  bool SetDescription(const std::string& text) override {
    if (text.size() >= kInfoTipSize) return false;
    data_.description = text;
    return true;
  }

  bool SetPath(const std::string& path) override {
    if (path.empty()) {
      data_.path.clear();
      return true;
    }
    WindowsPath current, full;
    if (ParseWindowsPath(files_.CurrentFolder(), WindowsPath(), &current) != PathError::kNone ||
        ParseWindowsPath(path, current, &full) != PathError::kNone)
      return false;
    std::string text = full.ToString();
    if (text.size() >= kMaxPath) return false;
    data_.path = text;
    return true;
  }

  bool SetWorkingDirectory(const std::string& path) override {
    if (path.size() >= kMaxPath) return false;
    data_.working_directory = path;
    return true;
  }

  bool SetShowCmd(int show_command) override {
    data_.show_command = static_cast<uint32_t>(show_command);
    return true;
  }

  bool Save(const std::string& link_path) override {
    const std::string bytes = EncodeShellLink(data_);
    std::unique_ptr<File> file;
    try {
      file = files_.CreateFile(link_path);
    } catch (const Exception&) {
      return false;
    }
    try {
      file->Write(bytes.data(), bytes.size());
    } catch (const Exception&) {
      file.reset();  // closed first, so it can be deleted
      files_.DeleteFile(link_path);
      return false;
    }
    return true;
  }

 private:
  FileSystem& files_;
  ShellLinkData data_;
};

}  // namespace

std::unique_ptr<ShellLink> PosixShell::CreateShellLink() { return std::make_unique<PosixShellLink>(files_); }

}  // namespace posix
}  // namespace platform
