#ifndef PLATFORM_FORWARDING_SHELL_LINK_H_
#define PLATFORM_FORWARDING_SHELL_LINK_H_

#include <memory>
#include <string>
#include <utility>

#include "platform/shell_link.h"

namespace platform {

// A link object that passes every call on to another and remembers the
// target path it was given, for a decorator that notes the saved link.
class ForwardingShellLink : public ShellLink {
 public:
  explicit ForwardingShellLink(std::unique_ptr<ShellLink> target) : target_(std::move(target)) {}

  bool SetDescription(const std::string& text) override { return target_->SetDescription(text); }
  bool SetPath(const std::string& path) override {
    path_ = path;
    return target_->SetPath(path);
  }
  bool SetWorkingDirectory(const std::string& path) override {
    return target_->SetWorkingDirectory(path);
  }
  bool SetShowCmd(int show_command) override { return target_->SetShowCmd(show_command); }
  Status Save(const std::string& link_path) override { return target_->Save(link_path); }

 protected:
  // The last path given to SetPath.
  const std::string& path() const { return path_; }

 private:
  std::unique_ptr<ShellLink> target_;
  std::string path_;
};

}  // namespace platform

#endif  // PLATFORM_FORWARDING_SHELL_LINK_H_
