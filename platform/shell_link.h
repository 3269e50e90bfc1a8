#ifndef PLATFORM_SHELL_LINK_H_
#define PLATFORM_SHELL_LINK_H_

#include <memory>
#include <string>

namespace platform {

// The shell's link object (IShellLinkA with IPersistFile). Texts are
// Windows-1252. The setters and Save report like the COM calls: true for
// success, false when the shell declines.
class ShellLink {
 public:
  virtual ~ShellLink() = default;
  virtual bool SetDescription(const std::string& text) = 0;
  virtual bool SetPath(const std::string& path) = 0;
  virtual bool SetWorkingDirectory(const std::string& path) = 0;
  virtual bool SetShowCmd(int show_command) = 0;
  // Writes the link file at `link_path` (a Windows path), replacing a file of
  // that name. False when the name cannot be a file name or its folder is
  // missing or cannot be written.
  virtual bool Save(const std::string& link_path) = 0;
  // Why the last Save failed, in the system's words as far as it gave any;
  // "" when none has failed.
  virtual std::string SaveFailure() const = 0;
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
