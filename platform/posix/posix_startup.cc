/*
 * Decides whether a run may use the prefix and, for an installing run, makes what the prefix
 * lacks. Check only looks, and each refusal is an exception whose text is meant for the user.
 * CheckMade and Prepare both begin with it, so nothing is written before all its tests have
 * passed.
 */
#include "platform/posix/posix_startup.h"

#include <string>

#include "platform/exception.h"
#include "platform/posix/fresh_hives.h"
#include "platform/posix/wine_server.h"

namespace platform {
namespace posix {

PosixStartup::PosixStartup(const Prefix& prefix, PosixRegistry& registry,
                           StagedFileSystem* staged)
    : prefix_(prefix), registry_(registry), staged_(staged) {}

void PosixStartup::Check() {
  const std::string not_a_prefix = prefix_.NotAPrefix();
  if (!not_a_prefix.empty()) {
    throw Exception("Setup cannot use the prefix " + prefix_.folder() + ": " + not_a_prefix +
                    ". Point WINEPREFIX at a Wine prefix, or at a folder that does not exist "
                    "yet or is empty. Nothing has been changed.");
  }
  long pid = 0;
  if (WineServerRuns(prefix_.folder(), &pid)) {
    // The process is named only when its number is known; pid stays 0 otherwise.
    throw Exception("A Wine server" + (pid > 0 ? " (process " + std::to_string(pid) + ")" : "") +
                    " is running for the prefix " + prefix_.folder() +
                    ": it keeps the prefix's registry in memory and would undo what the setup "
                    "writes there. Close the Windows programs of that prefix (or run "
                    "\"wineserver -k\") and start the setup again. Nothing has been changed.");
  }
  try {
    // Both hives are parsed now, because a broken one found later would stop the run halfway.
    registry_.Load();
  } catch (const Exception& e) {
    throw Exception("The registry of the prefix " + prefix_.folder() +
                    " cannot be read: " + e.Message() + ". Nothing has been changed.");
  }
}

void PosixStartup::CheckMade() {
  Check();
  if (!prefix_.Made()) {
    throw Exception("There is no Wine prefix at " + prefix_.folder() +
                    " (the folder is missing or empty), so nothing is installed there. Point "
                    "WINEPREFIX at the prefix that holds the installation. Nothing has been "
                    "changed.");
  }
}

void PosixStartup::Prepare() {
  Check();
  // The order matters: the layout makes the folder the hives go into, and the staged files are
  // written last, into a finished prefix.
  prefix_.EnsureLayout();
  EnsureHives(prefix_.folder(), prefix_.user());
  if (staged_) staged_->Commit();
}

}  // namespace posix
}  // namespace platform
