#include "setup/prepare_run.h"

#include <exception>

namespace setup {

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
