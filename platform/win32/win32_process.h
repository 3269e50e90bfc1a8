#ifndef PLATFORM_WIN32_WIN32_PROCESS_H_
#define PLATFORM_WIN32_WIN32_PROCESS_H_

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
  // once this process holds it.
  bool ClaimSetupRun() override;
  // A Windows program with windows gets no console signals: the end of a
  // session reaches it as window messages, which the front end answers. So
  // there is nothing to arm.
  void CleanUpOnSignal(const std::string&, int) override {}
  // Started by its path, quoted.
  ProgramCopy CopyProgram(const std::string& folder) override;

 private:
  bool claimed_ = false;
};

}  // namespace win32
}  // namespace platform

#endif  // PLATFORM_WIN32_WIN32_PROCESS_H_
