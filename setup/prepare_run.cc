#include "setup/prepare_run.h"

#include <exception>

namespace setup {

bool CheckRun(platform::Platform& platform, std::string* refusal, bool must_be_made) {
  try {
    if (must_be_made) {
      platform.startup.CheckMade();
    } else {
      platform.startup.Check();
    }
  } catch (const std::exception& error) {
    *refusal = error.what();
    return false;
  }
  // Paths are judged before the run starts as they will be written then.
  // Of a prefix still to be made the Windows folder is not there yet; the
  // current folder of one that has no drive C: yet is already on C:.
  platform.files.SetCurrentFolder(platform.files.WindowsFolder());
  return true;
}

bool PrepareRun(platform::Platform& platform, std::string* refusal) {
  try {
    platform.startup.Prepare();
  } catch (const std::exception& error) {
    *refusal = error.what();
    return false;
  }
  const std::string windows = platform.files.WindowsFolder();
  if (!platform.files.SetCurrentFolder(windows)) {
    *refusal = "Setup cannot make the Windows folder " + windows +
               " its current folder, and would not know where relative paths lead. Nothing "
               "has been changed.";
    return false;
  }
  return true;
}

}  // namespace setup
