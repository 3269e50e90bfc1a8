#ifndef PLATFORM_PROCESS_H_
#define PLATFORM_PROCESS_H_

#include <string>
#include <vector>

#include "platform/status.h"

namespace platform {

// A copy of the program (Process::CopyProgram).
struct ProgramCopy {
  std::string path;  // the copy's file
  // The command line with which a Windows program starts the copy; the
  // copy's options follow it.
  std::string command;
};

// Time and process services, behind an interface so that tests can run the
// paced installation without waiting and observe an exit without dying.
class Process {
 public:
  virtual ~Process() = default;
  virtual void Sleep(unsigned milliseconds) = 0;
  // Ends the process at once with `code`. A test double may instead raise
  // ProcessExit; the program's logic never catches that type.
  [[noreturn]] virtual void Exit(int code) = 0;
  // Claims this system (on the posix platform: this prefix) for one setup
  // run, for as long as the process lives. False when another process holds
  // the claim; a killed holder's claim ends with it. A system that is not
  // there yet (a prefix still to be made) cannot be shared: true without a
  // claim, and the next call, once it is made, claims it. Raises
  // platform::Exception when the claim cannot be made (the run cannot go on
  // unclaimed).
  virtual bool ClaimSetupRun() = 0;
  // From now on a signal that would end the process (an interrupt, a
  // hang-up, a termination) first deletes the files of `folder` and the
  // folder, never through a link, and then ends the process with
  // `exit_code`. An empty folder puts the signals back as they were.
  virtual void CleanUpOnSignal(const std::string& folder, int exit_code) = 0;
  // Writes a copy of the running program's own file, payload and all, into
  // the existing folder `folder` under the program's file name, runnable as
  // the program is. A copy already there is replaced only by a complete one;
  // one that holds the program already may be left as it is.
  // Raises platform::Exception "Cannot create file \"<path>\". <reason>"
  // when it cannot be written.
  virtual ProgramCopy CopyProgram(const std::string& folder) = 0;
  // Deletes `file`, then each of `folders` in order where it is empty, once
  // this process has ended: for the program's own file, which Windows keeps
  // while the program runs. Done at once where the system lets a running
  // program's file go. The reason when it could not be handed on.
  virtual Status RemoveWhenEnded(const std::string& file,
                                 const std::vector<std::string>& folders) = 0;
};

// What a test double of Process raises from Exit. Deliberately not derived
// from std::exception, so that no handler of the program swallows it.
struct ProcessExit {
  int code;
};

}  // namespace platform

#endif  // PLATFORM_PROCESS_H_
