/*
 * Checks that a run's start either makes a complete prefix or refuses and leaves the disk exactly
 * as it was. Each test puts a prefix folder into some state, calls Prepare or CheckMade and looks
 * at the message. Where nothing may change, a Snapshot taken before the call is compared with one
 * taken after it. The prefix path lies inside a temporary folder and does not exist until a test
 * or Prepare makes it.
 */
#include "platform/posix/posix_startup.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "platform/exception.h"
#include "platform/posix/hive.h"
#include "platform/posix/hive_file.h"
#include "platform/testing/held_lock.h"
#include "platform/testing/temp_folder.h"

namespace platform {
namespace posix {
namespace {

// Every entry below `host` with what it holds (a file's bytes, a link's
// target) and its modification time, to see that nothing changed.
void Snapshot(const std::string& host, std::map<std::string, std::string>* out) {
  // A link is recorded as itself, not as what it points to. A path that does not exist adds no
  // entry.
  struct stat st;
  if (lstat(host.c_str(), &st) != 0) return;
  // The mode covers both the type and the permissions. The time in nanoseconds reveals a file
  // rewritten with the same bytes, and a folder's time changes when an entry is added or removed.
  std::string what = std::to_string(st.st_mode) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                     std::to_string(st.st_mtim.tv_nsec) + " ";
  if (S_ISREG(st.st_mode)) {
    what += ReadHostFile(host);
  } else if (S_ISLNK(st.st_mode)) {
    char target[4096];
    ssize_t n = readlink(host.c_str(), target, sizeof target);
    // readlink adds no terminating zero, so its result gives the length; on failure it is -1 and
    // nothing is appended.
    what.append(target, n > 0 ? n : 0);
  }
  (*out)[host] = what;
  // Links to folders stop here as well, so the walk stays below its start and cannot run in
  // circles.
  if (!S_ISDIR(st.st_mode)) return;
  DIR* dir = opendir(host.c_str());
  if (dir == nullptr) return;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") Snapshot(host + "/" + name, out);
  }
  closedir(dir);
}

std::map<std::string, std::string> Snapshot(const std::string& host) {
  std::map<std::string, std::string> out;
  Snapshot(host, &out);
  return out;
}

const char kUserHive[] =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000\n"
    "\n#arch=win64\n"
    "\n[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\Shell Folders]"
    " 1700000000\n"
    "\"Personal\"=\"C:\\\\users\\\\jo\\\\Documents\"\n";

class PosixStartupTest : public ::testing::Test {
 protected:
  // registry_ is built before the folder exists and gets no user name, so missing hives read as
  // empty until Prepare writes them.
  PosixStartupTest() : prefix_(temp_.path() + "/prefix", "jo"), registry_(prefix_.folder()) {}

  void Put(const std::string& name, const std::string& text) {
    std::ofstream(prefix_.folder() + "/" + name, std::ios::binary) << text;
  }
  // What Prepare() raised; "" when it did not.
  std::string Refusal() {
    try {
      // No staged file system is passed, so Prepare ends once the hives are there.
      PosixStartup(prefix_, registry_).Prepare();
    } catch (const Exception& e) {
      return e.Message();
    }
    return "";
  }

