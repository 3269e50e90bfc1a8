/*
 * Hands out link objects that note each call in the shell's list and gather their fields in
 * memory. The field rules come from the shared posix link functions. Save decides whether the link
 * could be written, and only then copies the fields into the shell's map. Links refer back to the
 * shell, even while being destroyed, so the shell must outlive them.
 */
#include "platform/testing/recording_shell.h"

#include "platform/exception.h"
#include "platform/posix/link_fields.h"
#include "platform/posix/windows_path.h"
#include "platform/shell_link_format.h"

namespace platform {
namespace testing {

class RecordingShell::Link : public ShellLink {
 public:
  explicit Link(RecordingShell& shell) : shell_(shell) { ++shell_.live_links_; }
  ~Link() override {
    shell_.calls_.push_back("Release");
    --shell_.live_links_;
  }

  bool SetDescription(const std::string& text) override {
    // Recorded before the text is checked, so a declined call shows in the list too; the other
    // setters do the same.
    Record("SetDescription", text);
    return posix::SetLinkDescription(text, &fields_);
  }
  bool SetPath(const std::string& path) override {
    Record("SetPath", path);
    // Needs the file system because a relative target is completed from its current folder.
    return posix::SetLinkPath(shell_.files_, path, &fields_);
  }
  bool SetWorkingDirectory(const std::string& path) override {
    Record("SetWorkingDirectory", path);
    return posix::SetLinkWorkingDirectory(path, &fields_);
  }
  bool SetShowCmd(int show_command) override {
    Record("SetShowCmd", std::to_string(show_command));
    fields_.show_command = static_cast<uint32_t>(show_command);
    return true;
  }
  Status Save(const std::string& link_path) override {
    Record("Save", link_path);
    // Declined paths are compared as exact text, so another letter case or a relative spelling is
    // not declined.
    if (shell_.decline_every_save_ || shell_.declined_.count(link_path) != 0) {
      return Status::Failed("Access is denied.");
    }
    if (!PlaceForAFile(link_path)) {
      return Status::Failed("The system cannot find the path specified.");
    }
    // Reached only when nothing declined the save, so a failed Save keeps what an earlier one
    // stored. The fields are copied: later changes to the link do not show until it is saved
    // again.
    shell_.saved_[link_path] = {fields_.description, fields_.path, fields_.working_directory,
                                static_cast<int>(fields_.show_command)};
    if (shell_.write_files_) {
      const std::string text = "link to " + fields_.path;
      // The file object is a temporary, gone by the end of this statement.
      shell_.files_.CreateFile(link_path)->Write(text.data(), text.size());
    }
    return Status();
  }

 private:
  // Whether a file could be made at `path`: a name Windows can hold, in a
  // folder that is there, where no folder stands.
  bool PlaceForAFile(const std::string& path) {
    posix::WindowsPath current, full;
    // The current folder is parsed first so that a relative link path can be completed from it. A
    // path without any names has no file part, and would leave nothing for pop_back to remove.
    if (posix::ParseWindowsPath(shell_.files_.CurrentFolder(), posix::WindowsPath(), &current) !=
            posix::PathError::kNone ||
        posix::ParseWindowsPath(path, current, &full) != posix::PathError::kNone ||
        full.names.empty()) {
      return false;
    }
    // Taken before the last name is dropped: for C:\menu\Help.lnk, `file` is the whole path and
    // `full` becomes C:\menu.
    const std::string file = full.ToString();
    full.names.pop_back();
    return shell_.files_.FolderExists(full.ToString()) && !shell_.files_.FolderExists(file);
  }

  void Record(const char* method, const std::string& argument) {
    shell_.calls_.push_back(std::string(method) + "(" + argument + ")");
  }

  RecordingShell& shell_;
  ShellLinkData fields_;
};

std::unique_ptr<ShellLink> RecordingShell::CreateShellLink() {
  calls_.push_back("CreateShellLink");
  if (fail_creation_) {
    // With `succeed` at 2, two creations work and the third raises. The count then stays at 0, so
    // each later one raises too.
    if (creations_before_failure_ == 0) throw Exception(failure_message_);
    --creations_before_failure_;
  }
  return std::make_unique<Link>(*this);
}

void RecordingShell::FailCreation(const std::string& message, int succeed) {
  fail_creation_ = true;
  creations_before_failure_ = succeed;
  failure_message_ = message;
}

}  // namespace testing
}  // namespace platform
