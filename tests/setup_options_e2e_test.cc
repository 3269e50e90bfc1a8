// The built setup program run with options, as an administrator runs it:
// help and refusals that write nothing, an unattended installation with its
// log, a stop by signal in the middle of one, a module that fails, and list,
// verify and uninstall.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/posix_registry.h"
#include "platform/posix/resource_block.h"
#include "platform/testing/temp_folder.h"
#include "tests/test_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using tests::ReadFile;
using tests::WriteFile;

const char kInstallRoot[] = "C:\\Program Files (x86)\\Tavra\\Component Suite";

class SetupOptions : public ::testing::Test {
 protected:
  tests::RunResult Setup(const std::vector<std::string>& options,
                         const std::string& program = tests::BuildDir() + "/bin/setup") {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), options.begin(), options.end());
    return tests::Run(argv, "", Environment());
  }
  std::map<std::string, std::string> Environment() {
    return {{"WINEPREFIX", prefix_}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
  }
  std::string Host(const std::string& windows_path) {
    return tests::HostPathIn(prefix_, windows_path);
  }
  bool WorkFolderLeft() {
    for (const auto& entry : fs::recursive_directory_iterator(prefix_ + "/drive_c/users")) {
      if (tests::Lower(entry.path().filename().string()) == "_tavrasetup.dir") return true;
    }
    return false;
  }
  // A setup of its own from mksetup: one module of `files` small files and,
  // when `big_bytes` is given, a file "big.bin" of that many zeros.
  std::string MakeSetup(const std::string& name, int files, const std::string& pack_ini = "",
                        size_t big_bytes = 0) {
    const std::string own = temp_.path() + "/" + name;
    WriteFile(own + "/setup.inf",
              "[General]\r\nTitle=Many\r\nRoot=[PROGRAMFILES]\\Many\r\n[Comps]\r\nFirst=one\r\n"
              "Second=two\r\n");
    WriteFile(own + "/License.txt", "Licence\r\n");
    WriteFile(own + "/modules/one/One/a.txt", "a");
    for (int i = 0; i < files; ++i) {
      WriteFile(own + "/modules/two/Two/f" + std::to_string(i) + ".txt", std::to_string(i));
    }
    if (big_bytes > 0) WriteFile(own + "/modules/two/Two/big.bin", std::string(big_bytes, '\0'));
    if (!pack_ini.empty()) WriteFile(own + "/pack.ini", pack_ini);
    const std::string program = temp_.path() + "/" + name + "-setup";
    tests::RunResult made = tests::Run({tests::BuildDir() + "/bin/mksetup", own, program}, "", {});
    EXPECT_EQ(made.exit_code, 0) << made.err;
    return program;
  }

  platform::testing::TempFolder temp_;
  const std::string prefix_ = temp_.path() + "/prefix";
  const std::string log_ = temp_.path() + "/setup.log";
};

TEST_F(SetupOptions, HelpVersionAndRefusalsWriteNothing) {
  const struct {
    std::vector<std::string> options;
    int exit_code;
    const char* out;
    const char* err;
  } cases[] = {
      {{"--help"}, 0, "  7  --uninstall kept files", ""},
      {{"-h"}, 0, "--accept-license", ""},
      {{"--version"}, 0, "setup 1.0\n", ""},
      {{"/S"}, 2, "", "setup: unexpected argument '/S'\nUsage: setup [OPTION]..."},
      {{"--unattended"}, 2, "", "installs only with --accept-license"},
      {{"--log"}, 2, "", "option '--log' needs a file name"},
      {{"--list", "--uninstall"}, 2, "", "cannot be used together"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options[0]);
    tests::RunResult r = Setup(c.options);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
    if (*c.out) {
      EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    }
    if (*c.err) {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
      EXPECT_TRUE(r.out.empty()) << r.out;
    }
    EXPECT_FALSE(fs::exists(prefix_)) << "not even the prefix is made";
  }
}

