#ifndef PLATFORM_POSIX_POSIX_PROCESS_H_
#define PLATFORM_POSIX_POSIX_PROCESS_H_

#include <string>

#include "platform/posix/posix_file_system.h"
#include "platform/process.h"

namespace platform {
namespace posix {

// Real time, a real exit and the program's own file, for the programs of one
// prefix.
class PosixProcess : public Process {
 public:
  // `prefix_folder` is the host folder of the prefix that `files` serves.
  PosixProcess(std::string prefix_folder, PosixFileSystem& files);
  ~PosixProcess() override;
  PosixProcess(const PosixProcess&) = delete;
  PosixProcess& operator=(const PosixProcess&) = delete;

  // Sleeps the whole time, resuming after signals.
  void Sleep(unsigned milliseconds) override;
  // Flushes the C and C++ standard streams and ends the process with `code`
  // without running destructors or exit handlers, as ExitProcess does.
  [[noreturn]] void Exit(int code) override;
  // An exclusive flock on a file of the user's own private folder
  // /tmp/.wine-<uid>/ (Wine's, made 0700 when missing), named after the
  // prefix folder's device and inode as Wine names its servers: nobody else
  // can open it to hold the claim, and nothing is written into the prefix
  // for it. A prefix folder that is not there yet is not claimed (true; a
  // later call claims it once it is made). Raises platform::Exception when
  // the private folder is not the user's own and private, or the file cannot
  // be made or locked.
  bool ClaimSetupRun() override;
  // The clean-up runs inside the signal handler, with system calls that are
  // safe there only. Only signals that would end the process are taken:
  // one ignored, or caught by another part of the program (an unattended
  // run's orderly stop), stays as it is. A folder that cannot be named on
  // the host is not armed.
  void CleanUpOnSignal(const std::string& folder, int exit_code) override;
  // The file /proc/self/exe names, copied with the mode rwxr-xr-x. A
  // Windows program (Wine's uninstaller) starts it with --after-wine: the
  // prefix's registry is the Wine server's until that program has ended.
  ProgramCopy CopyProgram(const std::string& folder) override;
  // A running program's file is a file like any other here: removed at once.
  Status RemoveWhenEnded(const std::string& file,
                         const std::vector<std::string>& folders) override;

 private:
  std::string prefix_folder_;
  PosixFileSystem& files_;
  int claim_fd_ = -1;
};

}  // namespace posix
}  // namespace platform

#endif  // PLATFORM_POSIX_POSIX_PROCESS_H_
