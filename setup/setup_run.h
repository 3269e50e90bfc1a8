#ifndef SETUP_SETUP_RUN_H_
#define SETUP_SETUP_RUN_H_

#include <memory>
#include <string>

#include "frontend/frontend.h"
#include "platform/platform.h"
#include "platform/stop_signal.h"
#include "setup/folder_macros.h"
#include "setup/install_record.h"
#include "setup/run_report.h"

namespace setup {

// The run routines.

// The install root when the setup script names none ([General] Root), as
// InitSetup stores it for "[INSTALL]".
extern const char kDefaultInstallRoot[];

// One setup run's state: the open setup script, the caption, the folder
// macros, and the services they go through. Lives from start-up to exit.
class SetupRun {
 public:
  SetupRun(platform::Platform& platform, frontend::FrontEnd& front_end);

  platform::Platform& platform;
  frontend::FrontEnd& front_end;
  // The setup script in the work folder; null before InitSetup opens it and
  // after CleanupSetup.
  std::unique_ptr<platform::Profile> SetupIni;
  std::string SetupCaption;
  FolderMacros macros;

  // Set by a run with options: no questions (a module error ends the run),
  // what happens told to `report`, and a stop requested from outside honoured
  // between entries.
  bool unattended = false;
  RunReport report;
  platform::StopSignal* stop = nullptr;
  // The installation's record, kept by the platform the run goes through;
  // null when nothing records (a test's run).
  InstallRecord* record = nullptr;
  // Starts the record in the product's installation data folder, before the
  // first step of the installation. Raises when it cannot be made.
  void OpenRecord();
  // Raises RunStopped when a stop has been requested.
  void CheckStop() const;

  // Makes the work folder (armed to go again at a signal that ends the
  // process), writes the setup script and the licence text into it, opens
  // the script, takes the install root and the caption from it, and asks
  // whether to install. True for Yes, false for any other answer. Raises
  // when something fails, with a text for the user: a damaged setup file
  // says so, and a work folder that is a link or not the user's own is
  // refused before anything is written into it.
  bool InitSetup();
  // Closes the script and removes the work folder's files and the folder,
  // and disarms the removal at a signal. A work folder that is a link or not
  // the user's own is left alone. Silent; false when an error was raised on
  // the way.
  bool CleanupSetup();

  std::string ExpandMacros(const std::string& text) const { return macros.ExpandMacros(text); }
  // Creates every folder of the script's [Paths]. Always true: a folder that
  // cannot be created shows later, where something is written into it.
  bool CreatePaths();
  // [General] Title, empty when absent.
  std::string ProductTitle() const;
  // [General] Root, expanded: where the modules go (the work folder when the
  // script names none).
  std::string InstallRoot() const;
  // A file in the work folder.
  std::string WorkFile(const std::string& name) const;
};

// Raised at the next point between entries after a stop request; not an
// std::exception, so that no handler of the run takes it for a failure.
struct RunStopped {};

// The platform's default handler for an error that escaped: the text with a
// full stop appended when it does not end with one, captioned with the
// application title, error icon and OK.
void ShowException(frontend::FrontEnd& front_end, const std::string& message);

}  // namespace setup

#endif  // SETUP_SETUP_RUN_H_
