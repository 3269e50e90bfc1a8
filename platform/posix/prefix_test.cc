/*
 * Exercises Prefix against real folders, links and environment variables: the layout tests build a
 * state under a TempFolder, run the code on it and read the disk back. The helpers look at an
 * entry itself rather than what it points to, so a folder and a link to one are told apart.
 * Environment changes go through a scope guard because the whole process shares them, and one left
 * behind would reach later tests. Some set-ups run shell commands and assert their exit status
 * before anything is checked.
 */
#include "platform/posix/prefix.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>

#include "platform/exception.h"
#include "platform/testing/temp_folder.h"

namespace platform {
namespace posix {
namespace {

// Sets (or with nullopt, removes) an environment variable for one scope.
class ScopedEnv {
 public:
  // The old value is copied before the change, since setenv and unsetenv may invalidate the
  // pointer getenv gave. A variable that was unset leaves old_ without a value, which differs from
  // one set to "".
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the guard; the string literals passed here
  // do.
  const char* name_;
  std::optional<std::string> old_;
};

// lstat does not follow a link, so a link to a folder gives false.
bool IsFolder(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// readlink writes no terminating zero, so the string is built from the returned length. A missing
// entry or one that is no link gives "".
std::string LinkTarget(const std::string& path) {
  char buffer[4096];
  const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
  return n < 0 ? "" : std::string(buffer, static_cast<size_t>(n));
}

TEST(Prefix, EnsureLayoutCreatesAMissingPrefix) {
  testing::TempFolder temp;
  // Three levels are missing, so the parents have to be made too; the constructor drops the
  // trailing slash.
  const Prefix prefix(temp.path() + "/not/yet/there/", "jo");
  EXPECT_EQ(prefix.folder(), temp.path() + "/not/yet/there");

  EXPECT_TRUE(prefix.EnsureLayout());

  const std::string c = prefix.folder() + "/drive_c";
  const std::string profile = c + "/users/jo";
  for (const std::string& folder :
       {c + "/windows/system32", c + "/Program Files", c + "/Program Files (x86)",
        profile + "/Temp", profile + "/Desktop", profile + "/Documents",
        profile + "/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/StartUp"}) {
    EXPECT_TRUE(IsFolder(folder)) << folder;
  }
  EXPECT_EQ(LinkTarget(prefix.DriveLink('c')), "../drive_c");
  EXPECT_EQ(LinkTarget(prefix.DriveLink('Z')), "/");
  EXPECT_EQ(prefix.DriveLink('Z'), prefix.folder() + "/dosdevices/z:");
  // No hive is written here.
  EXPECT_NE(access((prefix.folder() + "/system.reg").c_str(), F_OK), 0);

  // The second run finds the folder and returns false; mkdir's EEXIST is accepted for what is
  // already there.
  EXPECT_FALSE(prefix.EnsureLayout());
}

TEST(Prefix, EnsureLayoutKeepsWhatAnInstallationPutThere) {
  testing::TempFolder temp;
  const Prefix prefix(temp.path() + "/p", "jo");
  const std::string profile = temp.path() + "/p/drive_c/users/jo";
  ASSERT_EQ(system(("mkdir -p '" + profile + "' '" + temp.path() + "/p/dosdevices' '" +
                    temp.path() + "/home'")
                       .c_str()),
            0);
  // Real prefixes link the profile's Desktop into the host home, and may map
  // z: elsewhere.
  ASSERT_EQ(symlink((temp.path() + "/home").c_str(), (profile + "/Desktop").c_str()), 0);
  ASSERT_EQ(symlink("/tmp", prefix.DriveLink('z').c_str()), 0);

  // False although most of the layout is still missing: the result tells only whether the prefix
  // folder itself was absent.
  EXPECT_FALSE(prefix.EnsureLayout());

  EXPECT_EQ(LinkTarget(profile + "/Desktop"), temp.path() + "/home");
  EXPECT_EQ(LinkTarget(prefix.DriveLink('z')), "/tmp");
  EXPECT_EQ(LinkTarget(prefix.DriveLink('c')), "../drive_c");
  EXPECT_TRUE(IsFolder(profile + "/Temp"));
}

TEST(Prefix, EnsureLayoutNamesWhatItCouldNotCreate) {
  testing::TempFolder temp;
  std::ofstream(temp.path() + "/file") << "in the way";
  // mkdir on ".../file" fails with EEXIST, which is accepted even for a regular file. The next
  // step, ".../file/prefix", fails with ENOTDIR, so that is the path the message names.
  const Prefix prefix(temp.path() + "/file/prefix", "jo");
  try {
    prefix.EnsureLayout();
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find(temp.path() + "/file/prefix"), std::string::npos) << e.Message();
  }
}

TEST(Prefix, FromEnvironment) {
  struct Case {
    std::optional<std::string> wineprefix, home;
    std::string folder;
  } cases[] = {
      {std::string("/srv/wine"), std::string("/home/x"), "/srv/wine"},
      {std::string("/srv/wine/"), std::nullopt, "/srv/wine"},
      {std::nullopt, std::string("/home/x"), "/home/x/.wine"},
      {std::string(""), std::string("/home/x/"), "/home/x/.wine"},
  };
  // An empty WINEPREFIX counts as unset, and HOME's trailing slash goes before "/.wine" is added:
  // "/home/x/" gives "/home/x/.wine". With WINEPREFIX set, HOME may be missing.
  for (const Case& c : cases) {
    ScopedEnv prefix("WINEPREFIX", c.wineprefix);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(Prefix::FromEnvironment().folder(), c.folder)
        << c.wineprefix.value_or("(unset)") << " " << c.home.value_or("(unset)");
  }
  // Wine refuses a relative prefix, which would move with the current folder.
  ScopedEnv prefix("WINEPREFIX", std::string("rel/p"));
  try {
    Prefix::FromEnvironment();
    FAIL() << "a relative WINEPREFIX was taken";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "WINEPREFIX must be an absolute path; \"rel/p\" is not one. Nothing has "
                           "been changed.");
  }
}

// What a folder named as the prefix must be: missing, empty, or already one;
// and whether it is one already.
TEST(Prefix, NotAPrefixSaysWhyAFolderCannotBeOne) {
  testing::TempFolder temp;
  const std::string p = temp.path() + "/p";
  const struct {
    const char* what;
    std::string setup;  // shell commands run in the temporary folder
    std::string reason;
    bool made;  // something of a prefix is there already
  } cases[] = {
      {"missing", "", "", false},
      {"empty", "mkdir p", "", false},
      {"a prefix by its hive", "mkdir p && touch p/user.reg", "", true},
      {"a prefix by its drive", "mkdir -p p/drive_c", "", true},
      {"a prefix by a dangling drive link", "mkdir p && ln -s nowhere p/dosdevices", "", true},
      {"the user's files", "mkdir p && echo mine > p/notes.txt",
       "the folder holds files but is no Wine prefix (no system.reg, drive_c or dosdevices in it)",
       false},
      {"a file", "echo x > p", "it is not a folder", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share the path p, so what the previous one left must go first; "missing" has no
    // set-up and depends on this.
    testing::RemoveTree(p);
    if (!c.setup.empty()) {
      ASSERT_EQ(system(("cd '" + temp.path() + "' && " + c.setup).c_str()), 0);
    }
    // The two answers differ for a missing or empty folder: no reason against it, yet not made.
    // The dangling link counts as a mark because the marks are looked up with lstat.
    EXPECT_EQ(Prefix(p, "jo").NotAPrefix(), c.reason);
    EXPECT_EQ(Prefix(p, "jo").Made(), c.made);
  }
}

// A prefix made by 32-bit Wine has one program-files folder, as 32-bit
// Windows has; a new one is made 64-bit, with both.
TEST(Prefix, EnsureLayoutMakesTheX86FolderOnlyIn64BitPrefixes) {
  testing::TempFolder temp;
  for (const char* arch : {"win32", "win64"}) {
    SCOPED_TRACE(arch);
    const std::string p = temp.path() + "/" + arch;
    ASSERT_EQ(mkdir(p.c_str(), 0755), 0);
    // The temporary stream closes at the end of the statement, so the hive is on disk before
    // EnsureLayout reads it. "#arch=" is its fourth line, within the eight that are searched.
    std::ofstream(p + "/system.reg") << "WINE REGISTRY Version 2\n;; All keys relative to "
                                        "\\\\Machine\n\n#arch=" << arch << "\n";
    Prefix(p, "jo").EnsureLayout();
    EXPECT_TRUE(IsFolder(p + "/drive_c/Program Files"));
    EXPECT_EQ(IsFolder(p + "/drive_c/Program Files (x86)"), std::string(arch) == "win64");
  }
}

TEST(Prefix, UserFromEnvironmentOrAccount) {
  {
    ScopedEnv user("USER", std::string("someone"));
    EXPECT_EQ(Prefix::CurrentUser(), "someone");
  }
  // Without USER the name comes from the passwd entry of the real user id, the same entry looked
  // up below. The account's name must itself be usable as a folder name, or CurrentUser would give
  // "unknown".
  ScopedEnv user("USER", std::nullopt);
  const struct passwd* entry = getpwuid(getuid());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(Prefix::CurrentUser(), entry->pw_name);
}

}  // namespace
}  // namespace posix
}  // namespace platform
