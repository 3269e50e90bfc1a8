// The built setup program in the world users have: prefixes cloned with
// hard links, scripts whose paths lead out of the prefix, logs at odd
// places, files that are not plain files, full disks and signals. Every run
// has a time limit: a hang is a failure.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/testing/temp_folder.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using tests::ReadFile;
using tests::WriteFile;

const char kInstalledFile[] = "C:\\Program Files (x86)\\Tavra\\Component Suite\\D5\\TvGrid.pas";
constexpr int kSeconds = 20;

class Hostile : public ::testing::Test {
 protected:
  tests::RunResult Setup(const std::vector<std::string>& options, const std::string& prefix = "",
                         const std::string& program = tests::BuildDir() + "/bin/setup") {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), options.begin(), options.end());
    return tests::Run(argv, "", Environment(prefix.empty() ? prefix_ : prefix), kSeconds);
  }
  static std::map<std::string, std::string> Environment(const std::string& prefix) {
    return {{"WINEPREFIX", prefix}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
  }
  tests::RunResult Install(const std::string& prefix = "") {
    return Setup({"--unattended", "--accept-license", "--quiet"}, prefix);
  }
  // The prefix as the program lays it out, nothing installed.
  void LayOut() { tests::LayOutPrefix(prefix_); }

  platform::testing::TempFolder temp_;
  const std::string prefix_ = temp_.path() + "/prefix";
  const std::string log_ = temp_.path() + "/setup.log";
};

// Every file below `folder` with its bytes, links as links.
std::map<std::string, std::string> Tree(const std::string& folder) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string path = entry.path().string();
    tree[path] = entry.is_symlink()     ? "-> " + fs::read_symlink(entry.path()).string()
                 : entry.is_directory() ? "/"
                                        : ReadFile(path);
  }
  return tree;
}

// The user moved installed things out of the prefix and left links in their
// place: the uninstall, from the record or by the payload's rule, follows
// none of them, keeps and lists what lies
// behind them (exit 7), and removes the rest. What the links lead to, and
// the links, stay as they were.
TEST_F(Hostile, TheUninstallFollowsNoLinkTheUserLeftInTheInstalledTree) {
  const std::string root = "C:\\Program Files (x86)\\Tavra\\Component Suite";
  const std::string moved = temp_.path() + "/moved";
  for (const auto& [folder, recorded] : {std::pair{true, true}, std::pair{false, true},
                                         std::pair{true, false}, std::pair{false, false}}) {
    SCOPED_TRACE(folder ? "a folder" : "a file with a kept copy");
    SCOPED_TRACE(recorded ? "from the record" : "by the payload's rule");
    fs::remove_all(prefix_);
    fs::remove_all(moved);
    LayOut();
    // A licence of the user's there before: the installation keeps a copy.
    WriteFile(tests::HostPathIn(prefix_, root + "\\license.txt"), "the user's licence");
    ASSERT_EQ(Install().exit_code, 0);
    const std::string link =
        tests::HostPathIn(prefix_, root + (folder ? "\\Samples\\Button" : "\\license.txt"));
    if (folder) {
      fs::rename(link, moved);
      fs::create_directory_symlink(moved, link);
    } else {
      fs::create_directory(moved);
      fs::rename(link, moved + "/license.txt");
      fs::create_symlink(moved + "/license.txt", link);
    }
    if (!recorded) fs::remove_all(tests::HostPathIn(prefix_, "C:\\windows\\Installer"));
    const auto before = Tree(moved);
    tests::RunResult r = Setup({"--uninstall", "--unattended"});
    EXPECT_EQ(r.exit_code, 7) << r.out << r.err;
    const std::string kept = folder ? "\\Samples\\Button\\Main.pas\n" : "\\license.txt\n";
    const std::string why = recorded ? "outside the prefix" : "a link on its way leads elsewhere";
    EXPECT_NE(r.out.find("Kept (" + why + "): " + root + kept), std::string::npos) << r.out;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Tree(moved), before);
    EXPECT_FALSE(tests::Exists(tests::HostPathIn(prefix_, std::string(kInstalledFile))));
  }
}

