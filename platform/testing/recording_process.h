#ifndef PLATFORM_TESTING_RECORDING_PROCESS_H_
#define PLATFORM_TESTING_RECORDING_PROCESS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/process.h"

namespace platform {
namespace testing {

// A process that never waits and never dies: sleeps are recorded and add up
// to a clock; Exit records its code and raises platform::ProcessExit.
class RecordingProcess : public Process {
 public:
  void Sleep(unsigned milliseconds) override;
  [[noreturn]] void Exit(int code) override;
  // Granted unless a test said another process holds it.
  bool ClaimSetupRun() override { return !claimed_elsewhere; }
  // Remembers the folder and the code, for the test to look at.
  void CleanUpOnSignal(const std::string& folder, int exit_code) override {
    signal_cleanup = {folder, exit_code};
  }
  // Records the folder and answers with the copy's path, "setup.exe" in it,
  // which holds kProgramBytes when `files` is set.
  ProgramCopy CopyProgram(const std::string& folder) override;
  // Records what is handed on, to be done when the test says the process
  // has ended (End).
  Status RemoveWhenEnded(const std::string& file,
                         const std::vector<std::string>& folders) override;
  // Does what was handed on to the end, in `files`.
  void End();

  bool claimed_elsewhere = false;
  struct SignalCleanup {
    std::string folder;
    int exit_code = 0;
  } signal_cleanup;
  std::vector<std::string> copies;  // the folders CopyProgram was given
  // RemoveWhenEnded's file and folders, a list a call.
  std::vector<std::vector<std::string>> removals_when_ended;
  FileSystem* files = nullptr;      // where CopyProgram writes its copy
  static constexpr char kProgramBytes[] = "MZ program";

  const std::vector<unsigned>& sleeps() const { return sleeps_; }
  // The sum of every sleep so far, in milliseconds.
  uint64_t slept() const { return slept_; }
  const std::vector<int>& exits() const { return exits_; }

 private:
  std::vector<unsigned> sleeps_;
  uint64_t slept_ = 0;
  std::vector<int> exits_;
};

}  // namespace testing
}  // namespace platform

#endif  // PLATFORM_TESTING_RECORDING_PROCESS_H_
