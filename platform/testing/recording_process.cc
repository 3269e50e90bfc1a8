#include "platform/testing/recording_process.h"

namespace platform {
namespace testing {

void RecordingProcess::Sleep(unsigned milliseconds) {
  sleeps_.push_back(milliseconds);
  slept_ += milliseconds;
}

void RecordingProcess::Exit(int code) {
  exits_.push_back(code);
  throw ProcessExit{code};
}

ProgramCopy RecordingProcess::CopyProgram(const std::string& folder) {
  copies.push_back(folder);
  const std::string copy =
      folder + (folder.empty() || folder.back() == '\\' ? "" : "\\") + "setup.exe";
  if (files) files->CreateFile(copy)->Write(kProgramBytes, sizeof kProgramBytes - 1);
  return {copy, "\"" + copy + "\""};
}

}  // namespace testing
}  // namespace platform
