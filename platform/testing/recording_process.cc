/*
 * Turns waits and program copies into list entries and Exit into a C++ exception, so a test
 * carries on where a real process would block or die. Removals given to RemoveWhenEnded only queue
 * up; End plays them out through `files`.
 */
#include "platform/testing/recording_process.h"

namespace platform {
namespace testing {

void RecordingProcess::Sleep(unsigned milliseconds) {
  sleeps_.push_back(milliseconds);
  slept_ += milliseconds;
}

void RecordingProcess::Exit(int code) {
  exits_.push_back(code);
  // Exit may not return, so the code is stored first and throwing is the way out.
  throw ProcessExit{code};
}

ProgramCopy RecordingProcess::CopyProgram(const std::string& folder) {
  copies.push_back(folder);
  const std::string copy =
      folder + (folder.empty() || folder.back() == '\\' ? "" : "\\") + "setup.exe";
  // The - 1 drops the literal's closing zero, so ten bytes are written.
  if (files) files->CreateFile(copy)->Write(kProgramBytes, sizeof kProgramBytes - 1);
  return {copy, "\"" + copy + "\""};
}

Status RecordingProcess::RemoveWhenEnded(const std::string& file,
                                         const std::vector<std::string>& folders) {
  // The file must come first: End deletes entry 0 as a file and removes the rest as folders, in
  // the order given.
  removals_when_ended.push_back({file});
  removals_when_ended.back().insert(removals_when_ended.back().end(), folders.begin(),
                                    folders.end());
  return Status();
}

void RecordingProcess::End() {
  // `files` must be set by now if anything is queued.
  for (const std::vector<std::string>& removal : removals_when_ended) {
    files->DeleteFile(removal[0]);
    for (size_t i = 1; i < removal.size(); ++i) files->RemoveFolder(removal[i]);
  }
  removals_when_ended.clear();
}

}  // namespace testing
}  // namespace platform
