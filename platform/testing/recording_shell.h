#ifndef PLATFORM_TESTING_RECORDING_SHELL_H_
#define PLATFORM_TESTING_RECORDING_SHELL_H_

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/shell_link.h"

namespace platform {
namespace testing {

// A shell that writes nothing: it records every link object it hands out and
// every call made on them, so a test can check the order of the calls, that
// each object was released, and which links a run saved. It takes and
// declines what the real shell does (the shell-link contract holds it to
// that): texts past the shell's limits, a target made a full path from the
// current folder of `files`, and a Save where no file could be made (a name
// Windows cannot hold, a missing folder, a folder of that name).
class RecordingShell : public Shell {
 public:
  explicit RecordingShell(FileSystem& files) : files_(files) {}

  // The fields a link object held when a Save succeeded.
  struct SavedLink {
    std::string description, path, working_directory;
    int show_command = 0;
  };

  std::unique_ptr<ShellLink> CreateShellLink() override;

  // Every call in order, one text each: "CreateShellLink",
  // "SetDescription(Help)", "SetPath(C:\x)", "SetWorkingDirectory(C:\x)",
  // "SetShowCmd(5)", "Save(C:\menu\Help.lnk)", and "Release" when a link
  // object is destroyed. A failed creation is recorded as well.
  const std::vector<std::string>& calls() const { return calls_; }
  // Links saved successfully, by the path given to Save (a target as the
  // full path it became); a later Save to the same path replaces the earlier
  // fields.
  const std::map<std::string, SavedLink>& saved() const { return saved_; }
  // How many link objects exist right now (0 once every one is released).
  int live_links() const { return live_links_; }

  // Makes CreateShellLink raise platform::Exception(message) once `succeed`
  // more creations have worked.
  void FailCreation(const std::string& message, int succeed = 0);
  // Makes Save fail ("Access is denied.") for this exact path, or for
  // every path.
  void DeclineSave(const std::string& path) { declined_.insert(path); }
  void DeclineEverySave() { decline_every_save_ = true; }
  // Makes each Save that succeeds write a file of a few bytes at its path,
  // for a test that needs the links on disk.
  void WriteLinkFiles() { write_files_ = true; }

 private:
  class Link;

  FileSystem& files_;
  std::vector<std::string> calls_;
  std::map<std::string, SavedLink> saved_;
  int live_links_ = 0;
  bool fail_creation_ = false;
  int creations_before_failure_ = 0;
  std::string failure_message_;
  std::set<std::string> declined_;
  bool decline_every_save_ = false;
  bool write_files_ = false;
};

}  // namespace testing
}  // namespace platform

#endif  // PLATFORM_TESTING_RECORDING_SHELL_H_