// A prefix cloned with `cp -al` shares every file with the original; an
// installation into the clone changes the clone only. The user's own fix
// to an installed file and the registry of the original stay as they were.
TEST_F(Hostile, AnInstallationIntoAHardLinkedCloneLeavesTheOriginalAlone) {
  ASSERT_EQ(Install().exit_code, 0);
  WriteFile(tests::HostPathIn(prefix_, kInstalledFile), "the user's own fix");
  const std::string clone = temp_.path() + "/clone";
  ASSERT_EQ(system(("cp -al '" + prefix_ + "' '" + clone + "'").c_str()), 0);
  const auto before = Tree(prefix_);

  tests::RunResult r = Install(clone);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Tree(prefix_), before);
  EXPECT_NE(ReadFile(tests::HostPathIn(clone, kInstalledFile)), "the user's own fix");
  r = Setup({"--verify"}, clone);
  EXPECT_EQ(r.exit_code, 0) << r.out;
}

// A hard link planted at a path the installation writes leaves the file it
// shares bytes with (the user's notes, outside the prefix) as it was.
TEST_F(Hostile, APlantedHardLinkDoesNotCarryTheInstallationElsewhere) {
  LayOut();
  const std::string notes = temp_.path() + "/notes.txt";
  WriteFile(notes, "my notes");
  const std::string planted = tests::HostPathIn(prefix_, kInstalledFile);
  WriteFile(planted, "");
  fs::remove(planted);
  ASSERT_EQ(link(notes.c_str(), planted.c_str()), 0);

  tests::RunResult r = Install();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadFile(notes), "my notes");
  EXPECT_EQ(fs::hard_link_count(notes), 1u);
  EXPECT_EQ(Setup({"--verify"}).exit_code, 0);
}

// A setup of its own from mksetup with `script` as its setup.inf and one
// module of one file.
std::string MakeSetup(const std::string& folder, const std::string& script) {
  WriteFile(folder + "/payload/setup.inf", script);
  WriteFile(folder + "/payload/License.txt", "Licence\r\n");
  WriteFile(folder + "/payload/modules/one/a.txt", "a");
  const std::string program = folder + "/own-setup";
  tests::RunResult made =
      tests::Run({tests::BuildDir() + "/bin/mksetup", folder + "/payload", program}, "", {});
  EXPECT_EQ(made.exit_code, 0) << made.err;
  return program;
}

