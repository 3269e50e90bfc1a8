// A run with options (SetupMain with settings) over the fixture's platform:
// the unattended run with its front end, the log, progress lines, the stop
// request, and a module error that ends an unattended run.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "frontend/unattended/unattended_front_end.h"
#include "platform/exception.h"
#include "platform/line_sink.h"
#include "platform/stop_signal.h"
#include "setup/exit_codes.h"
#include "setup/path_routines.h"
#include "setup/testing/run_fixture.h"

namespace setup {
namespace {

using testing::kRoot;
using testing::kWork;

// Calls SetupMain with a Settings value and compares the exit code, the recorded lines and the
// fixture's files, shell and registry with what the run should leave. RunWith builds fresh
// services for each run around three line recorders, an optional stop signal and an optional log
// opener; RunUnattended adds the unattended settings and front end. The recorders live in the
// fixture and gather lines over several runs, so tests that loop clear the ones they check.
// Answers for an interactive run, and any fault to be met, must be set up before the run starts.
class Lines : public platform::LineSink {
 public:
  void WriteLine(const std::string& line) override { lines.push_back(line); }
  // Matches a whole line. A test that knows only the start or a part of a line has to search
  // `lines` itself.
  bool Has(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // Kept in the order written, so tests can compare the full list or look at the first and last
  // line.
  std::vector<std::string> lines;
};

// Raised from the given look on, counted from 1.
class StopAt : public platform::StopSignal {
 public:
  explicit StopAt(int look) : look_(look) {}
  // Counts before it compares: StopAt(3) answers false, false, true. The count never goes back, so
  // the signal stays raised.
  bool Raised() override { return ++looks_ >= look_; }

 private:
  int look_;
  int looks_ = 0;
};

// Raised once `log` has `line`, as a signal that comes in that phase.
class StopOnceLogged : public platform::StopSignal {
 public:
  // Holds the log by reference, so the log must outlive the signal; the line is the signal's own.
  StopOnceLogged(const Lines& log, std::string line) : log_(log), line_(std::move(line)) {}
  // Searches the log anew at each look. A matching line left over from an earlier run would raise
  // it at once, so the log must be cleared first.
  bool Raised() override { return log_.Has(line_); }

 private:
  const Lines& log_;
  std::string line_;
};

class OptionsRun : public testing::RunFixture {
 protected:
  // Gives the exit code whichever way the run ends, returned by SetupMain or carried by a
  // ProcessExit. Another exception passes through to the test.
  int RunWith(const Settings& settings, frontend::FrontEnd& front_end,
              platform::StopSignal* stop = nullptr) {
    RunServices services;
    services.progress = &out;
    services.errors = &err;
    services.log = &log;
    // Null unless the test passes a signal, so most runs here have no source of stop requests.
    services.stop = stop;
    services.where = "prefix /p";
    // Only puts "/host/" in front and leaves drive and backslashes alone, which makes the
    // converted path easy to tell from the original in the expected lines.
    services.host_path = [](const std::string& path) { return "/host/" + path; };
    // Taken over at this point, so a test must set `open_log` before it calls RunWith.
    services.open_log = open_log;
    try {
      return SetupMain(platform, front_end, settings, services);
    } catch (const platform::ProcessExit& exit) {
      return exit.code;
    }
  }
  int RunUnattended(platform::StopSignal* stop = nullptr) {
    Settings settings;
    settings.unattended = settings.accept_license = true;
    // The text the log's start line repeats. Nothing here derives it from the flags above, so a
    // change to one needs the matching change to the other.
    settings.options = "--unattended --accept-license";
    return RunWith(settings, unattended, stop);
  }

