#ifndef SETUP_FRM_INSTALL_H_
#define SETUP_FRM_INSTALL_H_

#include <memory>
#include <string>
#include <vector>

#include "archive/zlib_archive.h"
#include "frontend/frontend.h"
#include "setup/setup_run.h"
#include "setup/integration.h"

namespace setup {

// The installation window's logic: it starts itself by a posted message, runs
// the folder, module, shortcut and help phases on the one thread, pumps
// messages at fixed points, honours Cancel between items, and reports.
class TfrmOptions : public frontend::InstallWindowEvents {
 public:
  // Creates the window through the run's front end (as the application's
  // main window) and runs FormCreate. `with_options`: the run was started
  // with options, and a failed shortcut or help write is a failure.
  explicit TfrmOptions(SetupRun& run, bool with_options = false);
  ~TfrmOptions() override;
  TfrmOptions(const TfrmOptions&) = delete;
  TfrmOptions& operator=(const TfrmOptions&) = delete;

  frontend::InstallWindow& window() { return *window_; }

  // frontend::InstallWindowEvents. An error escaping the run is shown by the
  // default handler and the window stays open.
  void OnStartInstall() override;
  void OnCancelClick() override { btnCloseClick(); }

  void FormCreate();
  void WMStartInstall();
  void RunInstallation();
  // The module phase: false when the user confirmed a cancellation.
  bool InstallModules();
  // One module; returns after success and after a failure the user chose to
  // get past, and ends the process when the user chooses to stop.
  void InstallModule(const std::string& name);
  void btnCloseClick();
  void ZLBArchive1TotalProgress(int percentage);
  void CreateShortcuts();
  void CreateShortcut(const std::string& name, const std::string& target);
  void IntegrateHelpFiles();
  // Lists the product with the installed programs, with a copy of the setup
  // file to remove it.
  void RegisterInstallation();
  // True when a run with options had a shortcut or a help file's entry that
  // could not be written (told in its report); the run then ends with exit 3.
  bool LastPhasesFailed() const { return last_phases_failed_; }

  bool FCancelRequested = false;
  archive::TZLBArchive ZLBArchive1;

 private:
  // Asks the cancellation question; true when the user confirmed it.
  bool ConfirmCancel();
  // The open archive's entry count and bytes, to the run's report.
  void ReportModule(const std::string& name);
  // Whether a link path lies in the user's Start Menu (or its Programs).
  bool InStartMenu(const std::string& path) const;
  // An unattended run's end after a module error: the reason and the
  // modules already installed reported, the work folder removed, exit 3
  // (through platform::Process::Exit, which does not return).
  void StopAfterModuleError(const std::string& name, const std::string& reason);
  // A shortcut or help write that failed: passed over in a run without
  // options, as it always was; told in a run with options, and an unattended
  // one ends with it, before success is told.
  void LastPhaseFailed(const std::string& reason);

  SetupRun& run_;
  const Integration integration_;  // the script's [Integration], read once
  std::unique_ptr<frontend::InstallWindow> window_;
  int overall_position_ = 0;
  std::vector<std::string> installed_;  // modules installed without error
  int64_t installed_bytes_ = 0;         // their files' sizes
  std::vector<std::string> menu_links_;  // links saved in the Start Menu's folders
  const bool with_options_;
  bool last_phases_failed_ = false;
};

}  // namespace setup

#endif  // SETUP_FRM_INSTALL_H_