  testing::TempFolder temp_;
  Prefix prefix_;
  PosixRegistry registry_;
};

TEST_F(PosixStartupTest, MakesANewPrefixWithWhatTheProgramReads) {
  EXPECT_EQ(Refusal(), "");
  struct stat st;
  EXPECT_EQ(stat((prefix_.folder() + "/drive_c/users/jo/Temp").c_str(), &st), 0);
  // The registry object is older than the hive file, so this also shows that it picks up a file
  // made after it. The folder with "(x86)" is what the 32-bit view must give.
  auto key = registry_.OpenKey(RootKey::kLocalMachine,
                               "Software\\Microsoft\\Windows\\CurrentVersion", RegAccess::kAll);
  ASSERT_TRUE(key);
  RegValue v;
  ASSERT_TRUE(key->QueryValue("ProgramFilesDir", &v));
  EXPECT_EQ(v.data, std::string("C:\\Program Files (x86)") + '\0');
}

TEST_F(PosixStartupTest, RunningWineServerRefusesBeforeAnythingIsWritten) {
  // A prefix as far as a server needs it, whose layout is still incomplete:
  // Prepare would add folders and the machine hive.
  ASSERT_EQ(mkdir(prefix_.folder().c_str(), 0755), 0);
  Put("user.reg", kUserHive);
  const std::string tmpdir = temp_.path() + "/tmp";
  ASSERT_EQ(mkdir(tmpdir.c_str(), 0700), 0);
  const char* old = getenv("TMPDIR");
  // Copied because setenv may make the pointer from getenv invalid. After that, old only tells
  // whether the variable was set at all.
  const std::string saved = old ? old : "";
  setenv("TMPDIR", tmpdir.c_str(), 1);
  // Names the folder below TMPDIR in which the server's lock is to be found; it matches the first
  // part of the path built below.
  Put("wineserver", "wine-Ab3dEf");
  struct stat st;
  ASSERT_EQ(stat(prefix_.folder().c_str(), &st), 0);
  char server[64];
  // A Wine server's folder is named after the device and inode of its prefix, in hexadecimal, so
  // the prefix has to exist before this path can be built.
  snprintf(server, sizeof server, "/wine-Ab3dEf/server-%llx-%llx/lock",
           static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino));
  // Taken after the last Put, so any later difference comes from Prepare.
  const auto before = Snapshot(prefix_.folder());
  {
    testing::HeldLock lock(tmpdir + server);
    ASSERT_TRUE(lock.held());
    const std::string refusal = Refusal();
    // The message must carry the number of the process that holds the lock, not just say that some
    // server runs.
    EXPECT_NE(refusal.find("A Wine server (process " + std::to_string(lock.holder()) +
                           ") is running for the prefix " + prefix_.folder()),
              std::string::npos)
        << refusal;
    EXPECT_NE(refusal.find("Close the Windows programs of that prefix (or run \"wineserver -k\") "
                           "and start the setup again."),
              std::string::npos)
        << refusal;
    EXPECT_EQ(Snapshot(prefix_.folder()), before);
  }
  // The server is gone; its folder and lock file stay behind.
  EXPECT_EQ(Refusal(), "");
  // A lock file that nobody holds is no running server, so this time Prepare goes through and adds
  // the missing machine hive.
  EXPECT_EQ(stat((prefix_.folder() + "/system.reg").c_str(), &st), 0);
  if (old) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

TEST_F(PosixStartupTest, HiveThatCannotBeReadRefusesAndIsLeftAsItIs) {
  // sizeof counts the literal's closing zero, so 19 characters go: the line break, the quote and
  // the end of the path. The text stops inside the open quotes.
  const std::string cut = std::string(kUserHive).substr(0, sizeof kUserHive - 20);
  struct Case {
    const char* what;
    const char* file;
    std::string text;  // the file's bytes, unless it is a folder
    bool folder;
    const char* says;  // what the refusal must name besides the prefix
  } cases[] = {
      {"cut short inside a value", "user.reg", cut, false, "user.reg: line 7: "},
      {"a junk line", "user.reg", std::string(kUserHive) + "junk\n", false, "user.reg: line 8: "},
      {"an empty file", "user.reg", "", false, "user.reg: line 1: "},
      {"another header", "system.reg", "REGEDIT4\n", false, "system.reg: line 1: "},
      {"a folder named system.reg", "system.reg", "", true, "not a plain file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a bare folder holding one bad entry, while registry_ is shared by them
    // all and has to notice that the files changed. An empty file is refused, although a missing
    // one would read as an empty hive.
    testing::RemoveTree(prefix_.folder());
    ASSERT_EQ(mkdir(prefix_.folder().c_str(), 0755), 0);
    if (c.folder) {
      ASSERT_EQ(mkdir((prefix_.folder() + "/" + c.file).c_str(), 0755), 0);
    } else {
      Put(c.file, c.text);
    }
    const auto before = Snapshot(prefix_.folder());
    const std::string refusal = Refusal();
    // The full path has to appear, so the user can tell which of the two hives is at fault.
    EXPECT_NE(refusal.find(prefix_.folder() + "/" + c.file), std::string::npos) << refusal;
    EXPECT_NE(refusal.find(c.says), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("Nothing has been changed."), std::string::npos) << refusal;
    EXPECT_EQ(Snapshot(prefix_.folder()), before);
  }
}

// A run that only takes away refuses where there is no prefix yet, and
// makes none; a prefix with a hive alone will do (its layout is made later).
TEST_F(PosixStartupTest, CheckMadeRefusesAMissingOrEmptyPrefixAndMakesNothing) {
  auto check_made = [&] {
    try {
      PosixStartup(prefix_, registry_).CheckMade();
    } catch (const Exception& e) {
      return e.Message();
    }
    // A std::string rather than "", since both returns of the lambda must have the same type.
    return std::string();
  };
  const std::string refusal = check_made();
  EXPECT_EQ(refusal, "There is no Wine prefix at " + prefix_.folder() +
                         " (the folder is missing or empty), so nothing is installed there. "
                         "Point WINEPREFIX at the prefix that holds the installation. Nothing has "
                         "been changed.");
  struct stat st;
  // The refusal must not have made the folder it complains about.
  EXPECT_NE(lstat(prefix_.folder().c_str(), &st), 0);
  ASSERT_EQ(mkdir(prefix_.folder().c_str(), 0755), 0);
  EXPECT_EQ(check_made(), refusal);
  // The one entry is the folder itself, as a snapshot includes its starting point.
  EXPECT_TRUE(Snapshot(prefix_.folder()).size() == 1) << "the folder stays empty";
  Put("user.reg", kUserHive);
  EXPECT_EQ(check_made(), "");
  // Unlike Prepare, CheckMade accepts the prefix without adding the missing hive.
  EXPECT_NE(lstat((prefix_.folder() + "/system.reg").c_str(), &st), 0);
}

}  // namespace
}  // namespace posix
}  // namespace platform
