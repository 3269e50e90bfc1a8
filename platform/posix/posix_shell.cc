/*
 * Builds a shell link in memory and writes it as one encoded file. The setters fill data_ through
 * the shared link field rules, and nothing reaches the file system until Save, which turns
 * exceptions from creating or writing the file into a failed Status.
 */
#include "platform/posix/posix_shell.h"

#include "platform/exception.h"
#include "platform/posix/link_fields.h"
#include "platform/shell_link_format.h"

namespace platform {
namespace posix {
namespace {

class PosixShellLink : public ShellLink {
 public:
  explicit PosixShellLink(FileSystem& files) : files_(files) {}

  bool SetDescription(const std::string& text) override { return SetLinkDescription(text, &data_); }
  bool SetPath(const std::string& path) override { return SetLinkPath(files_, path, &data_); }
  bool SetWorkingDirectory(const std::string& path) override {
    return SetLinkWorkingDirectory(path, &data_);
  }

  bool SetShowCmd(int show_command) override {
    data_.show_command = static_cast<uint32_t>(show_command);
    return true;
  }

  Status Save(const std::string& link_path) override {
    const std::string bytes = EncodeShellLink(data_);
    std::unique_ptr<File> file;
    try {
      file = files_.CreateFile(link_path);
    } catch (const Exception& e) {
      // No file was created by this call, so there is nothing to delete.
      return Status::Failed(e.Message());
    }
    try {
      file->Write(bytes.data(), bytes.size());
    } catch (const Exception& e) {
      file.reset();  // closed first, so it can be deleted
      files_.DeleteFile(link_path);
      return Status::Failed(e.Message());
    }
    return Status();
  }

 private:
  // Not owned: the file system must outlive the link.
  FileSystem& files_;
  ShellLinkData data_;
};

}  // namespace

std::unique_ptr<ShellLink> PosixShell::CreateShellLink() { return std::make_unique<PosixShellLink>(files_); }

}  // namespace posix
}  // namespace platform
