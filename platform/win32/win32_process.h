#ifndef PLATFORM_WIN32_WIN32_PROCESS_H_
#define PLATFORM_WIN32_WIN32_PROCESS_H_

#include <string>
#include <vector>

#include "platform/process.h"

namespace platform {
namespace win32 {

// Real time, a real exit and the program's own file.
class Win32Process : public Process {
 public:
  void Sleep(unsigned milliseconds) override;
  // Flushes the C and C++ standard streams, then ExitProcess: no destructors
  // or exit handlers run.
  [[noreturn]] void Exit(int code) override;
  // A named mutex of the session, held until the process ends; true again
  // once this process holds it. The name held by another user's mutex or by
  // an object of another kind counts as held.
  bool ClaimSetupRun() override;
  // A Windows program with windows gets no console signals: the end of a
  // session reaches it as window messages, which the front end answers. So
  // there is nothing to arm.
  void CleanUpOnSignal(const std::string&, int) override {}
  // Started by its path, quoted.
  ProgramCopy CopyProgram(const std::string& folder) override;
  // Starts a temporary copy of the program in the temporary folder with
  // kRemoveWhenEnded, a handle of this process and the paths; the copy waits
  // for this process to end, removes them and ends. The copy is opened for
  // deletion on close and the copy holds that handle too, so Windows deletes
  // it once the copy has ended.
  Status RemoveWhenEnded(const std::string& file,
                         const std::vector<std::string>& folders) override;

 private:
  bool claimed_ = false;
};

// The first argument of the temporary copy that RemoveWhenEnded starts:
// "<kRemoveWhenEnded> <handle of the process> <file> <folder>...".
extern const char kRemoveWhenEnded[];

// The temporary copy's run, with the arguments after kRemoveWhenEnded: waits
// for the process the handle names (one inherited from its starter), then
// deletes the file and removes each folder where empty. Does nothing unless
// the handle is another process's. Returns the exit code.
int RemoveForEndedProcess(const std::vector<std::string>& arguments);

}  // namespace win32
}  // namespace platform

#endif  // PLATFORM_WIN32_WIN32_PROCESS_H_
