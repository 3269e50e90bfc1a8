// The built setup program, run as a user runs it without a display: the
// terminal front end reading its answers from standard input, installing into
// a fresh prefix of its own. Everything is checked from the outside: the
// files on disk, the hive files, the shortcut files through lnkinfo.

#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/held_lock.h"
#include "platform/testing/temp_folder.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using tests::Lower;
using tests::ReadFile;
using tests::WriteFile;

const char kInstallRoot[] = "C:\\Program Files (x86)\\Tavra\\Component Suite";
const char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char kWindowsHelp[] = "Software\\Wow6432Node\\Microsoft\\Windows\\Help";

// "name : value" lines of lnkinfo, blanks around both dropped.
std::map<std::string, std::string> LnkInfo(const std::string& link, std::string* errors) {
  tests::RunResult r = tests::Run({"/usr/bin/lnkinfo", link}, "", {});
  *errors = r.exit_code == 0 ? r.err : "lnkinfo failed (" + std::to_string(r.exit_code) + "): " +
                                           r.out + r.err;
  std::map<std::string, std::string> fields;
  size_t start = 0;
  for (size_t end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = r.out.substr(start, end - start);
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    auto trim = [](std::string s) {
      const size_t a = s.find_first_not_of(" \t");
      return a == std::string::npos ? std::string() : s.substr(a, s.find_last_not_of(" \t") - a + 1);
    };
    fields.emplace(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
  }
  return fields;
}

class SetupRun : public ::testing::Test {
 protected:
  // Runs a setup program in the test's prefix with no display, so that it
  // takes the terminal front end.
  // `session` adds to or replaces that environment.
  tests::RunResult RunSetup(const std::string& answers,
                            const std::string& program = tests::BuildDir() + "/bin/setup",
                            const std::map<std::string, std::string>& session = {}) {
    std::map<std::string, std::string> env = Environment();
    for (const auto& [name, value] : session) env[name] = value;
    return tests::Run({program}, answers, env);
  }
  // Runs a shell script with the setup program as $1 and a file of the
  // test's (absent at first) as $2, in the same surroundings.
  tests::RunResult RunScript(const std::string& script) {
    return tests::Run({"/bin/sh", "-c", script, "sh", tests::BuildDir() + "/bin/setup",
                       temp_.path() + "/out"},
                      "", Environment(), 60);
  }
  std::map<std::string, std::string> Environment() const {
    return {{"WINEPREFIX", prefix_},
            {"DISPLAY", ""},
            {"WAYLAND_DISPLAY", ""},
            {"QT_QPA_PLATFORM", ""},
            {"PAGER", ""}};
  }

  std::string Host(const std::string& windows_path) {
    return tests::HostPathIn(prefix_, windows_path);
  }

  // The prefix as the program makes it, nothing installed (a No makes
  // nothing, and an uninstall refuses where there is no prefix).
  void LayOutPrefix() { tests::LayOutPrefix(prefix_); }

  // The work folder lives in the user's Temp of the prefix; none may be left
  // (nor a prefix made for it: a run that ends before the licence is
  // accepted makes none).
  void ExpectNoWorkFolder() {
    if (!tests::Exists(prefix_ + "/drive_c/users")) return;
    const fs::path users = fs::path(prefix_) / "drive_c" / "users";
    ASSERT_TRUE(fs::is_directory(users));
    int temps = 0;
    for (const auto& user : fs::directory_iterator(users)) {
      for (const auto& entry : fs::directory_iterator(user.path())) {
        if (Lower(entry.path().filename().string()) != "temp") continue;
        ++temps;
        for (const auto& inside : fs::directory_iterator(entry.path()))
          EXPECT_NE(Lower(inside.path().filename().string()), "_tavrasetup.dir") << inside.path();
      }
    }
    EXPECT_GT(temps, 0) << "no user's Temp folder in the prefix";
  }

  // `root` holds exactly the files of the module folders, byte for byte.
  void ExpectInstalled(const std::string& modules, const std::string& root) {
    std::vector<std::string> expected;
    std::map<std::string, std::string> source_of;
    for (const auto& module : fs::directory_iterator(modules)) {
      for (const std::string& file : tests::FilesBelow(module.path().string())) {
        expected.push_back(file);
        source_of[file] = module.path().string() + "/" + file;
      }
    }
    std::sort(expected.begin(), expected.end());
    ASSERT_TRUE(fs::is_directory(root)) << root;
    EXPECT_EQ(tests::FilesBelow(root), expected);
    for (const std::string& file : expected) {
      if (!tests::Exists(root + "/" + file)) continue;  // reported above
      EXPECT_TRUE(ReadFile(root + "/" + file) == ReadFile(source_of[file])) << file;
    }
  }

  std::string Programs() {
    std::string programs;
    EXPECT_TRUE(tests::HiveString(prefix_ + "/user.reg", kShellFolders, "Programs", &programs));
    return programs;
  }

  platform::testing::TempFolder temp_;
  const std::string prefix_ = temp_.path() + "/prefix";  // made by the setup
  const std::string payload_ = tests::SourceDir() + "/payload";
};

TEST_F(SetupRun, EndsWithoutInstallingWhenTheUserSaysNo) {
  const struct {
    const char* what;
    const char* answers;
    std::vector<std::string> shown, not_shown;
  } cases[] = {
      {"the question answered No",
       "n\n",
       {"== Setup ==", "This will install Tavra Component Suite v1.3 (Delphi 5)"},
       {"Accept or decline"}},
      {"the licence declined",
       "y\nd\n",
       // The licence's pound sign reaches the terminal as UTF-8.
       {"== Tavra Development License ==", "\xC2\xA3" "149", "Accept or decline [a/d]"},
       {"Installing"}},
      {"the input ended at the licence", "y\n", {"Accept or decline [a/d]"}, {"Installing"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tests::RunResult r = RunSetup(c.answers);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    for (const std::string& text : c.shown) EXPECT_NE(r.out.find(text), std::string::npos) << text;
    for (const std::string& text : c.not_shown) EXPECT_EQ(r.out.find(text), std::string::npos) << text;
    EXPECT_FALSE(tests::Exists(prefix_)) << "nothing is made before the licence is accepted";
  }
}

TEST_F(SetupRun, InstallsTheShippedPayload) {
  tests::RunResult r = RunSetup("y\na\n");
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Tavra Component Suite v1.3 (Delphi 5) has been successfully installed"),
            std::string::npos)
      << r.out;
  ExpectInstalled(payload_ + "/modules", Host(kInstallRoot));
  ExpectNoWorkFolder();

  // The two shortcuts, and nothing else, in the suite's Programs menu folder.
  const std::string folder = Host(Programs() + "\\Tavra\\Component Suite");
  EXPECT_EQ(tests::FilesBelow(folder), (std::vector<std::string>{"Help.lnk", "License.lnk"}));
  const struct {
    const char* link;
    const char* description;
    std::string target;
  } links[] = {
      {"Help.lnk", "Help", std::string(kInstallRoot) + "\\Help\\tavrad5.hlp"},
      {"License.lnk", "License", std::string(kInstallRoot) + "\\license.txt"},
  };
  for (const auto& l : links) {
    SCOPED_TRACE(l.link);
    std::string errors;
    std::map<std::string, std::string> info = LnkInfo(folder + "/" + l.link, &errors);
    EXPECT_EQ(errors, "");
    EXPECT_EQ(info["Description"], l.description);
    EXPECT_EQ(info["Local path"], l.target);
    EXPECT_EQ(info["Working directory"], l.target);
    // lnkinfo misreads the show command, so it is read from the header.
    const std::string bytes = ReadFile(folder + "/" + l.link);
    ASSERT_GE(bytes.size(), 0x40u);
    EXPECT_EQ(bytes.substr(0x3C, 4), std::string("\x05\x00\x00\x00", 4));
  }

  // One Windows Help value per help file, in the 32-bit view of the machine.
  for (const char* file : {"tavrad3.hlp", "tavrad4.hlp", "tavrad5.hlp"}) {
    std::string folder_of_help;
    EXPECT_TRUE(tests::HiveString(prefix_ + "/system.reg", kWindowsHelp, file, &folder_of_help))
        << file;
    EXPECT_EQ(folder_of_help, std::string(kInstallRoot) + "\\Help\\") << file;
  }
}

// Every file of the prefix with its bytes, to see that nothing changed.
std::map<std::string, std::string> Contents(const std::string& folder) {
  std::map<std::string, std::string> out;
  for (const std::string& file : tests::FilesBelow(folder)) out[file] = ReadFile(folder + "/" + file);
  return out;
}

// A prefix whose registry the run cannot use: refused before the first
// write, with the reason on the terminal and exit code 1.
TEST_F(SetupRun, RefusesAPrefixWhoseRegistryItCannotUse) {
  // A prefix made by a first run, left as the user has it.
  LayOutPrefix();
  const std::string user_hive = ReadFile(prefix_ + "/user.reg");
  struct stat st;
  ASSERT_EQ(stat(prefix_.c_str(), &st), 0);
  char server[64];
  snprintf(server, sizeof server, "/server-%llx-%llx/lock",
           static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino));
  const std::string tmpdir = temp_.path() + "/tmp";
  fs::create_directories(tmpdir);
  const struct {
    const char* what;
    bool server;
    std::string user_reg;
    std::vector<std::string> said;
  } cases[] = {
      {"a Wine server (Debian's layout) holds the registry", true, user_hive,
       {"A Wine server (process ", ") is running for the prefix " + prefix_,
        "(or run \"wineserver -k\") and start the setup again. Nothing has been changed."}},
      {"user.reg cut short", false, user_hive.substr(0, user_hive.size() / 2) + "\"Cut",
       {"The registry of the prefix " + prefix_ + " cannot be read: " + prefix_ + "/user.reg: line "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(prefix_ + "/user.reg", c.user_reg);
    WriteFile(prefix_ + "/wineserver", "wine-e2eTst");
    const auto before = Contents(prefix_);
    std::unique_ptr<platform::testing::HeldLock> lock;
    if (c.server) {
      lock = std::make_unique<platform::testing::HeldLock>(tmpdir + "/wine-e2eTst" + server);
      ASSERT_TRUE(lock->held());
    }
    tests::RunResult r = tests::Run({tests::BuildDir() + "/bin/setup"}, "y\na\n",
                                    {{"WINEPREFIX", prefix_},
                                     {"TMPDIR", tmpdir},
                                     {"DISPLAY", ""},
                                     {"WAYLAND_DISPLAY", ""},
                                     {"QT_QPA_PLATFORM", ""},
                                     {"PAGER", ""}});
    EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
    for (const std::string& text : c.said) EXPECT_NE(r.out.find(text), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("This will install"), std::string::npos) << r.out;
    EXPECT_EQ(Contents(prefix_), before);
  }
}

// With ProgramFilesDir missing the shipped Root is root-relative. Started
// in a folder that drive D: leads to, the program installs on drive C:,
// never on the drive of the folder it was started in.
TEST_F(SetupRun, RootRelativeRootLandsOnDriveC) {
  const std::string d = temp_.path() + "/d";
  ASSERT_EQ(fs::create_directories(prefix_ + "/dosdevices"), true);
  fs::create_directories(d);
  fs::create_symlink(d, prefix_ + "/dosdevices/d:");
  WriteFile(prefix_ + "/system.reg",
            "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n"
            "#arch=win64\n");
  const std::string saved = fs::current_path().string();
  fs::current_path(d);
  tests::RunResult r = RunSetup("y\na\n");
  fs::current_path(saved);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  ExpectInstalled(payload_ + "/modules", Host("C:\\Tavra\\Component Suite"));
  EXPECT_TRUE(fs::is_empty(d));
}

// A link in the install root that leads out of it, to a folder of the
// user's, is never written through on a second run: the script's folder
// that reaches through it is refused by name before anything is written,
// and the folder it leads to stays as it was.
TEST_F(SetupRun, ALinkInTheRootLeadingOutIsNeverWrittenThrough) {
  tests::RunResult first = RunSetup("y\na\n");
  ASSERT_EQ(first.exit_code, 0) << first.out << first.err;
  const std::string root = Host(kInstallRoot);
  const std::string outside = temp_.path() + "/outside";
  fs::create_directories(outside);
  WriteFile(outside + "/keep.txt", "mine");
  ASSERT_TRUE(fs::is_directory(root + "/D5"));
  fs::remove_all(root + "/D5");
  fs::create_symlink(outside, root + "/D5");
  fs::remove_all(root + "/Help");

  tests::RunResult r = RunSetup("y\na\n\n");
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("[Paths] D5 leads outside the prefix"), std::string::npos) << r.out;
  EXPECT_EQ(tests::FilesBelow(outside), std::vector<std::string>{"keep.txt"});
  EXPECT_EQ(ReadFile(outside + "/keep.txt"), "mine");
  EXPECT_TRUE(fs::is_symlink(root + "/D5"));
  EXPECT_FALSE(fs::exists(root + "/Help"));
  ExpectNoWorkFolder();
}

TEST_F(SetupRun, AddsTheHelpToAnInstalledIde) {
  // A first run makes the prefix; then a version-5 IDE is installed into it
  // as its own 32-bit setup would have: the key in the 32-bit view, and the
  // help configuration files in its Help folder.
  LayOutPrefix();
  const std::string hive = prefix_ + "/system.reg";
  WriteFile(hive, ReadFile(hive) +
                      "\n[Software\\\\Wow6432Node\\\\Borland\\\\Delphi\\\\5.0] 1700000000\n"
                      "\"RootDir\"=\"C:\\\\Program Files (x86)\\\\Borland\\\\Delphi5\"\n");
  const std::string help = "C:\\Program Files (x86)\\Borland\\Delphi5\\Help\\Delphi5.";
  const struct {
    const char* extension;
    std::string before, after;
  } files[] = {
      {"toc",
       ":Base delphi5.hlp\r\n:Title Delphi 5 Help\r\n1 Getting Started\r\n2 The IDE=ide_intro\r\n"
       "1 Reference\r\n",
       ":Base delphi5.hlp\r\n:Title Delphi 5 Help\r\n:LINK tavrad5.hlp\r\n1 Getting Started\r\n"
       "2 The IDE=ide_intro\r\n1 Reference\r\n"},
      {"ohi", ":INCLUDE del5.toc\r\n", ":INCLUDE del5.toc\r\n:INCLUDE tavrad5.toc\r\n"},
      // Line ends of any kind come back as CR LF, a last line without one too.
      {"ohp", "del5.toc\nvcl5.toc\n", "del5.toc\r\nvcl5.toc\r\ntavrad5.toc\r\n"},
      {"ohc", ":INDEX Delphi 5=del5.toc",
       ":INDEX Delphi 5=del5.toc\r\n:INDEX Tavra Development=tavrad5.toc\r\n"},
      {"ohl", ":LINK del5.hlp\r\n", ":LINK del5.hlp\r\n:LINK tavrad5.hlp\r\n"},
  };
  for (const auto& f : files) WriteFile(Host(help + f.extension), f.before);

  tests::RunResult r = RunSetup("y\na\n");
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("has been successfully installed"), std::string::npos) << r.out;
  for (const auto& f : files)
    EXPECT_EQ(ReadFile(Host(help + f.extension)), f.after) << f.extension;
  std::string folder_of_help;
  EXPECT_TRUE(tests::HiveString(hive, kWindowsHelp, "tavrad5.hlp", &folder_of_help));
  EXPECT_EQ(tests::FilesBelow(Host("C:\\Program Files (x86)\\Borland")).size(), 5u);
}

TEST_F(SetupRun, InstallsAPayloadMadeByMksetup) {
  const std::string own = temp_.path() + "/acme";
  WriteFile(own + "/setup.inf",
            "[General]\r\nTitle=Acme Tools 2.0\r\nRoot=[PROGRAMFILES]\\Acme\\Tools\r\n"
            "Shortcut=[PROGRAMS]\\Acme\\\r\n[Comps]\r\nProgram=app\r\nDocuments=docs\r\n"
            "[ShortCuts]\r\nRead Me=[INSTALL]\\Docs\\readme.txt\r\n");
  WriteFile(own + "/License.txt", "Acme licence\r\n");
  std::string binary;
  for (int i = 0; i < 1024; ++i) binary += static_cast<char>(i * 7);
  WriteFile(own + "/modules/app/acme.exe", binary);
  WriteFile(own + "/modules/app/lib/empty.dat", "");
  WriteFile(own + "/modules/docs/Docs/readme.txt", "Read me\r\n");
  WriteFile(own + "/modules/docs/Docs/caf\xC3\xA9.txt", "au lait\r\n");  // Windows-1252 inside
  WriteFile(own + "/pack.ini", "[app]\nStore=*.exe\n[docs]\nDirectory=plain\nEmptyPrefix=1\n");

  const std::string program = temp_.path() + "/acme-setup";
  tests::RunResult made = tests::Run({tests::BuildDir() + "/bin/mksetup", own, program}, "", {});
  ASSERT_EQ(made.exit_code, 0) << made.err;

  tests::RunResult r = RunSetup("y\na\n", program);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("This will install Acme Tools 2.0"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Acme Tools 2.0 has been successfully installed"), std::string::npos);
  ExpectInstalled(own + "/modules", Host("C:\\Program Files (x86)\\Acme\\Tools"));
  ExpectNoWorkFolder();
  EXPECT_TRUE(tests::Exists(Host(Programs() + "\\Acme\\Read Me.lnk")));
}

// Another publisher's setup, with its own licence caption, a licence saved
// as UTF-8 and no help phase, on a machine with the IDE: nothing of the
// suite shows in a line, the registry or the IDE's help files, and --list
// agrees.
TEST_F(SetupRun, AnotherPublishersSetupLeavesNoTraceOfTheSuite) {
  const std::string own = temp_.path() + "/acme";
  WriteFile(own + "/setup.inf",
            "[General]\r\nTitle=Acme Notes 2.0\r\nRoot=[PROGRAMFILES]\\Acme\\Notes\r\n"
            "Shortcut=[PROGRAMS]\\Acme\\\r\n[Comps]\r\nProgram=app\r\n"
            "[ShortCuts]\r\nNotes=[INSTALL]\\notes.exe\r\n"
            "[Integration]\r\nLicenseCaption=Acme Notes Licence\r\nHelpFiles=none\r\n");
  WriteFile(own + "/License.txt",
            "Acme Notes 2.0 \xE2\x80\x93 Licence\r\n\xC2\xA9 2024 Acme\r\n");  // UTF-8
  WriteFile(own + "/modules/app/notes.exe", "MZ");
  const std::string program = temp_.path() + "/acme-setup";
  tests::RunResult made = tests::Run({tests::BuildDir() + "/bin/mksetup", own, program}, "", {});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  EXPECT_EQ(made.err, "") << "no warning";

  LayOutPrefix();  // then an IDE in it
  const std::string hive = prefix_ + "/system.reg";
  WriteFile(hive, ReadFile(hive) +
                      "\n[Software\\\\Wow6432Node\\\\Borland\\\\Delphi\\\\5.0] 1700000000\n"
                      "\"RootDir\"=\"C:\\\\IDE5\"\n");
  for (const char* extension : {"toc", "ohi", "ohp", "ohc", "ohl"}) {
    WriteFile(Host(std::string("C:\\IDE5\\Help\\Delphi5.") + extension), "1 Using\r\n");
  }
  const auto ide_before = Contents(Host("C:\\IDE5"));

  tests::RunResult r = RunSetup("y\na\n", program);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  for (const char* shown : {"== Acme Notes Licence ==\n",
                            "Acme Notes 2.0 \xE2\x80\x93 Licence\n\xC2\xA9 2024 Acme\n",
                            "Acme Notes 2.0 has been successfully installed"}) {
    EXPECT_NE(r.out.find(shown), std::string::npos) << shown << "\n" << r.out;
  }
  for (const std::string& output : {r.out, r.err}) {
    EXPECT_EQ(Lower(output).find("tavra"), std::string::npos) << output;
    EXPECT_EQ(output.find("Integrating"), std::string::npos) << output;
  }
  EXPECT_TRUE(tests::Exists(Host("C:\\Program Files (x86)\\Acme\\Notes\\notes.exe")));
  EXPECT_EQ(Contents(Host("C:\\IDE5")), ide_before);
  EXPECT_EQ(Lower(ReadFile(hive)).find("tavrad"), std::string::npos);
  EXPECT_EQ(ReadFile(hive).find("Windows\\\\Help"), std::string::npos);  // as a hive spells it

  tests::RunResult list = tests::Run({program, "--list"}, "", Environment());
  ASSERT_EQ(list.exit_code, 0) << list.err;
  for (const char* line : {"\nLicence caption: Acme Notes Licence\n", "\nHelp files: none\n",
                           "\n  \xC2\xA9 2024 Acme\n"}) {
    EXPECT_NE(list.out.find(line), std::string::npos) << line << "\n" << list.out;
  }
  EXPECT_EQ(Lower(list.out).find("tavra"), std::string::npos) << list.out;
}

// A display named in the environment that cannot be used: the setup says so
// in one line and asks in the terminal, never ends for want of windows (the
// root test below installs that way). The reasons are the module's own
// words, so they also show that the build's setup and mksetup's carry it.
TEST_F(SetupRun, WithoutAUsableDisplayNotesItAndInstallsInTheTerminal) {
  const std::string made = temp_.path() + "/made-setup";
  ASSERT_EQ(tests::Run({tests::BuildDir() + "/bin/mksetup", payload_, made}, "", {}).exit_code, 0);
  const bool with_qt = tests::Exists(tests::BuildDir() + "/bin/setup-qt.so");
  const struct {
    const char* what;
    std::string program;
    std::map<std::string, std::string> session;
    std::string reason;  // with a Qt build
  } cases[] = {
      {"a platform Qt lacks", tests::BuildDir() + "/bin/setup", {{"QT_QPA_PLATFORM", "nosuch"}},
       "Qt has no working \"nosuch\" platform plug-in"},
      {"mksetup's, a platform Qt lacks", made, {{"QT_QPA_PLATFORM", "nosuch"}},
       "Qt has no working \"nosuch\" platform plug-in"},
      {"an X display without a server", made, {{"DISPLAY", ":4917"}},
       "cannot connect to the X display \":4917\""},
      {"a Wayland display without a server", made, {{"WAYLAND_DISPLAY", "setup-test-none"}},
       "cannot connect to the Wayland display \"setup-test-none\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tests::RunResult r = RunSetup("n\n", c.program, c.session);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    const std::string reason = with_qt ? c.reason : "this setup file carries no Qt front end";
    EXPECT_EQ(r.err, "setup: cannot show windows (" + reason + "); continuing in the terminal.\n");
    EXPECT_NE(r.out.find("This will install Tavra Component Suite"), std::string::npos) << r.out;
  }
}

// The setup needs nothing but the C library at start: in a root that holds
// the setup, the loader, libc and libm, with /proc and /tmp (mounted in a mount
// namespace of its own, so nothing outlives the run), it installs the
// shipped payload byte for byte, noting that Qt is not there.
TEST_F(SetupRun, InstallsInARootHoldingOnlyTheCLibrary) {
  if (geteuid() != 0) GTEST_SKIP() << "chroot needs root";
  const std::string setup = tests::BuildDir() + "/bin/setup";
  tests::RunResult ldd = tests::Run({"/usr/bin/ldd", setup}, "", {});
  ASSERT_EQ(ldd.exit_code, 0) << ldd.err;
  const std::string root = temp_.path() + "/root";
  size_t start = 0;
  for (size_t end; (end = ldd.out.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = ldd.out.substr(start, end - start);
    const size_t slash = line.find('/');
    if (line.find("linux-vdso.so") != std::string::npos) continue;
    ASSERT_NE(slash, std::string::npos) << line;
    const std::string library = line.substr(slash, line.find(' ', slash) - slash);
    const std::string name = library.substr(library.rfind('/') + 1);
    EXPECT_TRUE(name == "libc.so.6" || name == "libm.so.6" || name.rfind("ld-linux", 0) == 0)
        << "setup needs " << library;
    WriteFile(root + library, ReadFile(library));
    fs::permissions(root + library, fs::perms::owner_all);
  }
  WriteFile(root + "/setup", ReadFile(setup));
  fs::permissions(root + "/setup", fs::perms::owner_all);
  fs::create_directories(root + "/proc");
  // /tmp as every system has it: the claim on the prefix is kept there, as
  // Wine keeps its servers.
  fs::create_directories(root + "/tmp");
  fs::permissions(root + "/tmp", fs::perms::all | fs::perms::sticky_bit);

  const std::string prefix = "/prefix";
  tests::RunResult r = tests::Run(
      {"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
       "mount -t proc proc \"$0/proc\" && exec /usr/sbin/chroot \"$0\" /setup", root},
      "y\na\n\n",
      {{"WINEPREFIX", prefix}, {"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""},
       {"PAGER", ""}});
  if (r.exit_code != 0 && r.err.find("mount") != std::string::npos) GTEST_SKIP() << r.err;
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(r.err.rfind("setup: cannot show windows (", 0), 0u) << r.err;
  EXPECT_NE(r.out.find("has been successfully installed"), std::string::npos) << r.out;
  ExpectInstalled(payload_ + "/modules", tests::HostPathIn(root + prefix, kInstallRoot));
}


// The setup run as a shell starts it with standard streams closed, a reader
// of its output that goes away, or a signal at the first question: each way
// out removes the work folder, and nothing of ours lands on 0, 1 or 2.
TEST_F(SetupRun, ClosedStreamsAndSignalsLeaveNoWorkFolder) {
  const std::string out = temp_.path() + "/out";
  // $1 is the program, $2 the file its output goes to; the shell prints the
  // program's exit code last.
  const struct {
    const char* what;
    std::string script;
    int exit_code;
  } cases[] = {
      // The question meets the end of input: no answer, as for a box that
      // cannot be shown; without a file on 0 nothing is read as answers.
      {"standard input closed", "\"$1\" <&- >\"$2\" 2>&1; echo \"exit=$?\"", 0},
      {"all three closed", "\"$1\" <&- >&- 2>&-; echo \"exit=$?\"", 0},
      {"the reader goes away",
       "{ printf 'y\\na\\n'; } | { \"$1\"; echo \"exit=$?\" >\"$2\"; } | head -c 1 >/dev/null;"
       " sleep 1; while [ ! -s \"$2\" ]; do sleep 0.2; done; cat \"$2\"",
       0},
      // The program waits at its first question with its input open; then
      // the signal comes.
      {"Ctrl-C at the question", "", 4},
      {"termination at the question", "", 4},
      {"hang-up at the question", "", 4},
  };
  const char* signals[] = {"", "", "", "INT", "TERM", "HUP"};
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    SCOPED_TRACE(cases[i].what);
    std::string script = cases[i].script;
    if (script.empty()) {
      // A shell starts a program in the background with Ctrl-C ignored;
      // one in the foreground of a terminal has it as the default.
      script = std::string("rm -f \"$2\"; mkfifo \"$2.in\"; ") +
               "env --default-signal=INT \"$1\" <\"$2.in\" >\"$2\" 2>&1 & pid=$!; " +
               "exec 3>\"$2.in\"; until grep -q 'y/n' \"$2\" 2>/dev/null; do sleep 0.1; done; " +
               "kill -" + signals[i] + " $pid; wait $pid; echo \"exit=$?\"; exec 3>&-; rm -f \"$2.in\"";
    }
    tests::RunResult r = RunScript(script);
    EXPECT_NE(r.out.find("exit=" + std::to_string(cases[i].exit_code)), std::string::npos)
        << r.out << r.err << (tests::Exists(out) ? ReadFile(out) : "");
    ExpectNoWorkFolder();
  }
}

// A second setup on a prefix where one is running refuses at once with its
// own exit code and changes nothing; the first goes on.
TEST_F(SetupRun, ASecondSetupOnThePrefixRefuses) {
  fs::create_directories(prefix_);  // a run claims a prefix that is there
  const std::string script =
      "mkfifo \"$2.in\"; \"$1\" <\"$2.in\" >\"$2\" 2>&1 & pid=$!; exec 3>\"$2.in\"; "
      "until grep -q 'y/n' \"$2\" 2>/dev/null; do sleep 0.1; done; "
      "ls -R \"$WINEPREFIX\" >\"$2.before\"; "
      "\"$1\" </dev/null; echo \"second=$?\"; "
      "ls -R \"$WINEPREFIX\" >\"$2.after\"; cmp -s \"$2.before\" \"$2.after\" && echo unchanged; "
      "echo n >&3; exec 3>&-; wait $pid; echo \"first=$?\"";
  tests::RunResult r = RunScript(script);
  EXPECT_NE(r.out.find("Another Setup is running already."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("second=5"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("unchanged"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("first=0"), std::string::npos) << r.out;
  ExpectNoWorkFolder();
}

// A setup file cut short, or one whose payload has a byte changed, says that
// the file is damaged and should be got again, and ends with code 1.
TEST_F(SetupRun, ADamagedSetupFileSaysSo) {
  const std::string whole = ReadFile(tests::BuildDir() + "/bin/setup");
  const std::string program = temp_.path() + "/damaged-setup";
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"cut short", whole.substr(0, whole.size() - 1000)},
      {"a byte changed", [&] {
         std::string bytes = whole;
         bytes[bytes.size() - 5000] ^= 0x20;
         return bytes;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(program, c.bytes);
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    tests::RunResult r = RunSetup("\n", program);
    EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("This setup file is damaged or incomplete. Please get the setup file again."),
              std::string::npos)
        << r.out;
    ExpectNoWorkFolder();
  }
}

// Every entry below `folder` with its kind, bytes and modification time.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    struct stat st;
    if (lstat(e.path().c_str(), &st) != 0) continue;
    std::string& what = out[e.path().string()];
    what = std::to_string(st.st_mode) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
    if (S_ISREG(st.st_mode)) what += " " + ReadFile(e.path().string());
  }
  return out;
}

// Until the licence is accepted a run changes nothing on the disk: the
// user's No, the licence declined and a damaged setup file leave a prefix
// that is there exactly as it was, make none that is not, and leave no
// work folder, lock or hive file behind.
TEST_F(SetupRun, NothingIsWrittenBeforeTheLicenceIsAccepted) {
  const std::string whole = ReadFile(tests::BuildDir() + "/bin/setup");
  const std::string damaged = temp_.path() + "/damaged-setup";
  WriteFile(damaged, whole.substr(0, whole.size() - 1000));
  ASSERT_EQ(chmod(damaged.c_str(), 0755), 0);
  const std::string setup = tests::BuildDir() + "/bin/setup";
  const struct {
    const char* what;
    std::string program, answers;
    int exit_code;
  } cases[] = {
      {"No", setup, "n\n", 0},
      {"the licence declined", setup, "y\nd\n", 0},
      {"no answer", setup, "", 0},
      {"a damaged setup file", damaged, "\n", 1},
  };
  for (bool existing : {false, true}) {
    if (existing) ASSERT_EQ(RunSetup("y\na\n\n").exit_code, 0);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (existing ? ", an installed prefix" : ", no prefix"));
      const auto before = Snapshot(temp_.path());
      tests::RunResult r = RunSetup(c.answers, c.program);
      EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
      EXPECT_EQ(Snapshot(temp_.path()), before);
      EXPECT_EQ(tests::Exists(prefix_), existing);
    }
  }
  EXPECT_FALSE(tests::Exists(prefix_ + "/.registry.lock"));
}

// A WINEPREFIX that cannot be a prefix is refused with the reason, and
// nothing is made.
TEST_F(SetupRun, RefusesAPrefixThatCannotBeOne) {
  WriteFile(temp_.path() + "/mine/notes.txt", "my own files");
  const struct {
    const char* what;
    std::string wineprefix, says;
  } cases[] = {
      {"relative", "rel/pfx", "WINEPREFIX must be an absolute path; \"rel/pfx\" is not one."},
      {"the user's folder", temp_.path() + "/mine",
       "the folder holds files but is no Wine prefix"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = Snapshot(temp_.path());
    tests::RunResult r = tests::Run({"/bin/sh", "-c", "cd \"$1\" && exec \"$2\"", "sh",
                                     temp_.path(), tests::BuildDir() + "/bin/setup"},
                                    "y\na\n\n", [&] {
                                      auto env = Environment();
                                      env["WINEPREFIX"] = c.wineprefix;
                                      return env;
                                    }());
    EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
    EXPECT_EQ(Snapshot(temp_.path()), before);
  }
}

// What a person at a terminal sees of `bytes`: a carriage return goes back
// to the start of the line and ESC [K clears the rest of it, as the module
// bar is redrawn in place.
std::vector<std::string> Screen(const std::string& bytes) {
  std::vector<std::string> lines(1);
  size_t column = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::string& line = lines.back();
    if (bytes[i] == '\n') {
      lines.emplace_back();
      column = 0;
    } else if (bytes[i] == '\r') {
      column = 0;
    } else if (bytes.compare(i, 3, "\x1b[K") == 0) {
      line.resize(column);
      i += 2;
    } else {
      if (column < line.size()) {
        line[column] = bytes[i];
      } else {
        line += bytes[i];
      }
      ++column;
    }
  }
  return lines;
}

// Characters of a UTF-8 line, as a terminal counts its columns.
size_t Width(const std::string& line) {
  return static_cast<size_t>(std::count_if(line.begin(), line.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// A run without options at a terminal shows the front end's screens and
// nothing else, line by line, fitted to the terminal's width.
TEST_F(SetupRun, ATerminalRunWithoutOptionsShowsExactlyItsScreens) {
  const std::string own = temp_.path() + "/acme";
  WriteFile(own + "/setup.inf",
            "[General]\r\nTitle=Acme Tools 2.0\r\nRoot=[PROGRAMFILES]\\Acme\\Tools\r\n"
            "Shortcut=[PROGRAMS]\\Acme\\\r\n[Comps]\r\nProgram=app\r\nDocuments=docs\r\n"
            "[ShortCuts]\r\nRead Me=[INSTALL]\\readme.txt\r\n");
  WriteFile(own + "/License.txt",
            "Acme licence\r\n\r\nYou may use these tools on one machine for a fee of \xA3" "20, "
            "paid once.\r\n");
  WriteFile(own + "/modules/app/acme.exe", "MZ");
  WriteFile(own + "/modules/app/acme.dll", "MZ");
  WriteFile(own + "/modules/docs/readme.txt", "Read me\r\n");
  const std::string program = temp_.path() + "/acme-setup";
  tests::RunResult made = tests::Run({tests::BuildDir() + "/bin/mksetup", own, program}, "", {});
  ASSERT_EQ(made.exit_code, 0) << made.err;

  const struct {
    int columns;
    std::vector<std::string> lines;
  } cases[] = {
      {80,
       {"", "== Setup ==", "This will install Acme Tools 2.0", "", "Do you wish to continue",
        "[y/n] y", "", "== Tavra Development License ==", "", "Acme licence", "",
        "You may use these tools on one machine for a fee of \xC2\xA3" "20, paid once.", "",
        "Accept or decline [a/d] a", "", "== Installing Acme Tools 2.0 ==",
        "(Ctrl-C cancels the installation.)", "Module: Program",
        "  [##############################] 100%    overall 1/2", "Module: Documents",
        "  [##############################] 100%    overall 2/2", "Creating Shortcuts...",
        "Creating Shortcuts: done", "Integrating Help Files...", "Integrating Help Files: done",
        "Setup Complete", "", "== Setup ==", "Acme Tools 2.0 has been successfully installed",
        "Press Enter to continue. ", ""}},
      {40,
       {"", "== Setup ==", "This will install Acme Tools 2.0", "", "Do you wish to continue",
        "[y/n] y", "", "== Tavra Development License ==", "", "Acme licence", "",
        "You may use these tools on one machine", "for a fee of \xC2\xA3" "20, paid once.", "",
        "Accept or decline [a/d] a", "", "== Installing Acme Tools 2.0 ==",
        "(Ctrl-C cancels the installation.)", "Module: Program",
        "  [###############] 100%    overall 1/2", "Module: Documents",
        "  [###############] 100%    overall 2/2", "Creating Shortcuts...",
        "Creating Shortcuts: done", "Integrating Help Files...", "Integrating Help Files: done",
        "Setup Complete", "", "== Setup ==", "Acme Tools 2.0 has been successfully", "installed",
        "Press Enter to continue. ", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " columns");
    fs::remove_all(prefix_);
    tests::RunResult r = tests::RunInTerminal({program}, "y\na\n\n", Environment(), c.columns);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const std::vector<std::string> seen = Screen(r.out);
    EXPECT_EQ(seen, c.lines) << r.out;
    for (const std::string& line : seen) EXPECT_LE(Width(line), size_t(c.columns)) << line;
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace
