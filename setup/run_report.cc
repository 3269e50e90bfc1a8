#include "setup/run_report.h"

#include "setup/strings.h"
#include "setup/exit_codes.h"

namespace setup {

namespace {

// Makes an empty name visible as "" and shows spaces at either end. Quotes inside the text are not
// escaped.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

void RunReport::Log(const std::string& line) {
  // A failed write is not noticed here: End asks the sink for it once, at the end of the run.
  if (log_) log_->WriteLine(line);
}

void RunReport::Start(const std::string& version, const std::string& where,
                      const std::string& options) {
  Log("start: setup " + version + ", " + where + ", options: " + options);
}

void RunReport::Phase(const std::string& text) {
  if (progress_) progress_->WriteLine(text);
  Log("phase: " + text);
}

void RunReport::Module(const std::string& name, int entries, int64_t bytes) {
  // Built once, so the progress line and the log give the same figures.
  const std::string counts =
      CountOf(entries, "file", "files") + ", " + CountOf(bytes, "byte", "bytes");
  if (progress_) progress_->WriteLine("Installing " + name + " (" + counts + ")");
  Log("module: " + Quoted(name) + ", " + counts);
}

void RunReport::FileWritten(const std::string& path) { Log("file written: " + path); }
void RunReport::FileRemoved(const std::string& path) { Log("file removed: " + path); }
void RunReport::FolderMade(const std::string& path) { Log("folder made: " + path); }
void RunReport::MenuFileMade(const std::string& path) { Log("menu file made: " + path); }
void RunReport::MenuFileRemoved(const std::string& path) { Log("menu file removed: " + path); }
void RunReport::MenuFolderRemoved(const std::string& path) { Log("menu folder removed: " + path); }

void RunReport::MenuEntryPassedOver(const std::string& path, const std::string& reason) {
  Log("menu entry passed over: " + path + ": " + reason);
}
void RunReport::FolderRemoved(const std::string& path) { Log("folder removed: " + path); }

void RunReport::LinkMade(const std::string& path, const std::string& target) {
  Log("link made: " + path + " -> " + target);
}

void RunReport::RegistryValue(const std::string& key, const std::string& name,
                              const std::string& data) {
  // The data arrives as text, so a REG_DWORD of 1 and the string "1" both end in = "1".
  Log("registry value written: " + key + " " + Quoted(name) + " = " + Quoted(data));
}

void RunReport::RegistryValueRemoved(const std::string& key, const std::string& name) {
  Log("registry value removed: " + key + " " + Quoted(name));
}

void RunReport::RegistryKeyRemoved(const std::string& key) {
  Log("registry key removed: " + key);
}

void RunReport::FileRestored(const std::string& path) { Log("file restored: " + path); }

void RunReport::IdeLineRemoved(const std::string& file, const std::string& line) {
  Log("IDE file edited: " + file + ", line removed: " + Quoted(line));
}

void RunReport::FileKept(const std::string& path) {
  if (progress_) progress_->WriteLine("Kept (changed since installation): " + path);
  Log("file kept, changed since installation: " + path);
}

void RunReport::FileKept(const std::string& path, const std::string& why) {
  if (progress_) progress_->WriteLine("Kept (" + why + "): " + path);
  Log("file kept, " + why + ": " + path);
}

void RunReport::EntryRefused(const std::string& what, const std::string& why) {
  if (progress_) progress_->WriteLine("Kept (" + why + "): " + what);
  Log("record entry refused, " + why + ": " + what);
}

void RunReport::IdeLineAdded(const std::string& file, const std::string& line) {
  Log("IDE file edited: " + file + ", line added: " + Quoted(line));
}

void RunReport::OutsideAllowed(const std::string& key, const std::string& path) {
  Log("outside the prefix, allowed by --allow-outside-prefix: " + key + " = " + path);
}

void RunReport::Failure(const std::string& reason) {
  // A message box's paragraphs (carriage returns) become one line.
  std::string line;
  for (char c : reason) {
    if (c != '\r') {
      // A run of carriage returns gives one space, and those at the start give none: "A\r\rB"
      // becomes "A B", as the second return finds the space already there.
      line += c;
    } else if (!line.empty() && line.back() != ' ') {
      line += ' ';
    }
  }
  if (errors_) errors_->WriteLine("setup: " + line);
  Log("failure: " + line);
}

int RunReport::End(int exit_code) {
  // Without a log there is nothing to lose, and the exit code stays as given.
  const std::string failure = log_ ? log_->Failure() : "";
  if (!failure.empty()) {
    // A log that was asked for and lost is a failed run, not a silent one.
    if (errors_) errors_->WriteLine("setup: the log could not be written: " + failure);
    // Only success is replaced. A code such as kExitCancelled already tells of an unfinished run
    // and is kept.
    if (exit_code == kExitDone) exit_code = kExitModuleFailed;
  }
  // Written after the replacement, so the log names the code that is returned. Callers must exit
  // with the returned value, not the one they passed in.
  Log("end: exit code " + std::to_string(exit_code));
  return exit_code;
}

}  // namespace setup