  frontend::unattended::UnattendedFrontEnd unattended;
  Lines out, err, log;
  // Empty by default; only the test about when the log is made fills it.
  std::function<void()> open_log;
};

TEST_F(OptionsRun, UnattendedInstallsWithoutPausesAndTellsEachStep) {
  EXPECT_EQ(RunUnattended(), kExitDone);
  EXPECT_TRUE(process.sleeps().empty()) << "pacing pauses are for people watching";
  EXPECT_EQ(Read(std::string(kRoot) + "\\D5\\b.pas"), "unit b;");
  // The two shortcuts of the fixture's script, Help and License.
  EXPECT_EQ(shell.saved().size(), 2u);
  EXPECT_FALSE(FolderThere(kWork));
  // Compares the whole list, so an extra, missing or reordered line fails. The sizes follow from
  // the fixture's contents: 12 bytes is "Licence text" and 4 bytes is "help". A single file is
  // told as "1 file", not "1 files".
  EXPECT_EQ(out.lines, (std::vector<std::string>{
                           "Installing Suite 1 on the prefix /p",
                           "Install root: C:\\Program Files\\Tavra\\Suite, on the host "
                           "/host/C:\\Program Files\\Tavra\\Suite",
                           "Creating folders",
                           "Installing Global Data (1 file, 12 bytes)",
                           "Installing Components (3 files, 22 bytes)",
                           "Installing Help File (1 file, 4 bytes)",
                           "Creating shortcuts",
                           "Integrating help files",
                           "Registering with the installed programs",
                           "Suite 1 has been successfully installed",
                       }));
  EXPECT_TRUE(err.lines.empty());
  // An assertion that ends the test, because front() and back() on an empty vector are undefined.
  ASSERT_FALSE(log.lines.empty());
  EXPECT_EQ(log.lines.front(), "start: setup 1.0, prefix /p, options: --unattended --accept-license");
  EXPECT_EQ(log.lines.back(), "end: exit code 0");
  // Samples of the log, one for each kind of action; their order is not checked.
  for (const char* line : {
           "module: \"Components\", 3 files, 22 bytes",
           "folder made: C:\\Program Files\\Tavra\\Suite\\Help",
           "file written: C:\\Program Files\\Tavra\\Suite\\D5\\c.dfm",
           "link made: C:\\users\\me\\Start Menu\\Programs\\Tavra\\Suite\\Help.lnk -> "
           "C:\\Program Files\\Tavra\\Suite\\Help\\suite.hlp",
           "registry value written: HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\Help "
           "\"tavrad5.hlp\" = \"C:\\Program Files\\Tavra\\Suite\\Help\\\"",
       }) {
    EXPECT_TRUE(log.Has(line)) << line;
  }
}

TEST_F(OptionsRun, QuietKeepsTheLogAndDropsTheProgressLines) {
  Settings settings;
  // `options` stays empty here, unlike in RunUnattended; the run is still unattended because of
  // the flag.
  settings.unattended = settings.accept_license = settings.quiet = true;
  EXPECT_EQ(RunWith(settings, unattended), kExitDone);
  EXPECT_TRUE(out.lines.empty());
  EXPECT_EQ(log.lines.back(), "end: exit code 0");
}

TEST_F(OptionsRun, ModuleErrorEndsAnUnattendedRunNamingWhatWasInstalled) {
  // Plain text in place of the third module's archive, so the two modules before it install
  // normally and must be named in the error.
  resources.Add("HELP", "GLOBAL", "not an archive");
  EXPECT_EQ(RunUnattended(), kExitModuleFailed);
  EXPECT_EQ(err.lines, (std::vector<std::string>{
                           "setup: module \"Help File\" failed: The archive file appears to be corrupted",
                           "setup: modules installed before it: Global Data, Components",
                       }))
      << "the reason is the reader's own text";
  EXPECT_TRUE(shell.saved().empty()) << "no later phase runs";
  EXPECT_FALSE(FolderThere(kWork));
  // The log carries the same text as standard error, with "failure: " in place of "setup: ".
  EXPECT_TRUE(log.Has("failure: module \"Help File\" failed: The archive file appears to be corrupted"));
  EXPECT_EQ(log.lines.back(), "end: exit code 3");
}

TEST_F(OptionsRun, StopRequestEndsTheRunBetweenEntriesAndCleansUp) {
  // Looks: before the first module, after its one entry, before the second.
  StopAt stop(3);
  EXPECT_EQ(RunUnattended(&stop), kExitCancelled);
  // A stop does not take back what was already installed: the first module's file stays.
  EXPECT_TRUE(FileThere(std::string(kRoot) + "\\license.txt"));
  EXPECT_FALSE(FolderThere(std::string(kRoot) + "\\D5"));
  EXPECT_FALSE(FolderThere(kWork)) << "the work folder and its .dat go";
  EXPECT_TRUE(shell.saved().empty());
  EXPECT_EQ(log.lines.back(), "end: exit code 4");
  // Only the number of lines matters here; the wording is checked in the test of the last phases.
  ASSERT_EQ(err.lines.size(), 1u);
}

// A request in the last phases ends the run too: never "successfully
// installed" after it.
TEST_F(OptionsRun, StopRequestInTheShortcutOrHelpPhaseEndsTheRun) {
  for (const char* phase : {"phase: Creating shortcuts", "phase: Integrating help files"}) {
    SCOPED_TRACE(phase);
    // Without this the checks below could match lines of the pass before.
    log.lines.clear();
    err.lines.clear();
    // A new signal for each phase, reading the log that the run itself is filling.
    StopOnceLogged stop(log, phase);
    EXPECT_EQ(RunUnattended(&stop), kExitCancelled);
    EXPECT_FALSE(FolderThere(kWork));
    EXPECT_FALSE(log.Has("phase: Suite 1 has been successfully installed"));
    EXPECT_EQ(log.lines.back(), "end: exit code 4");
    EXPECT_EQ(err.lines,
              std::vector<std::string>{"setup: stopped on request; the work folder is removed"});
  }
}

TEST_F(OptionsRun, StopInsideAModuleLeavesItsArchiveFileBehindNowhere) {
  StopAt stop(4);  // after the first entry of the second module
  // Looks 1 to 3 fall before the first module, after its one entry and before the second module.
  // Look 4 comes once a.pas is written, so b.pas is never reached.
  EXPECT_EQ(RunUnattended(&stop), kExitCancelled);
  EXPECT_TRUE(FileThere(std::string(kRoot) + "\\D5\\a.pas"));
  EXPECT_FALSE(FileThere(std::string(kRoot) + "\\D5\\b.pas"));
  EXPECT_FALSE(FolderThere(kWork));
}

// A shortcut the shell declines, or a Help value that cannot be saved: a
// run without options passes over it as it always has; a run with options
// tells it and ends with exit 3, an unattended one before success is told.
TEST_F(OptionsRun, AFailedShortcutOrHelpWriteFailsARunWithOptions) {
  const std::string link = "C:\\users\\me\\Start Menu\\Programs\\Tavra\\Suite\\Help.lnk";
  const struct {
    const char* what;
    // For "help value" only the beginning of the line; for the other two cases the complete line.
    const char* reason;  // the system's reason at its end
  } cases[] = {
      // Help first: a declined link stays declined for the runs after it.
      {"help value", "setup: help integration failed: "},
      {"help key",
       "setup: help integration failed: the registry key "
       "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\Help could not be written, so the "
       "value \"tavrad3.hlp\" is missing: Access is denied."},
      {"link", "setup: the shortcut \"C:\\users\\me\\Start Menu\\Programs\\Tavra\\Suite\\Help.lnk\" could not be saved: Access is denied."},
  };
  for (const auto& c : cases) {
    // Each fault meets all three kinds of run, nine runs in total on the same fixture.
    for (const char* run : {"without options", "with a log", "unattended"}) {
      SCOPED_TRACE(std::string(c.what) + " " + run);
      const std::string what = c.what;
      // Set on every pass, to false as well, so that the read-only key of one case is writable
      // again for the link case after it.
      registry.SetReadOnly(platform::RootKey::kLocalMachine, what == "help key");
      if (what == "link") {
        shell.DeclineSave(link);
      } else if (what == "help value") {
        // Fails a single value, whereas the read-only case refuses the key itself and its expected
        // reason names another value.
        registry.FailValueWrite(platform::RootKey::kLocalMachine, "Software\\Microsoft\\Windows\\Help",
                                "tavrad5.hlp");
      }
      out.lines.clear();
      err.lines.clear();
      log.lines.clear();
      Settings settings;
      if (std::string(run) == "unattended") {
        // The same exit code as a failed module, although here all modules were installed.
        EXPECT_EQ(RunUnattended(), kExitModuleFailed);
        EXPECT_FALSE(log.Has("phase: Suite 1 has been successfully installed"));
      } else {
        // Queued again for each interactive run, since every run asks its questions anew.
        AnswerToInstall();
        if (std::string(run) == "with a log") settings.options = settings.log_file = "--log x";
        const bool options = !settings.options.empty();
        // The scripted front end keeps its boxes across runs, so the test compares growth: two
        // before this run must become four after it.
        const size_t boxes = ui.MessageBoxes().size();
        EXPECT_EQ(RunWith(settings, ui), options ? kExitModuleFailed : kExitDone);
        EXPECT_EQ(ui.MessageBoxes().size(), boxes + 2) << "the screens are the same";
        if (!options) {
          EXPECT_TRUE(err.lines.empty());
          // Without options nothing is told on standard error, so the checks of the error text
          // below do not apply.
          continue;
        }
      }
      ASSERT_FALSE(err.lines.empty());
      // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
      EXPECT_EQ(err.lines[0].rfind(c.reason, 0), 0u) << err.lines[0];
      EXPECT_TRUE(what == "help value" || err.lines[0] == c.reason) << err.lines[0];
      // Drops the seven characters of "setup: ", leaving the text that the log puts after
      // "failure: ".
      EXPECT_TRUE(log.Has("failure: " + err.lines[0].substr(7)));
      EXPECT_EQ(log.lines.back(), "end: exit code 3");
      EXPECT_FALSE(FolderThere(kWork));
    }
  }
}

// The log is made once the machine has been found usable and before
// anything is written: a refused prefix leaves no log (its reason goes to
// standard error), and a log that cannot be made stops the run there.
TEST_F(OptionsRun, TheLogIsMadeOnlyOnceThePrefixChecksHavePassed) {
  const std::string refused_log = "Cannot create log file \"x\". It is a symbolic link.";
  // In the second case both the prefix and the log are refused. The prefix's reason must be the
  // one told, which proves that its check comes first.
  const struct {
    const char* prefix_refusal;
    bool log_refused;
    const char* told;  // on standard error; empty: nothing
  } cases[] = {
      {"Setup cannot use the prefix /p: it is a file.", false,
       "setup: Setup cannot use the prefix /p: it is a file."},
      {"Setup cannot use the prefix /p: it is a file.", true,
       "setup: Setup cannot use the prefix /p: it is a file."},
      {"", true, "setup: Cannot create log file \"x\". It is a symbolic link."},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    for (bool unattended_run : {true, false}) {
      SCOPED_TRACE(std::string(c.prefix_refusal) + (c.log_refused ? " log refused" : "") +
                   (unattended_run ? " unattended" : " interactive"));
      startup.refusal = c.prefix_refusal;
      // Counts are per run, so "checked once" and "not prepared" can be tested as plain numbers.
      startup.checked = startup.prepared = 0;
      err.lines.clear();
      log.lines.clear();
      // -1 means the opener was not called, which 0 could not show. The opener refers to these
      // locals and is replaced on the next pass before another run uses it.
      int opened = 0, checked_before = -1, prepared_before = -1;
      open_log = [&] {
        ++opened;
        // Copies the counts at the moment of the call; read after the run, they could not show
        // what came first.
        checked_before = startup.checked;
        prepared_before = startup.prepared;
        if (c.log_refused) throw platform::Exception(refused_log);
      };
      Settings settings;
      settings.log_file = "x";
      settings.unattended = settings.accept_license = unattended_run;
      settings.options = "--log x";
      if (!unattended_run) AnswerToInstall();
      // The cast gives both arms of the conditional a common type, as the two front ends are
      // different classes.
      const int code = RunWith(settings, unattended_run ? static_cast<frontend::FrontEnd&>(unattended)
                                                        : ui);
      // Opened exactly once when the prefix is accepted, and not at all when it is refused.
      EXPECT_EQ(opened, *c.prefix_refusal == '\0' ? 1 : 0);
      if (opened) {
        EXPECT_EQ(checked_before, 1);
        EXPECT_EQ(prepared_before, 0) << "nothing made before the log";
      }
      if (*c.told == '\0') {
        EXPECT_EQ(code, kExitDone);
        EXPECT_TRUE(err.lines.empty());
        continue;
      }
      EXPECT_EQ(code, kExitCouldNotStart);
      EXPECT_EQ(startup.prepared, 0);
      EXPECT_FALSE(FolderThere(kWork));
      EXPECT_EQ(err.lines, std::vector<std::string>{c.told});
      // The box shows the bare reason, without the "setup: " that standard error has. Only the
      // prefix refusal's box is checked.
      if (!unattended_run && *c.prefix_refusal != '\0') {
        EXPECT_EQ(ui.MessageBoxes().back().text, std::string(c.prefix_refusal)) << "and shown";
      }
    }
  }
  startup.refusal.clear();
}

TEST_F(OptionsRun, InteractiveRunWithALogKeepsItsPacingAndQuestions) {
  AnswerToInstall();
  Settings settings;
  settings.options = "--log x";
  settings.log_file = "x";
  StopAt stop(1);  // an interactive run leaves stopping to its front end
  EXPECT_EQ(RunWith(settings, ui, &stop), kExitDone);
  EXPECT_FALSE(process.sleeps().empty());
  // The opening question and the closing message, as in a run without options.
  EXPECT_EQ(ui.MessageBoxes().size(), 2u);
  EXPECT_TRUE(out.lines.empty()) << "the front end shows the progress; no lines beside it";
  EXPECT_TRUE(log.Has("module: \"Help File\", 1 file, 4 bytes"));
  EXPECT_EQ(log.lines.back(), "end: exit code 0");
}

// A full disk is no damage of the archive: the log of an interactive run
// with options says it first and gets the system's reason; the question
// keeps its fixed text.
TEST_F(OptionsRun, InteractiveModuleErrorLogsTheSystemsReason) {
  // Makes the write of one file in the second module fail while its archive is intact.
  files.full_disk_at = std::string(kRoot) + "\\D5\\c.dfm";
  AnswerToInstall();
  Answer({frontend::kIdNo});
  Settings settings;
  settings.options = "--log x";
  settings.log_file = "x";
  // A module error answered with No still ends an interactive run with the code for done, unlike
  // the unattended run, which ends with exit 3.
  EXPECT_EQ(RunWith(settings, ui), kExitDone);
  // Joins the end of the archive message to the system's reason. What stands between "File (" and
  // this is left open, so the test checks the start and this part separately.
  const std::string reason = "is corrupt: There is not enough space on the disk.";
  const auto failure = std::find_if(log.lines.begin(), log.lines.end(), [](const std::string& l) {
    return l.rfind("failure: module \"Components\" failed: the disk is full: File (", 0) == 0;
  });
  // Must end the test when nothing was found, because the next line dereferences the iterator.
  ASSERT_NE(failure, log.lines.end());
  EXPECT_NE(failure->find(reason), std::string::npos) << *failure;
  ASSERT_FALSE(err.lines.empty());
  EXPECT_EQ(err.lines.back().rfind("setup: module \"Components\" failed: the disk is full: ", 0), 0u)
      << err.lines.back();
  EXPECT_NE(err.lines.back().find(reason), std::string::npos) << err.lines.back();
  // The box must show neither the system's reason nor the words about the disk that the log and
  // standard error carry.
  EXPECT_EQ(ui.MessageBoxes().back().text.find("not enough space"), std::string::npos);
  EXPECT_EQ(ui.MessageBoxes().back().text.find("disk is full"), std::string::npos);
}

// A folder that cannot be made is named where the reason goes.
TEST_F(OptionsRun, AFolderThatCannotBeMadeIsNamedInTheLog) {
  ForceFolder(files, std::string(kRoot) + "\\");
  // A plain file takes the name of the folder the second module needs. The root has to exist
  // first, or there would be no place to write it.
  platform::testing::WriteWholeFile(files, std::string(kRoot) + "\\D5", "a file in the way");
  AnswerToInstall();
  Answer({frontend::kIdYes});
  Settings settings;
  settings.options = "--log x";
  settings.log_file = "x";
  EXPECT_EQ(RunWith(settings, ui), kExitDone);
  // Built once without its prefix, because the log and standard error put different words before
  // the same text.
  const std::string failure = std::string("module \"Components\" failed: Unable to create "
                                          "destination path: the folder \"") +
                              kRoot + "\\D5\"";
  EXPECT_TRUE(log.Has("failure: " + failure)) << log.lines.size();
  EXPECT_EQ(err.lines, std::vector<std::string>{"setup: " + failure});
}

TEST_F(OptionsRun, InteractiveNoAfterAModuleErrorStillEndsTheLog) {
  // Damages the second module's archive, so the run reaches the question that the No below
  // answers.
  resources.Add("D5", "GLOBAL", "damaged");
  AnswerToInstall();
  Answer({frontend::kIdNo});
  // Default settings, yet the log service is still supplied by RunWith; that is why an end line is
  // expected although no option was given.
  EXPECT_EQ(RunWith(Settings{}, ui), kExitDone);
  EXPECT_EQ(log.lines.back(), "end: exit code 0");
  EXPECT_TRUE(out.lines.empty() && err.lines.empty())
      << "without options the question alone tells of the error";
}

}  // namespace
}  // namespace setup
