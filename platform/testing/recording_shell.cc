#include "platform/testing/recording_shell.h"

#include "platform/exception.h"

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
    Record("SetDescription", text);
    fields_.description = text;
    return true;
  }
  bool SetPath(const std::string& path) override {
    Record("SetPath", path);
    fields_.path = path;
    return true;
  }
  bool SetWorkingDirectory(const std::string& path) override {
    Record("SetWorkingDirectory", path);
    fields_.working_directory = path;
    return true;
  }
  bool SetShowCmd(int show_command) override {
    Record("SetShowCmd", std::to_string(show_command));
    fields_.show_command = show_command;
    return true;
  }
  bool Save(const std::string& link_path) override {
    Record("Save", link_path);
    if (shell_.decline_every_save_ || shell_.declined_.count(link_path) != 0) return false;
    shell_.saved_[link_path] = fields_;
    return true;
  }

 private:
  void Record(const char* method, const std::string& argument) {
    shell_.calls_.push_back(std::string(method) + "(" + argument + ")");
  }

  RecordingShell& shell_;
  SavedLink fields_;
};

std::unique_ptr<ShellLink> RecordingShell::CreateShellLink() {
  calls_.push_back("CreateShellLink");
  if (fail_creation_) {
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
