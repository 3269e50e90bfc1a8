/*
 * Carries out the installation behind the install window. The constructor builds the window and
 * posts a start message, whose handler unpacks the modules one after another, then creates the
 * shortcuts, integrates the help files and registers the program. A Cancel click just sets a flag,
 * which the loops over modules and shortcuts look at between items, while CheckStop is called at
 * many more points, extraction included. The unpacking and shortcut steps collect byte totals,
 * module names and menu links, which the later steps and the failure report use, so the order of
 * the phases matters.
 */
#include "setup/frm_install.h"

#include <exception>
#include <vector>

#include "platform/codepage.h"
#include "platform/exception.h"
#include "platform/folders.h"
#include "setup/exit_codes.h"
#include "setup/help_integration.h"
#include "setup/install_record.h"
#include "setup/installed_program.h"
#include "setup/integration.h"
#include "setup/menu_entries.h"
#include "setup/path_routines.h"
#include "setup/payload_resources.h"
#include "setup/strings.h"

namespace setup {

namespace {

constexpr unsigned kShowCommand = 5;  // SW_SHOW

}  // namespace

TfrmOptions::TfrmOptions(SetupRun& run, bool with_options)
    : ZLBArchive1(run.platform.files),
      run_(run),
      integration_(ReadIntegration(*run.SetupIni)),
      with_options_(with_options) {
  ZLBArchive1.CompressionLevel = archive::fcMaximum;
  ZLBArchive1.ExtractWithPath = true;
  ZLBArchive1.CheckCRC = false;
  // Both callbacks capture this, so the object has to stay at the same address for as long as the
  // archive can call them.
  ZLBArchive1.OnTotalProgress = [this](int percentage) { ZLBArchive1TotalProgress(percentage); };
  ZLBArchive1.OnFileExtracted = [this](const std::string& path) { run_.report.FileWritten(path); };
  // The window receives this object while its constructor is still running. FormCreate uses
  // window_, so it has to come after this line.
  window_ = run_.front_end.CreateInstallWindow(*this);
  FormCreate();
}

TfrmOptions::~TfrmOptions() = default;

void TfrmOptions::FormCreate() {
  window_->SetCaption("Installing " + run_.ProductTitle());
  FCancelRequested = false;
  // The start is posted, not called, so the installation does not run inside the constructor.
  window_->PostStartInstall();
}

// Takes the errors InstallModule does not handle itself, such as an empty module list or a failure
// in a later phase. As the exception has left RunInstallation early, its final Close is not
// reached.
void TfrmOptions::OnStartInstall() {
  try {
    WMStartInstall();
  } catch (const std::exception& error) {
    // An unattended run has nobody to show it to: the run ends with it.
    if (run_.unattended) throw;
    // As the platform's handler for errors in message handlers: report and
    // leave the window as it is.
    ShowException(run_.front_end, error.what());
  }
}

void TfrmOptions::WMStartInstall() {
  run_.front_end.ProcessMessages();
  RunInstallation();
}

void TfrmOptions::RunInstallation() {
  frontend::FrontEnd& ui = run_.front_end;
  platform::Process& process = run_.platform.process;
  const std::string title = run_.ProductTitle();
  if (InstallModules()) {
    // Read once, so that the label shown and the phase run below agree.
    const bool help_phase = integration_.HelpPhase();
    window_->ShowFinalPanel();
    if (!help_phase) window_->HideLabel(frontend::FinalLabel::kIntegrateHelp);
    window_->SetCancelEnabled(false);
    ui.ProcessMessages();
    run_.report.Phase("Creating shortcuts");
    CreateShortcuts();
    process.Sleep(150);
    run_.CheckStop();
    if (help_phase) {
      run_.report.Phase("Integrating help files");
      IntegrateHelpFiles();
      process.Sleep(150);
      run_.CheckStop();
    }
    // Comes after the shortcuts and the help files because it needs the collected menu links, and
    // after the last CheckStop of this method, so a stop noticed earlier leaves the program
    // unregistered.
    RegisterInstallation();
    window_->SetLabelStyle(frontend::FinalLabel::kSetupComplete, frontend::FontStyle::kBold);
    const std::string done = FormatText("%s has been successfully installed", {title});
    run_.report.Phase(done);
    ui.MessageBox(frontend::Owner::kApplication, done, run_.SetupCaption,
                  frontend::kMbIconInformation | frontend::kMbOk);
  } else {
    ui.MessageBox(frontend::Owner::kInstallWindow,
                  FormatText("%s Setup has been terminated.\r\rTo use %s you must run Setup again.",
                             {title, title}),
                  run_.SetupCaption, frontend::kMbIconWarning);
  }
  window_->Close();
}

// Any answer other than No confirms. No undoes what btnCloseClick did: the flag, the disabled
// button and the hourglass cursor; without that reset the next check would ask again.
bool TfrmOptions::ConfirmCancel() {
  const int answer = run_.front_end.MessageBox(
      frontend::Owner::kInstallWindow, LoadText(TextId::kConfirmCancel), window_->Caption(),
      frontend::kMbIconQuestion | frontend::kMbYesNo);
  if (answer != frontend::kIdNo) return true;
  FCancelRequested = false;
  window_->SetCancelEnabled(true);
  run_.front_end.SetCursor(frontend::kCursorDefault);
  return false;
}

// Returns false just for a confirmed cancel. A module that failed and was passed over still counts
// as a step, so with three modules the bar goes 1, 2, 3 whatever their outcome.
bool TfrmOptions::InstallModules() {
  const std::vector<std::string> modules = run_.SetupIni->ReadSection("Comps");
  // The first name is shown before anything else happens; the class
  // library's list raises this text for an empty list.
  if (modules.empty()) throw platform::Exception("List index out of bounds (0)");
  window_->SetModuleName(modules[0]);
  run_.front_end.ProcessMessages();
  run_.OpenRecord();
  run_.report.Phase("Creating folders");
  run_.CreatePaths();
  window_->SetOverallMax(static_cast<int>(modules.size()));
  for (const std::string& module : modules) {
    run_.platform.process.Sleep(500);
    // Delivers a waiting Cancel click before the flag is tested on the next line.
    run_.front_end.ProcessMessages();
    if (FCancelRequested && ConfirmCancel()) return false;
    run_.CheckStop();
    InstallModule(module);
    window_->SetOverallPosition(++overall_position_);
  }
  return true;
}

// Copies the module's archive from the resources to the work folder, unpacks it and deletes the
// copy. Returning normally means either that the module is installed or that the user chose to go
// on without it; installed_ tells the two apart.
void TfrmOptions::InstallModule(const std::string& name) {
  platform::FileSystem& files = run_.platform.files;
  window_->SetModuleProgress(0);
  window_->SetModuleName(name);
  try {
    // The value is the resource name, and the module's own name stands in when there is none:
    // "Core=C1" gives C1.dat, a missing value Core.dat.
    const std::string resource = run_.SetupIni->ReadString("Comps", name, name);
    const std::string archive_file = AddBackslash(GetWorkFolder(files)) + resource + ".dat";
    try {
      // Also what a full disk let through of the file goes before the
      // question: the user may go on with the next module.
      SaveResourceToFile(run_.platform, resource, "GLOBAL", archive_file);
      ZLBArchive1.OpenArchive(archive_file);
      ReportModule(name);
      ZLBArchive1.ExtractAll(run_.InstallRoot());
      ZLBArchive1.CloseArchive();
    } catch (...) {
      files.DeleteFile(archive_file);
      throw;
    }
    files.DeleteFile(archive_file);
    installed_.push_back(name);
  } catch (const std::exception& error) {
    // A failure that a stop request caused (a wait it interrupted) is the
    // stop.
    run_.CheckStop();
    // The question's text is fixed; a report (a run with options) also
    // gets the system's reason of a failed write, and a full disk said
    // first, as the reader's own text calls the file corrupt.
    std::string reason = error.what();
    // A write that failed while unpacking carries its own reason; other errors, such as one while
    // saving the archive copy, are tested for a full disk by their type. With message E and reason
    // R, a full disk gives "the disk is full: E: R".
    const auto* write = dynamic_cast<const archive::WriteFailure*>(&error);
    if (write) reason += ": " + write->Reason();
    if (write ? write->DiskFull() : dynamic_cast<const platform::DiskFull*>(&error) != nullptr) {
      reason = "the disk is full: " + reason;
    }
    if (run_.unattended) {
      StopAfterModuleError(name, reason);
    } else {
      run_.report.Failure("module \"" + name + "\" failed: " + reason);
    }
    // Any answer but No goes on with the next module. No is the user's own choice and so ends with
    // kExitDone, although a module failed.
    const int answer = run_.front_end.MessageBox(
        frontend::Owner::kInstallWindow, FormatText(LoadText(TextId::kModuleError), {name}),
        window_->Caption(), frontend::kMbIconHand | frontend::kMbYesNo);
    if (answer == frontend::kIdNo) {
      run_.CleanupSetup();
      run_.platform.process.Exit(run_.report.End(kExitDone));
    }
  }
}

// Needs the archive open. It runs before ExtractAll, so the module's line is reported ahead of the
// lines for its files. The byte total later becomes the size registered for the program.
void TfrmOptions::ReportModule(const std::string& name) {
  int64_t bytes = 0;
  archive::TZLBEntry entry;
  for (int i = 0; i < ZLBArchive1.Count(); ++i) {
    ZLBArchive1.GetEntry(i, entry);
    bytes += entry.FileSize;
  }
  run_.report.Module(name, ZLBArchive1.Count(), bytes);
  installed_bytes_ += bytes;
}

// Both failure lines have to be written before End closes the report. With A and B finished and C
// failing, they name C and then "A, B".
void TfrmOptions::StopAfterModuleError(const std::string& name, const std::string& reason) {
  run_.report.Failure("module \"" + name + "\" failed: " + reason);
  std::string installed;
  for (const std::string& module : installed_) installed += (installed.empty() ? "" : ", ") + module;
  run_.report.Failure(installed.empty() ? "no module was installed"
                                        : "modules installed before it: " + installed);
  run_.CleanupSetup();
  run_.platform.process.Exit(run_.report.End(kExitModuleFailed));
}

// May run in the middle of an extraction, since the progress callback processes messages. It
// therefore just records the wish; the question comes at the next check between modules or
// shortcuts. Disabling the button keeps further clicks out until then.
void TfrmOptions::btnCloseClick() {
  FCancelRequested = true;
  run_.front_end.SetCursor(frontend::kCursorHourGlass);
  window_->SetCancelEnabled(false);
}

// Keeps the window alive during ExtractAll. Each call adds a 40 ms wait, so 50 calls lengthen a
// module by at least two seconds.
void TfrmOptions::ZLBArchive1TotalProgress(int percentage) {
  window_->SetModuleProgress(percentage);
  run_.front_end.ProcessMessages();
  run_.platform.process.Sleep(40);
  run_.CheckStop();
}

void TfrmOptions::CreateShortcuts() {
  const std::vector<std::string> shortcuts = run_.SetupIni->ReadSection("ShortCuts");
  window_->SetLabelStyle(frontend::FinalLabel::kCreateShortcuts, frontend::FontStyle::kBold);
  run_.front_end.ProcessMessages();
  for (const std::string& name : shortcuts) {
    // The flag can still be set here by a click made during the last module, which no check in
    // InstallModules came after. Confirming leaves out the remaining shortcuts; the later phases
    // still run.
    if (FCancelRequested && ConfirmCancel()) break;
    run_.CheckStop();
    CreateShortcut(name, run_.ExpandMacros(run_.SetupIni->ReadString("Shortcuts", name, "")));
  }
  window_->SetLabelStyle(frontend::FinalLabel::kCreateShortcuts, frontend::FontStyle::kItalic);
}

void TfrmOptions::CreateShortcut(const std::string& name, const std::string& target) {
  std::unique_ptr<platform::ShellLink> link = run_.platform.shell.CreateShellLink();
  // The shell's answers to the setters are not looked at; a link it declines
  // to save is passed over (a run with options tells it).
  link->SetDescription(name);
  link->SetPath(target);
  link->SetWorkingDirectory(target);
  link->SetShowCmd(kShowCommand);
  // Prefix and name are joined without a separator, so a configured prefix must end in a
  // backslash: "[DESKTOP]\" and "Help" give "[DESKTOP]\Help.lnk". Expansion comes last and so
  // covers the name too.
  const std::string link_path = run_.ExpandMacros(
      run_.SetupIni->ReadString("general", "shortcut", "[PROGRAMS]\\Tavra\\") + name + ".lnk");
  ForceFolder(run_.platform.files, platform::ExtractFilePath(link_path));
  const platform::Status saved = link->Save(link_path);
  if (!saved) {
    LastPhaseFailed("the shortcut \"" + link_path + "\" could not be saved: " + saved.reason());
  } else if (InStartMenu(link_path)) {
    // Links that were saved inside the menu are kept for SaveMenuEntries; one on the desktop, for
    // instance, is not.
    menu_links_.push_back(link_path);
  }
}

// Compares prefixes without regard to case. The added backslash stops "C:\Menu" from matching
// "C:\Menu2\a.lnk", and the size test keeps an empty macro value from matching anything.
bool TfrmOptions::InStartMenu(const std::string& path) const {
  const std::string upper = platform::AnsiUpper(path);
  for (const char* macro : {FolderMacros::kStartMenu, FolderMacros::kPrograms}) {
    const std::string folder = platform::AnsiUpper(AddBackslash(run_.macros.Value(macro)));
    if (folder.size() > 1 && upper.compare(0, folder.size(), folder) == 0) return true;
  }
  return false;
}

// Decides what a failed shortcut or help step means. Without options it is ignored; unattended, it
// throws, and OnStartInstall passes the error on; otherwise it is reported, remembered, and the
// caller carries on.
void TfrmOptions::LastPhaseFailed(const std::string& reason) {
  if (!with_options_) return;
  if (run_.unattended) throw platform::Exception(reason);
  run_.report.Failure(reason);
  last_phases_failed_ = true;
}

void TfrmOptions::IntegrateHelpFiles() {
  const std::string help_folder = AddBackslash(run_.ExpandMacros(integration_.help_folder));
  window_->SetLabelStyle(frontend::FinalLabel::kIntegrateHelp, frontend::FontStyle::kBold);
  run_.front_end.ProcessMessages();
  for (uint8_t index = 0; index < 3; ++index) {
    const HelpFiles help = HelpFilesFor(integration_, help_folder, index);
    if (help.help_file.empty()) continue;  // no name for this version
    run_.CheckStop();
    // Fresh for each pass, so one version's failure is not reported again for the next.
    std::string failure;
    IntegrateHelp(run_.platform, index, integration_.help_title, help.help_file,
                  help.contents_file,
                  [this](const std::string& file, const std::string& line) {
                    run_.report.IdeLineAdded(file, line);
                    // The record may be absent, while the report is told in either case.
                    if (run_.record) run_.record->IdeLineAdded(file, line);
                  },
                  &failure);
    if (!failure.empty()) LastPhaseFailed("help integration failed: " + failure);
  }
  window_->SetLabelStyle(frontend::FinalLabel::kIntegrateHelp, frontend::FontStyle::kItalic);
  run_.front_end.ProcessMessages();
}

void TfrmOptions::RegisterInstallation() {
  run_.report.Phase("Registering with the installed programs");
  InstalledProgram program;
  program.title = run_.ProductTitle();
  program.root = run_.InstallRoot();
  program.bytes = installed_bytes_;
  RegisterInstalledProgram(run_.platform, program,
                           InstallationDataFolder(run_.platform.files, program.title));
  // Last: the menu builder's Wine server saves the registry as it ends, so
  // nothing of ours may be written after it has started.
  const std::string data_folder = InstallationDataFolder(run_.platform.files, program.title);
  SaveMenuEntries(run_.platform.files, data_folder,
                  MakeMenuEntries(run_.platform, menu_links_, run_.report));
}

}  // namespace setup