TEST_F(SetupOptions, UnattendedInstallsTheShippedPayloadWithALog) {
  tests::RunResult r = Setup({"--unattended", "--accept-license", "--log", log_});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Installing Delphi 5 Components (31 files"), std::string::npos) << r.out;
  EXPECT_TRUE(r.err.empty()) << r.err;
  EXPECT_TRUE(tests::Exists(Host(std::string(kInstallRoot) + "\\D5\\TvGrid.pas")));
  EXPECT_FALSE(WorkFolderLeft());
  const std::string log = ReadFile(log_);
  EXPECT_NE(log.find("start: setup 1.0, prefix " + prefix_), std::string::npos) << log;
  EXPECT_NE(log.find("file written: " + std::string(kInstallRoot) + "\\D5\\TvGrid.pas\n"),
            std::string::npos);
  EXPECT_NE(log.find("link made: "), std::string::npos);
  EXPECT_EQ(log.substr(log.size() - 17), "end: exit code 0\n");

  tests::RunResult quiet = Setup({"--unattended", "--accept-license", "--quiet"});
  EXPECT_EQ(quiet.exit_code, 0) << quiet.err;
  EXPECT_EQ(quiet.out, "");
}

TEST_F(SetupOptions, AFailingModuleEndsTheRunWithItsReason) {
  const std::string program = MakeSetup("blocked", 3);
  // A file where the second module's folder must go.
  WriteFile(prefix_ + "/drive_c/Program Files (x86)/Many/Two", "in the way");
  tests::RunResult r = Setup({"--unattended", "--accept-license", "--log=" + log_}, program);
  EXPECT_EQ(r.exit_code, 3) << r.out << r.err;
  EXPECT_NE(r.err.find("setup: module \"Second\" failed: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("modules installed before it: First"), std::string::npos) << r.err;
  EXPECT_NE(ReadFile(log_).find("end: exit code 3"), std::string::npos);
  EXPECT_FALSE(WorkFolderLeft());
}

// A disk that cannot take a file of the module. A file size limit (the
// shell ignores the signal past it) fails the write with the system's reason
// (EFBIG), which the module's failure names beside the reader's words. A
// really full disk (a small tmpfs mounted in a private namespace) is said
// first, as the reader's words call the file corrupt.
TEST_F(SetupOptions, AFailedWriteCarriesTheSystemsReason) {
  const std::string program = MakeSetup("big", 3, "", 8 << 20);
  const std::string mount = temp_.path() + "/mnt";
  fs::create_directories(mount);
  const struct {
    const char* name;
    std::vector<std::string> argv;
    const char* failure;  // how the line on standard error starts
    const char* reason;   // the system's reason after the file's name
  } cases[] = {
      {"file size limit",
       {"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 4096; exec \"$0\" \"$@\""},
       "setup: module \"Second\" failed: File (",
       "File too large."},
      {"full disk",
       {"/usr/bin/unshare", "-rm", "/bin/sh", "-c",
        "mount -t tmpfs -o size=4m tmpfs \"$MNT\" || exit 99; "
        "WINEPREFIX=\"$MNT/p\" exec \"$0\" \"$@\""},
       "setup: module \"Second\" failed: the disk is full: File (",
       "There is not enough space on the disk."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(log_);
    std::vector<std::string> argv = c.argv;
    argv.insert(argv.end(), {program, "--unattended", "--accept-license", "--log=" + log_});
    auto env = Environment();
    env["MNT"] = mount;
    tests::RunResult r = tests::Run(argv, "", env);
    if (r.exit_code == 99) GTEST_SKIP() << "no private mount namespace here: " << r.err;
    EXPECT_EQ(r.exit_code, 3) << r.out << r.err;
    EXPECT_EQ(r.err.find(c.failure), 0u) << r.err;
    const std::string reason = " is corrupt: Cannot write to file \"";
    EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(std::string("\\Two\\big.bin\". ") + c.reason), std::string::npos)
        << r.err;
    EXPECT_NE(ReadFile(log_).find("failure: " + std::string(c.failure).substr(7)),
              std::string::npos)
        << ReadFile(log_);
    if (c.argv[0] == "/bin/sh") {
      EXPECT_FALSE(WorkFolderLeft());  // the tmpfs goes with its namespace
    }
  }
}

// Starts an unattended installation, waits until `ready` says so, sends
// `signal` and returns the exit status (minus the signal when it killed).
int StopWhen(const std::string& program, const std::vector<std::string>& options,
             const std::map<std::string, std::string>& env, const std::function<bool()>& ready,
             int signal) {
  std::vector<std::string> vars;
  for (char** e = environ; *e; ++e) {
    const std::string var = *e;
    if (!env.count(var.substr(0, var.find('=')))) vars.push_back(var);
  }
  for (const auto& [name, value] : env) vars.push_back(name + "=" + value);
  std::vector<std::string> args = {program, "--unattended", "--accept-license", "--quiet"};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
    return -1;
  for (int i = 0; i < 20000 && !ready(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  kill(pid, signal);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// Stops the installation once its log shows a written file of the big module.
int StopInTheMiddle(const std::string& program, const std::string& log,
                    const std::map<std::string, std::string>& env, int signal) {
  return StopWhen(program, {"--log", log}, env, [&] {
    return tests::Exists(log) && ReadFile(log).find("\\Two\\f1") != std::string::npos;
  }, signal);
}

TEST_F(SetupOptions, ASignalStopsBetweenEntriesAndCleansUp) {
  const std::string program = MakeSetup("many", 2000);
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    fs::remove(log_);
    EXPECT_EQ(StopInTheMiddle(program, log_, Environment(), signal), 4);
    const std::string log = ReadFile(log_);
    EXPECT_NE(log.find("failure: stopped on request"), std::string::npos) << log;
    EXPECT_EQ(log.substr(log.size() - 17), "end: exit code 4\n");
    EXPECT_EQ(log.find("f1999.txt"), std::string::npos) << "stopped before the end";
    EXPECT_FALSE(WorkFolderLeft());
  }
}

// Every file and folder below a prefix's drive C:, with the files' bytes.
std::map<std::string, std::string> Tree(const std::string& prefix) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(prefix + "/drive_c")) {
    tree[entry.path().string()] = entry.is_directory() ? "/" : ReadFile(entry.path().string());
  }
  return tree;
}

TEST_F(SetupOptions, ListAndVerifyWriteNothingNotEvenThePrefix) {
  tests::RunResult list = Setup({"--list"});
  EXPECT_EQ(list.exit_code, 0) << list.err;
  EXPECT_NE(list.out.find("Install root: "), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("  File: "), std::string::npos);
  EXPECT_NE(list.out.find("Licence:\n  "), std::string::npos);
  tests::RunResult verify = Setup({"--verify"});
  EXPECT_EQ(verify.exit_code, 6) << verify.out << verify.err;
  EXPECT_FALSE(fs::exists(prefix_));
}

// Listing and verifying read the archives' directories, never the files'
// bytes in them: a setup file with a byte of an archive's first file changed
// lists and verifies an installation as the sound one does, while an
// installation from it, which writes those bytes out, refuses it as damaged.
TEST_F(SetupOptions, ListAndVerifyReadNoArchivedFileBytes) {
  const std::string sound = MakeSetup("sound", 3);
  ASSERT_EQ(Setup({"--unattended", "--accept-license"}, sound).exit_code, 0);
  std::string bytes = ReadFile(sound);
  platform::posix::HostFileSource source(sound);
  bool changed = false;
  for (const platform::posix::ResourceEntry& entry :
       platform::posix::ReadResourceBlock(source, sound).entries) {
    if (entry.name != "TWO") continue;
    bytes[entry.offset] ^= 0x01;  // the first entry's data comes first
    changed = true;
  }
  ASSERT_TRUE(changed);
  const std::string damaged = temp_.path() + "/damaged-setup";
  WriteFile(damaged, bytes);
  ASSERT_EQ(::chmod(damaged.c_str(), 0755), 0);

  tests::RunResult list = Setup({"--list"}, damaged);
  EXPECT_EQ(list.exit_code, 0) << list.err;
  EXPECT_EQ(list.out, Setup({"--list"}, sound).out);
  tests::RunResult verify = Setup({"--verify"}, damaged);
  EXPECT_EQ(verify.exit_code, 0) << verify.out << verify.err;
  tests::RunResult install = Setup({"--unattended", "--accept-license"}, damaged);
  EXPECT_EQ(install.exit_code, 1) << install.out << install.err;
  EXPECT_NE((install.out + install.err).find("This setup file is damaged or incomplete."),
            std::string::npos) << install.out << install.err;
}

// Where there is no prefix there is nothing to uninstall: asked or not, the
// run says so and fails before it makes the prefix, its hives or the log.
TEST_F(SetupOptions, UninstallWithoutAPrefixRefusesAndMakesNothing) {
  const std::string empty = temp_.path() + "/empty";
  fs::create_directory(empty);
  for (const std::string& prefix : {prefix_, empty}) {
    for (const auto& options : {std::vector<std::string>{"--uninstall", "--unattended"},
                                std::vector<std::string>{"--uninstall"}}) {
      SCOPED_TRACE(prefix + " " + std::to_string(options.size()));
      std::vector<std::string> argv = {tests::BuildDir() + "/bin/setup", "--log", log_};
      argv.insert(argv.end(), options.begin(), options.end());
      auto env = Environment();
      env["WINEPREFIX"] = prefix;
      tests::RunResult r = tests::Run(argv, "y\n", env);
      EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
      EXPECT_EQ(r.err, "setup: There is no Wine prefix at " + prefix +
                           " (the folder is missing or empty), so nothing is installed there. "
                           "Point WINEPREFIX at the prefix that holds the installation. Nothing "
                           "has been changed.\n");
      EXPECT_EQ(r.out.find("remove"), std::string::npos) << "never asked: " << r.out;
      EXPECT_FALSE(fs::exists(log_));
    }
  }
  EXPECT_FALSE(fs::exists(prefix_));
  EXPECT_TRUE(fs::is_empty(empty));
}

TEST_F(SetupOptions, UninstallAfterInstallLeavesThePrefixAsItWas) {
  // The prefix as the program lays it out, before anything is installed.
  tests::LayOutPrefix(prefix_);
  const auto before = Tree(prefix_);
  ASSERT_EQ(Setup({"--unattended", "--accept-license"}).exit_code, 0);
  EXPECT_EQ(Setup({"--verify"}).exit_code, 0);

  tests::RunResult r = Setup({"--uninstall", "--unattended", "--log", log_});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(Tree(prefix_), before);
  const char help_key[] = "Software\\Wow6432Node\\Microsoft\\Windows\\Help";
  std::string data;
  for (const char* value : {"tavrad3.hlp", "tavrad4.hlp", "tavrad5.hlp"}) {
    EXPECT_FALSE(tests::HiveString(prefix_ + "/system.reg", help_key, value, &data)) << value;
  }
  EXPECT_NE(ReadFile(log_).find("file removed: " + std::string(kInstallRoot) + "\\D5\\TvGrid.pas"),
            std::string::npos);
  r = Setup({"--uninstall", "--unattended"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("Nothing to uninstall"), std::string::npos) << r.out;
}

TEST_F(SetupOptions, UninstallKeepsAChangedFileAndSaysSo) {
  ASSERT_EQ(Setup({"--unattended", "--accept-license"}).exit_code, 0);
  const std::string changed = Host(std::string(kInstallRoot) + "\\D5\\TvGrid.pas");
  WriteFile(changed, "my own grid");
  tests::RunResult verify = Setup({"--verify"});
  EXPECT_EQ(verify.exit_code, 6);
  EXPECT_NE(verify.out.find("changed file: " + std::string(kInstallRoot) + "\\D5\\TvGrid.pas"),
            std::string::npos) << verify.out;
  tests::RunResult r = Setup({"--uninstall", "--unattended"});
  EXPECT_EQ(r.exit_code, 7) << r.out << r.err;
  EXPECT_NE(r.out.find("Kept (changed since installation): "), std::string::npos) << r.out;
  EXPECT_EQ(ReadFile(changed), "my own grid");
  EXPECT_EQ(tests::FilesBelow(Host(kInstallRoot)), std::vector<std::string>{"D5/TvGrid.pas"});
}

// A hive's text without Wine's time stamps of keys: a key's time changes
// when a value in it is written back, and nothing else of Wine reads it.
std::string WithoutKeyTimes(const std::string& hive) {
  std::string out;
  size_t start = 0;
  while (start < hive.size()) {
    size_t end = hive.find('\n', start);
    end = end == std::string::npos ? hive.size() : end + 1;
    std::string line = hive.substr(start, end - start);
    start = end;
    if (line.rfind("#time=", 0) == 0) continue;
    const size_t close = line.rfind("] ");
    if (!line.empty() && line[0] == '[' && close != std::string::npos) line.erase(close + 1);
    out += line;
  }
  return out;
}

// Everything below `folder` as a user would compare it: each file with its
// mode and bytes, each folder, each link with its target (not followed), the
// hives with their key times left out.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> tree;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator();
       ++it) {
    const fs::path& path = it->path();
    const fs::file_status status = it->symlink_status();
    std::string& entry = tree[path.lexically_relative(folder).string()];
    entry = std::to_string(static_cast<int>(status.permissions())) + " ";
    if (fs::is_symlink(status)) {
      entry += "-> " + fs::read_symlink(path).string();
    } else if (fs::is_directory(status)) {
      entry += "/";
    } else if (path.extension() == ".reg") {
      entry += WithoutKeyTimes(ReadFile(path.string()));
    } else {
      entry += ReadFile(path.string());
    }
  }
  return tree;
}

// Install, then uninstall, gives back the prefix as it was, whatever the
// installation found there.
TEST_F(SetupOptions, InstallThenUninstallGivesBackAnyStartingPrefix) {
  const std::string root = kInstallRoot;
  // The payload's own bytes, from an installation elsewhere.
  const std::string scratch = temp_.path() + "/scratch";
  ASSERT_EQ(tests::Run({tests::BuildDir() + "/bin/setup", "--unattended", "--accept-license"}, "",
                       {{"WINEPREFIX", scratch}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}})
                .exit_code,
            0);
  const std::string grid = ReadFile(tests::HostPathIn(scratch, root + "\\D5\\TvGrid.pas"));
  const std::string users_own = temp_.path() + "/users-own";
  // A value set as a user's other programs set it, through the registry.
  auto set_typed = [&](const std::string& key, const std::string& name,
                       const platform::RegValue& value) {
    platform::posix::PosixRegistry registry(prefix_);
    std::unique_ptr<platform::RegistryKey> opened;
    ASSERT_TRUE(registry.CreateKey(platform::RootKey::kLocalMachine, key, &opened));
    opened->SetValue(name, value);
  };
  auto set_value = [&](const std::string& key, const std::string& name, const std::string& data) {
    set_typed(key, name, {platform::kRegSz, data + '\0'});
  };
  const std::string ide_help = "C:\\Delphi5\\Help\\Delphi5";
  struct Case {
    std::string name;
    std::function<void()> prepare;
    int installs;
    int install_code;
    int uninstall_code = 0;
  } cases[] = {
      {"fresh", [] {}, 1, 0},
      {"user files identical to the payload's",
       [&] {
         WriteFile(Host(root + "\\D5\\TvGrid.pas"), grid);
         WriteFile(Host(root + "\\D5\\mine.txt"), "mine");
       },
       1, 0},
      {"a user's file the installation overwrites",
       [&] { WriteFile(Host(root + "\\license.txt"), "my own licence\n"); }, 1, 0},
      {"Help values there before, one with the same data",
       [&] {
         set_value("Software\\Microsoft\\Windows\\Help", "tavrad5.hlp", root + "\\Help\\");
         set_value("Software\\Microsoft\\Windows\\Help", "tavrad3.hlp", "C:\\elsewhere\\");
       },
       1, 0},
      {"Help values there before, of other types than a string",
       [&] {
         const std::string help = "Software\\Microsoft\\Windows\\Help";
         set_typed(help, "tavrad5.hlp", platform::DwordValue(5));
         set_typed(help, "tavrad4.hlp", {platform::kRegBinary, std::string("\x01\xff\0", 3)});
         set_typed(help, "tavrad3.hlp",
                   {platform::kRegMultiSz, std::string("C:\\a\0C:\\b\0\0", 12)});
       },
       1, 0},
      {"IDE help files already holding the lines",
       [&] {
         set_value("Software\\Borland\\Delphi\\5.0", "RootDir", "C:\\Delphi5");
         // Line ends as another editor left them: only a byte-for-byte
         // return keeps them.
         WriteFile(Host(ide_help + ".toc"), ":Base delphi5.hlp\n1 Delphi\n:LINK tavrad5.hlp\n");
         WriteFile(Host(ide_help + ".ohi"), ":INCLUDE tavrad5.toc\n");
         WriteFile(Host(ide_help + ".ohp"), "tavrad5.toc\n");
         WriteFile(Host(ide_help + ".ohc"), ":INDEX Tavra Development=tavrad5.toc\n");
         WriteFile(Host(ide_help + ".ohl"), "");
       },
       1, 0},
      // A link that leads the install root out of the prefix into a user's
      // folder: both runs refuse before they write anything.
      {"an install folder that is a link to a user's folder",
       [&] {
         WriteFile(users_own + "/Component Suite/D5/TvGrid.pas", grid);
         WriteFile(users_own + "/Component Suite/D5/mine.txt", "mine");
         fs::create_directory_symlink(users_own, Host("C:\\Program Files (x86)\\Tavra"));
       },
       1, 1, 1},
      {"a second installation over the first",
       [&] { WriteFile(Host(root + "\\license.txt"), "my own licence\n"); }, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(prefix_);
    fs::remove_all(users_own);
    // The prefix as the program lays it out, before anything is installed.
    tests::LayOutPrefix(prefix_);
    c.prepare();
    const auto before = Snapshot(prefix_);
    const auto users_before = fs::exists(users_own) ? Snapshot(users_own) : decltype(before){};
    for (int i = 0; i < c.installs; ++i) {
      tests::RunResult installed = Setup({"--unattended", "--accept-license"});
      EXPECT_EQ(installed.exit_code, c.install_code) << installed.out << installed.err;
    }
    tests::RunResult r = Setup({"--uninstall", "--unattended", "--log", log_});
    EXPECT_EQ(r.exit_code, c.uninstall_code) << r.out << r.err;
    EXPECT_EQ(r.out.find("No installation record"), std::string::npos) << r.out;
    EXPECT_EQ(Snapshot(prefix_), before) << ReadFile(log_);
    if (fs::exists(users_own)) {
      EXPECT_EQ(Snapshot(users_own), users_before);
    }
  }
}

// A prefix installed by a build that kept no record is uninstalled by the
// payload, and the output says so.
TEST_F(SetupOptions, WithoutARecordUninstallFallsBackToThePayloadAndSaysSo) {
  tests::LayOutPrefix(prefix_);
  const auto before = Tree(prefix_);
  ASSERT_EQ(Setup({"--unattended", "--accept-license"}).exit_code, 0);
  fs::remove_all(Host("C:\\windows\\Installer"));
  tests::RunResult r = Setup({"--uninstall", "--unattended"});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("No installation record in \"C:\\windows\\Installer\\"), std::string::npos)
      << r.out;
  EXPECT_FALSE(fs::exists(Host(kInstallRoot)));
}

// A record that cannot be read stops the uninstall before anything goes:
// the product stays listed, with the copy of the setup that removes it.
TEST_F(SetupOptions, AnUnreadableRecordLeavesTheProductInstalledAndListed) {
  const std::string data = "C:\\windows\\Installer\\Tavra Component Suite v1.3 (Delphi 5)";
  const std::string entry =
      "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
      "Tavra Component Suite v1.3 (Delphi 5)";
  const struct {
    const char* name;
    std::function<void(const std::string&)> damage;
  } cases[] = {
      {"bad header", [](const std::string& path) { WriteFile(path, "Not a record\r\n"); }},
      {"a pipe",
       [](const std::string& path) {
         fs::remove(path);
         ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
       }},
      {"too large", [](const std::string& path) { fs::resize_file(path, (257u << 20)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(prefix_);
    ASSERT_EQ(Setup({"--unattended", "--accept-license"}).exit_code, 0);
    c.damage(Host(data + "\\record.txt"));
    tests::RunResult r = Setup({"--uninstall", "--unattended"});
    EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
    std::string name;
    EXPECT_TRUE(tests::HiveString(prefix_ + "/system.reg", entry, "DisplayName", &name));
    EXPECT_TRUE(fs::exists(Host(data + "\\setup")));
    EXPECT_TRUE(fs::exists(Host(std::string(kInstallRoot) + "\\D5\\TvGrid.pas")));
  }
}

// An installation killed at any point leaves a record from which the
// uninstall removes what the run made, and nothing of the user's.
TEST_F(SetupOptions, AKilledInstallationIsUninstalledFromItsRecord) {
  const std::string program = MakeSetup("many", 2000);
  const std::string journal = prefix_ + "/drive_c/windows/Installer/Many/record.txt";
  const std::string users_file = "C:\\Program Files (x86)\\Many\\Two\\f7.txt";
  auto lines = [&] {
    if (!tests::Exists(journal)) return size_t{0};
    const std::string text = ReadFile(journal);
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  };
  // Killed once the record names the work folder (the header, the record's
  // two folders, the work folder and its two files), amid the files, and
  // among the last of them.
  for (size_t at : {size_t{6}, size_t{400}, size_t{3900}}) {
    SCOPED_TRACE(at);
    fs::remove_all(prefix_);
    tests::LayOutPrefix(prefix_);
    WriteFile(Host(users_file), "the user's own");
    const auto before = Snapshot(prefix_);
    EXPECT_EQ(StopWhen(program, {}, Environment(), [&] { return lines() >= at; }, SIGKILL),
              -SIGKILL);
    tests::RunResult r = Setup({"--uninstall", "--unattended"}, program);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(Snapshot(prefix_), before);
  }
}

}  // namespace
