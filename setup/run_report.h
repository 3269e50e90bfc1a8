#ifndef SETUP_RUN_REPORT_H_
#define SETUP_RUN_REPORT_H_

#include <cstdint>
#include <string>

#include "platform/line_sink.h"

namespace setup {

// What a run tells the people who watch it: progress lines (one per module
// and phase), the log (one line per event, paths and results only), and the
// reasons of failures. Every sink is optional; a report without sinks, the
// one a run without options has, says nothing.
class RunReport {
 public:
  RunReport() = default;
  RunReport(platform::LineSink* progress, platform::LineSink* log, platform::LineSink* errors)
      : progress_(progress), log_(log), errors_(errors) {}

  void Start(const std::string& version, const std::string& where, const std::string& options);
  // A phase of the run, shown and logged ("Creating shortcuts").
  void Phase(const std::string& text);
  void Module(const std::string& name, int entries, int64_t bytes);
  void FileWritten(const std::string& path);
  void FileRemoved(const std::string& path);
  void FolderMade(const std::string& path);
  void FolderRemoved(const std::string& path);
  void LinkMade(const std::string& path, const std::string& target);
  void RegistryValue(const std::string& key, const std::string& name, const std::string& data);
  void RegistryValueRemoved(const std::string& key, const std::string& name);
  void RegistryKeyRemoved(const std::string& key);
  // A file given back the content it had before the installation.
  void FileRestored(const std::string& path);
  // A file the desktop's menu builder made for a link.
  void MenuFileMade(const std::string& path);
  // One of those, or a folder of them, that the uninstall removed.
  void MenuFileRemoved(const std::string& path);
  void MenuFolderRemoved(const std::string& path);
  // An entry of the menu entries' list left alone, and why.
  void MenuEntryPassedOver(const std::string& path, const std::string& reason);
  void IdeLineAdded(const std::string& file, const std::string& line);
  void IdeLineRemoved(const std::string& file, const std::string& line);
  // A file left in place: changed since installation.
  void FileKept(const std::string& path);
  // Kept for another reason than a change of its content: `why`.
  void FileKept(const std::string& path, const std::string& why);
  // An entry of the installation's record not acted on: `why`.
  void EntryRefused(const std::string& what, const std::string& why);
  // A destination outside the prefix that the administrator allowed.
  void OutsideAllowed(const std::string& key, const std::string& path);
  // A failure: its reason on standard error and in the log.
  void Failure(const std::string& reason);
  // The last line of the log. Returns the run's exit code: `exit_code`, or
  // kExitModuleFailed in place of kExitDone when a line of the log could not
  // be written (said on standard error).
  int End(int exit_code);

 private:
  void Log(const std::string& line);

  platform::LineSink* progress_ = nullptr;
  platform::LineSink* log_ = nullptr;
  platform::LineSink* errors_ = nullptr;
};

}  // namespace setup

#endif  // SETUP_RUN_REPORT_H_
