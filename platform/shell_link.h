#ifndef PLATFORM_SHELL_LINK_H_
#define PLATFORM_SHELL_LINK_H_

#include <memory>
#include <string>

#include "platform/status.h"

namespace platform {

// The shell's link object (IShellLinkA with IPersistFile). Texts are
// Windows-1252. The setters answer as the COM calls do, which give no
// reason: true when the field was taken, false when the shell declined it
// (the field then keeps what it held).
class ShellLink {
 public:
  virtual ~ShellLink() = default;
  virtual bool SetDescription(const std::string& text) = 0;
  virtual bool SetPath(const std::string& path) = 0;
  virtual bool SetWorkingDirectory(const std::string& path) = 0;
  virtual bool SetShowCmd(int show_command) = 0;
  // Writes the link file at `link_path` (a Windows path), replacing a file of
  // that name. Never raises: when the name cannot be a file name or its
  // folder is missing or cannot be written it fails with the system's reason,
  // as far as the shell gives one.
  virtual Status Save(const std::string& link_path) = 0;
};

class Shell {
 public:
  virtual ~Shell() = default;
  // Creates a shell link object. Raises platform::Exception when the object
  // cannot be created or lacks one of its interfaces.
  virtual std::unique_ptr<ShellLink> CreateShellLink() = 0;
};

}  // namespace platform

#endif  // PLATFORM_SHELL_LINK_H_
