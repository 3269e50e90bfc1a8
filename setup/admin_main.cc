#include "setup/admin_main.h"

#include <exception>

#include "setup/command_line.h"
#include "setup/exit_codes.h"
#include "platform/exception.h"
#include "setup/installation_plan.h"
#include "setup/setup_run.h"
#include "setup/install_record.h"
#include "setup/installed_program.h"
#include "setup/menu_entries.h"
#include "setup/prepare_run.h"
#include "setup/record_uninstall.h"
#include "setup/reporting_platform.h"
#include "setup/strings.h"
#include "setup/uninstall.h"
#include "setup/verify_installation.h"

namespace setup {

namespace {

bool StopRequested(const RunServices& services) {
  return services.stop && services.stop->Raised();
}

void Print(const RunServices& services, const std::string& line) {
  if (services.progress) services.progress->WriteLine(line);
}

int List(platform::Platform& platform, const RunServices& services) {
  const InstallationPlan plan = PlanInstallation(platform);
  // A line a file: the lines go out together, not a system call each.
  if (services.progress) {
    services.progress->WriteLines(DescribePlan(plan, HostFolder(services, plan.root)));
  }
  return kExitDone;
}

int Verify(platform::Platform& platform, const RunServices& services, RunReport& report) {
  if (!platform.process.ClaimSetupRun()) {
    // An installation half done by another run is no state to verify.
    report.Failure(LoadText(TextId::kSetupRunning));
    return kExitSetupRunning;
  }
  const InstallationPlan plan = PlanInstallation(platform);
  // A list of everything the product has would tell the administrator
  // nothing they could not say in one line.
  if (!AnythingInstalled(platform.files, plan)) {
    Print(services, plan.title + " is not installed here: none of its files and links is there.");
    return kExitVerifyDiffers;
  }
  const std::vector<std::string> differences = FindDifferences(platform, plan);
  for (const std::string& line : differences) Print(services, line);
  if (differences.empty()) {
    Print(services, "All in place.");
    return kExitDone;
  }
  Print(services, CountOf(static_cast<long long>(differences.size()), "difference", "differences") +
                      ".");
  return kExitVerifyDiffers;
}

int RunUninstall(platform::Platform& target, frontend::FrontEnd& front_end,
                 const Settings& settings, const RunServices& services, RunReport& report) {
  ReportingPlatform reporting(target, report, true);
  platform::Platform& platform = reporting.platform();
  front_end.SetApplicationTitle("Setup");
  std::string refusal;
  // As an installation: nothing is made or changed before the user's Yes;
  // and where no machine is made yet there is nothing to remove, nor a
  // reason to make one.
  if (!CheckRun(platform, &refusal, true) || !OpenLog(services, &refusal)) {
    throw platform::Exception(refusal);
  }
  if (!platform.process.ClaimSetupRun()) {
    if (settings.unattended) {
      report.Failure(LoadText(TextId::kSetupRunning));
    } else {
      ShowException(front_end, LoadText(TextId::kSetupRunning));
    }
    return kExitSetupRunning;
  }
  const InstallationPlan plan = PlanInstallation(platform);
  if (!DestinationsAllowed(plan, settings.allow_outside, report, &refusal)) {
    throw platform::Exception(refusal);
  }
  if (!settings.unattended &&
      front_end.MessageBox(frontend::Owner::kApplication,
                           FormatText("This will remove %s\r\rDo you wish to continue", {plan.title}),
                           "Setup", frontend::kMbIconInformation | frontend::kMbYesNo) !=
          frontend::kIdYes) {
    return kExitDone;
  }
  // A stop asked for while the question was up ends the run before anything
  // is changed.
  if (StopRequested(services)) return kExitCancelled;
  if (!PrepareRun(platform, &refusal)) throw platform::Exception(refusal);
  report.Phase("Uninstalling " + plan.title);
  const std::string data = InstallationDataFolder(platform.files, plan.title);
  // The copy, its entry and the menu entries' list lie in the data folder,
  // which goes with the record. Nothing goes before the record has been
  // read, and the entry and the copy go last, once its removal has run: a
  // record that cannot be read or undone leaves the product listed, with
  // the copy that removes it.
  const std::string copy = InstalledProgramCopy(platform, plan.title);
  std::vector<RecordEntry> entries;
  const bool recorded = ReadRecord(platform.files, data, &entries);
  const bool menu_removed = RemoveMenuEntries(platform, data, report);
  UninstallResult result;
  bool shell_menu_removed = false;
  if (recorded) {
    // Wine's shell made these for the Windows program's links; no list names them.
    std::vector<std::string> links;
    for (const RecordEntry& entry : entries) {
      if (entry.kind == "link" && !entry.fields.empty()) links.push_back(entry.fields[0]);
    }
    shell_menu_removed = RemoveShellMenuEntries(platform, links, report);
    result = UninstallRecorded(platform, plan, settings.allow_outside, data, entries, report);
  } else {
    // Installed by a build that kept no record: what matches the payload goes.
    report.Phase("No installation record in \"" + data +
                 "\": removing what matches this setup file's payload");
    result = Uninstall(platform, plan, report);
  }
  const bool entry_removed = RemoveInstalledProgram(platform, plan.title, copy);
  if (menu_removed || shell_menu_removed || entry_removed) result.anything_removed = true;
  std::string done;
  int code = kExitDone;
  std::string line;  // the report's one line; each kept file had its own
  if (!result.kept.empty()) {
    done = FormatText("%s has been removed, except files changed since installation:",
                      {plan.title});
    for (const std::string& path : result.kept) done += "\r" + path;
    line = FormatText("%s has been removed, except %s changed since installation",
                      {plan.title, CountOf(static_cast<long long>(result.kept.size()), "file",
                                           "files")});
    code = kExitUninstallKept;
  } else if (result.anything_removed) {
    done = FormatText("%s has been removed", {plan.title});
  } else {
    done = FormatText("Nothing to uninstall: %s is not installed here", {plan.title});
  }
  report.Phase(line.empty() ? done : line);
  // Stopped on request, the run ends without waiting for a click.
  if (!settings.unattended && !StopRequested(services)) {
    front_end.MessageBox(frontend::Owner::kApplication, done, "Setup",
                         (code == kExitDone ? frontend::kMbIconInformation
                                            : frontend::kMbIconWarning) |
                             frontend::kMbOk);
  }
  return code;
}

}  // namespace

int RunSettings(platform::Platform& platform, frontend::FrontEnd& front_end,
                const Settings& settings, const RunServices& services) {
  if (settings.action == Action::kInstall) {
    return SetupMain(platform, front_end, settings, services);
  }
  RunReport report = ReportFor(settings, services);
  report.Start(kSetupVersion, services.where, settings.options);
  int code;
  try {
    switch (settings.action) {
      case Action::kList: code = List(platform, services); break;
      case Action::kVerify: code = Verify(platform, services, report); break;
      default: code = RunUninstall(platform, front_end, settings, services, report); break;
    }
  } catch (const std::exception& error) {
    // A failure that a stop request caused (a wait it interrupted) is the
    // stop.
    if (!StopRequested(services)) report.Failure(error.what());
    code = kExitCouldNotStart;
  }
  if (StopRequested(services)) {
    report.Failure("stopped on request");
    code = kExitCancelled;
  }
  return report.End(code);
}

}  // namespace setup