// Through Z: (the host's root) or a link a script reaches the host's own
// files. Each such path is refused before anything is written, naming it and
// its key; --list marks it; --allow-outside-prefix lets it through, logged.
// The shell folders that the prefix links into the host's home stay usable.
TEST_F(Hostile, PathsLeavingThePrefixAreRefusedUnlessAllowed) {
  LayOut();
  const std::string host = temp_.path() + "/host";
  WriteFile(host + "/a.txt", "the host's own file");
  const std::string z_host = "Z:" + host;
  std::string z_windows = z_host;
  for (char& c : z_windows) c = c == '/' ? '\\' : c;
  const struct {
    const char* key;
    std::string script;
    std::string path;  // where the refusal says it leads
  } cases[] = {
      {"[General] Root", "[General]\r\nTitle=Out\r\nRoot=" + z_windows + "\r\n[Comps]\r\nOne=one\r\n",
       z_windows},
      {"[Paths] Data", "[General]\r\nTitle=Out\r\nRoot=C:\\Out\r\n[Paths]\r\nData=" + z_windows +
                           "\\data\r\n[Comps]\r\nOne=one\r\n", z_windows},
      {"[ShortCuts] escape", "[General]\r\nTitle=Out\r\nRoot=C:\\Out\r\nShortcut=" + z_windows +
                                 "\\\r\n[Comps]\r\nOne=one\r\n[ShortCuts]\r\nescape=C:\\Out\\a.txt\r\n",
       z_windows},
      // A share of another machine, which the prefix cannot reach.
      {"[General] Root", "[General]\r\nTitle=Out\r\nRoot=\\\\server\\share\\Out\r\n[Comps]\r\nOne=one\r\n",
       "\\\\server\\share\\Out"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const std::string program = MakeSetup(temp_.path() + "/s" + std::to_string(n++), c.script);
    const auto before = Tree(prefix_);
    const auto host_before = Tree(host);
    tests::RunResult r = Setup({"--unattended", "--accept-license", "--log", log_}, "", program);
    EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
    EXPECT_NE(r.err.find(std::string(c.key) + " leads outside the prefix, to " + c.path),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("--allow-outside-prefix"), std::string::npos);
    EXPECT_EQ(Tree(host), host_before);
    EXPECT_EQ(Tree(prefix_), before);
    EXPECT_EQ(Setup({"--uninstall", "--unattended"}, "", program).exit_code, 1);
    EXPECT_EQ(Setup({"--verify"}, "", program).exit_code, 6) << "nothing of it is there";
    EXPECT_EQ(Tree(prefix_), before);
    EXPECT_EQ(ReadFile(host + "/a.txt"), "the host's own file");
    tests::RunResult list = Setup({"--list"}, "", program);
    EXPECT_EQ(list.exit_code, 0);
    EXPECT_NE(list.out.find(" (outside the prefix)\n"), std::string::npos) << list.out;
  }
  // The administrator who means it.
  const std::string program = MakeSetup(temp_.path() + "/allowed", cases[1].script);
  fs::remove(log_);
  tests::RunResult r =
      Setup({"--unattended", "--accept-license", "--allow-outside-prefix", "--log", log_}, "",
            program);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(fs::is_directory(host + "/data"));
  EXPECT_NE(ReadFile(log_).find("outside the prefix, allowed by --allow-outside-prefix: [Paths] "
                                "Data = " + z_windows + "\\data"),
            std::string::npos)
      << ReadFile(log_);
}

// A shell folder that the prefix links into the host's home, as Wine makes
// them, is the prefix's own: shortcuts on the desktop are no path leaving it.
TEST_F(Hostile, TheShellFoldersLinkedIntoTheHomeKeepWorking) {
  LayOut();
  const std::string home_desktop = temp_.path() + "/home/Desktop";
  fs::create_directories(home_desktop);
  for (const auto& user : fs::directory_iterator(prefix_ + "/drive_c/users")) {
    fs::remove_all(user.path() / "Desktop");
    fs::create_directory_symlink(home_desktop, user.path() / "Desktop");
  }
  const std::string program = MakeSetup(
      temp_.path() + "/s", "[General]\r\nTitle=Desk\r\nRoot=C:\\Desk\r\nShortcut=[DESKTOP]\\\r\n"
                           "[Comps]\r\nOne=one\r\n[ShortCuts]\r\nDesk=C:\\Desk\\a.txt\r\n");
  tests::RunResult r = Setup({"--unattended", "--accept-license"}, "", program);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(tests::Exists(home_desktop + "/Desk.lnk"));
  EXPECT_EQ(Setup({"--list"}, "", program).out.find("outside the prefix"), std::string::npos);
}

// The log: appended to, never emptied; never one of the prefix's files;
// never through a link; a pipe or device refused at once; a log that cannot
// be written fails the run.
TEST_F(Hostile, TheLogIsAppendedToAndRefusedWhereItWouldDoHarm) {
  LayOut();
  const std::string registry = ReadFile(prefix_ + "/system.reg");
  WriteFile(temp_.path() + "/victim", "precious");
  fs::create_symlink(temp_.path() + "/victim", temp_.path() + "/link.log");
  ASSERT_EQ(link((temp_.path() + "/victim").c_str(), (temp_.path() + "/hard.log").c_str()), 0);
  ASSERT_EQ(mkfifo((temp_.path() + "/fifo.log").c_str(), 0600), 0);
  for (const std::string& log : {prefix_ + "/system.reg", temp_.path() + "/link.log",
                                 temp_.path() + "/hard.log", temp_.path() + "/fifo.log",
                                 std::string("/dev/null")}) {
    for (const char* action : {"--accept-license", "--uninstall"}) {
      SCOPED_TRACE(log + " " + action);
      tests::RunResult r = Setup({"--unattended", action, "--log", log});
      EXPECT_EQ(r.exit_code, 1) << r.err;
      EXPECT_NE(r.err.find("Cannot create log file \"" + log + "\""), std::string::npos)
          << r.err;
    }
  }
  EXPECT_EQ(ReadFile(prefix_ + "/system.reg"), registry);
  EXPECT_EQ(ReadFile(temp_.path() + "/victim"), "precious");

  WriteFile(log_, "an earlier run\n");
  EXPECT_EQ(Setup({"--unattended", "--accept-license", "--quiet", "--log", log_}).exit_code, 0);
  EXPECT_EQ(ReadFile(log_).rfind("an earlier run\n", 0), 0u);

  // A log that fills up: a file size limit stands in for a full disk, the
  // log already at the limit and every other file far below it.
  WriteFile(log_, std::string(1 << 20, 'x'));
  const std::string program = MakeSetup(temp_.path() + "/s",
                                        "[General]\r\nTitle=Small\r\nRoot=C:\\Small\r\n"
                                        "[Comps]\r\nOne=one\r\n");
  tests::RunResult full =
      tests::Run({"/bin/bash", "-c", "trap '' XFSZ; ulimit -f 1024; exec \"$0\" \"$@\"", program,
                  "--unattended", "--accept-license", "--quiet", "--log", log_},
                 "", Environment(prefix_), kSeconds);
  EXPECT_EQ(full.exit_code, 3) << full.err;
  EXPECT_NE(full.err.find("setup: the log could not be written: File too large"),
            std::string::npos)
      << full.err;
  EXPECT_TRUE(tests::Exists(tests::HostPathIn(prefix_, "C:\\Small\\a.txt")));
}

// The log is made only once the prefix has been found usable: a refused
// prefix leaves no log and says why on standard error, whatever the log
// would have been (a pipe with no reader included).
TEST_F(Hostile, ARefusedPrefixMakesNoLogAndSaysWhy) {
  const std::string folder = temp_.path() + "/papers";
  WriteFile(folder + "/letter.txt", "the user's own");
  ASSERT_EQ(mkfifo((temp_.path() + "/fifo.log").c_str(), 0600), 0);
  for (const std::vector<std::string>& run :
       {std::vector<std::string>{"--unattended", "--accept-license"},
        std::vector<std::string>{"--uninstall", "--unattended"}}) {
    for (const std::string& log : {log_, temp_.path() + "/fifo.log"}) {
      SCOPED_TRACE(run[0] + " " + log);
      std::vector<std::string> options = run;
      options.insert(options.end(), {"--log", log});
      tests::RunResult r = Setup(options, folder);
      EXPECT_EQ(r.exit_code, 1) << r.err;
      EXPECT_NE(r.err.find("setup: Setup cannot use the prefix " + folder + ": "),
                std::string::npos)
          << r.err;
      EXPECT_EQ(r.err.find("log"), std::string::npos) << r.err;
      EXPECT_FALSE(tests::Exists(log_));
    }
  }
  EXPECT_EQ(Tree(folder), (std::map<std::string, std::string>{
                              {folder + "/letter.txt", "the user's own"}}));
}

// A run that asks nothing ends at SIGINT, SIGTERM or SIGHUP even while it
// waits in a system call: here for the registry's lock, which another
// process holds. Each time with exit 4, its line on standard error and the
// log's end line, within seconds.
TEST_F(Hostile, ASignalEndsARunThatWaitsForALock) {
  LayOut();
  // This shell holds the lock and signals the run a second after its start.
  const std::string held_and_signalled =
      "exec 9>>\"$LOCK\"; flock 9\n"
      "\"$0\" \"$@\" & pid=$!; sleep 1; kill -$SIGNAL $pid; wait $pid";
  const struct {
    const char* signal;
    std::vector<std::string> options;
  } cases[] = {
      {"TERM", {"--unattended", "--accept-license"}},
      {"HUP", {"--unattended", "--accept-license"}},
      {"INT", {"--uninstall", "--unattended"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.signal) + " " + c.options[0]);
    fs::remove(log_);
    auto env = Environment(prefix_);
    env["SIGNAL"] = c.signal;
    env["LOCK"] = prefix_ + "/.registry.lock";
    std::vector<std::string> argv = {"/bin/bash", "-c", held_and_signalled,
                                     tests::BuildDir() + "/bin/setup", "--log", log_};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    tests::RunResult r = tests::Run(argv, "", env, kSeconds);
    EXPECT_EQ(r.exit_code, 4) << r.out << r.err;
    EXPECT_NE(r.err.find("setup: stopped on request"), std::string::npos) << r.err;
    const std::string log = ReadFile(log_);
    EXPECT_NE(log.find("end: exit code 4\n"), std::string::npos) << log;
  }
}

// An uninstall that asks stops at a signal as one that asks nothing does:
// while its question waits for an answer, nothing is removed, and the run
// ends with exit 4, its line on standard error and the log's end line.
TEST_F(Hostile, ASignalEndsAnUninstallThatAsks) {
  ASSERT_EQ(Install().exit_code, 0);
  const std::string installed = tests::HostPathIn(prefix_, "C:\\Program Files (x86)\\Tavra\\"
                                                           "Component Suite\\license.txt");
  ASSERT_TRUE(tests::Exists(installed));
  for (const char* signal : {"INT", "TERM", "HUP"}) {
    SCOPED_TRACE(signal);
    fs::remove(log_);
    auto env = Environment(prefix_);
    env["SIGNAL"] = signal;
    // Its input a pipe that gives no answer; the signal a second after its
    // start, to this shell's process, which the run replaces.
    const std::string asked_and_signalled =
        "{ sleep 1; kill -$SIGNAL $$; } & exec \"$0\" \"$@\" < <(exec sleep 30 2>/dev/null)";
    tests::RunResult r = tests::Run({"/bin/bash", "-c", asked_and_signalled,
                                     tests::BuildDir() + "/bin/setup", "--log", log_,
                                     "--uninstall"},
                                    "", env, kSeconds);
    EXPECT_EQ(r.exit_code, 4) << r.out << r.err;
    EXPECT_NE(r.out.find("This will remove"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("setup: stopped on request"), std::string::npos) << r.err;
    EXPECT_NE(ReadFile(log_).find("end: exit code 4\n"), std::string::npos) << ReadFile(log_);
    EXPECT_TRUE(tests::Exists(installed));
  }
}

// A filesystem that runs out of inodes (a tmpfs with few of them, mounted in
// a private namespace) at each point of an installation in turn: a run ends
// either with everything in place (--verify agrees) or with a non-zero exit
// and its reason on standard error and in the log. Never "successfully
// installed" over a missing shortcut or help value.
TEST_F(Hostile, AFilesystemOutOfInodesNeverEndsInSilentSuccess) {
  const std::string mount = temp_.path() + "/mnt";
  fs::create_directories(mount);
  // In a namespace of its own: a tmpfs of $INODES inodes at $MNT, the
  // prefix laid out there (a copy of one laid out here), then the
  // installation and a --verify of it.
  LayOut();
  const std::string script =
      "mount -t tmpfs -o size=64m,nr_inodes=$INODES tmpfs \"$MNT\" || exit 99\n"
      "export WINEPREFIX=\"$MNT/p\"\n"
      "cp -a \"$LAID_OUT\" \"$WINEPREFIX\" || exit 98\n"
      "\"$0\" \"$@\"; code=$?\n"
      "\"$0\" --verify >/dev/null 2>&1; echo \"verify: $?\"\n"
      "df --output=iused \"$MNT\" | tail -1\n"
      "exit $code";
  auto run = [&](int inodes) {
    fs::remove(log_);
    auto env = Environment("");
    env["INODES"] = std::to_string(inodes);
    env["MNT"] = mount;
    env["LAID_OUT"] = prefix_;
    return tests::Run({"/usr/bin/unshare", "-rm", "/bin/bash", "-c", script,
                       tests::BuildDir() + "/bin/setup", "--unattended", "--accept-license",
                       "--quiet", "--log", log_},
                      "", env, kSeconds);
  };
  const tests::RunResult whole = run(100000);
  if (whole.exit_code == 99) GTEST_SKIP() << "no private mount namespace here: " << whole.err;
  ASSERT_EQ(whole.exit_code, 0) << whole.err;
  const int used = std::stoi(whole.out.substr(whole.out.rfind("\n", whole.out.size() - 2) + 1));
  int failed_late = 0;
  for (int inodes = used - 12; inodes <= used; ++inodes) {
    SCOPED_TRACE(inodes);
    const tests::RunResult r = run(inodes);
    const std::string log = ReadFile(log_);
    if (r.exit_code == 0) {
      EXPECT_NE(r.out.find("verify: 0\n"), std::string::npos) << r.out << log;
      continue;
    }
    EXPECT_EQ(r.exit_code, 3) << r.err;
    EXPECT_EQ(log.find("successfully installed"), std::string::npos) << log;
    EXPECT_NE(log.find("failure: "), std::string::npos) << log;
    EXPECT_NE(log.find("end: exit code 3\n"), std::string::npos) << log;
    EXPECT_NE(r.err.find("setup: "), std::string::npos);
    // A shortcut or help value that could not be written says why.
    for (const std::string told : {"could not be saved", "is missing"}) {
      const size_t at = log.find(told);
      if (at != std::string::npos) EXPECT_EQ(log.compare(at + told.size(), 2, ": "), 0) << log;
    }
    if (log.find("phase: Creating shortcuts") != std::string::npos) ++failed_late;
  }
  EXPECT_GT(failed_late, 0) << "no limit fell in the shortcut or help phase";
}

// A registry hive that cannot be saved (its folder on a full filesystem, the
// prefix's drive C: on another one) fails an unattended run, and its reason
// is told once: on standard error as the run's failure, and in the log.
TEST_F(Hostile, AHiveThatCannotBeSavedIsToldOnce) {
  LayOut();
  const std::string mount = temp_.path() + "/mnt";
  fs::create_directories(mount);
  // In a namespace of its own: the prefix copied onto a small tmpfs, drive C:
  // bound from a folder on the ordinary disk, the registry's lock made, and
  // every inode left on the tmpfs taken, so that no new hive can be written.
  const std::string script =
      "mount -t tmpfs -o size=16m,nr_inodes=64 tmpfs \"$MNT\" || exit 99\n"
      "export WINEPREFIX=\"$MNT/p\"\n"
      "cp -a \"$LAID_OUT\" \"$WINEPREFIX\" && : >\"$WINEPREFIX/.registry.lock\" || exit 98\n"
      "cp -a \"$LAID_OUT/drive_c\" \"$DRIVE_C\" || exit 98\n"
      "mount --bind \"$DRIVE_C\" \"$WINEPREFIX/drive_c\" || exit 99\n"
      "i=0; while : 2>/dev/null >\"$MNT/filler$i\"; do i=$((i+1)); done\n"
      "exec \"$0\" \"$@\"";
  auto env = Environment("");
  env["MNT"] = mount;
  env["LAID_OUT"] = prefix_;
  env["DRIVE_C"] = temp_.path() + "/drive_c";
  const tests::RunResult r =
      tests::Run({"/usr/bin/unshare", "-rm", "/bin/bash", "-c", script,
                  tests::BuildDir() + "/bin/setup", "--unattended", "--accept-license", "--quiet",
                  "--log", log_},
                 "", env, kSeconds);
  if (r.exit_code == 99) GTEST_SKIP() << "no private mount namespace here: " << r.err;
  EXPECT_EQ(r.exit_code, 3) << r.err;
  const std::string reason = "Cannot create a file beside " + mount +
                             "/p/system.reg: No space left on device";
  EXPECT_EQ(r.err, "setup: help integration failed: the registry key "
                   "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\Help could not be written, "
                   "so the value \"tavrad3.hlp\" is missing: " + reason + "\n");
  const std::string log = ReadFile(log_);
  EXPECT_NE(log.find("failure: help integration failed: "), std::string::npos) << log;
  EXPECT_NE(log.find("end: exit code 3\n"), std::string::npos) << log;
}

// The claim on a prefix is a lock on a file of the user's private folder:
// an install, --verify and --uninstall each refuse (exit 5, nothing
// changed) while another run holds it, and a lock on the prefix folder
// itself, which anybody who can read the folder can take, holds up nobody.
TEST_F(Hostile, OneRunAtATimeAndOnlyTheOwnerCanHoldTheClaim) {
  ASSERT_EQ(Install().exit_code, 0);
  struct stat st;
  ASSERT_EQ(stat(prefix_.c_str(), &st), 0);
  char name[64];
  snprintf(name, sizeof name, "/setup-%llx-%llx", static_cast<unsigned long long>(st.st_dev),
           static_cast<unsigned long long>(st.st_ino));
  const std::string claim = "/tmp/.wine-" + std::to_string(getuid()) + name;
  struct stat claim_st;
  ASSERT_EQ(lstat(claim.c_str(), &claim_st), 0) << claim;
  EXPECT_TRUE(S_ISREG(claim_st.st_mode));
  EXPECT_EQ(claim_st.st_mode & 0777, 0600u);
  EXPECT_EQ(fs::status(fs::path(claim).parent_path()).permissions() & fs::perms::all,
            fs::perms::owner_all);

  // `$0` run while this shell holds the lock of $HELD.
  const std::string held = "exec 9<\"$HELD\"; flock 9; \"$0\" \"$@\"";
  const std::vector<std::vector<std::string>> runs = {
      {"--unattended", "--accept-license", "--quiet"},
      {"--verify"},
      {"--uninstall", "--unattended", "--quiet"},
  };
  for (const auto& options : runs) {
    SCOPED_TRACE(options[0]);
    const auto before = Tree(prefix_);
    auto env = Environment(prefix_);
    env["HELD"] = claim;
    std::vector<std::string> argv = {"/bin/bash", "-c", held, tests::BuildDir() + "/bin/setup"};
    argv.insert(argv.end(), options.begin(), options.end());
    tests::RunResult r = tests::Run(argv, "", env, kSeconds);
    EXPECT_EQ(r.exit_code, 5) << r.out << r.err;
    EXPECT_NE(r.err.find("Another Setup is running already."), std::string::npos) << r.err;
    EXPECT_EQ(Tree(prefix_), before);

    env["HELD"] = prefix_;
    argv[2] = held;
    r = tests::Run(argv, "", env, kSeconds);
    EXPECT_NE(r.exit_code, 5) << r.out << r.err;
  }
}

}  // namespace
