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
  const char* name_;
  std::optional<std::string> old_;
};

bool IsFolder(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string LinkTarget(const std::string& path) {
  char buffer[4096];
  const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
  return n < 0 ? "" : std::string(buffer, static_cast<size_t>(n));
}

TEST(Prefix, EnsureLayoutCreatesAMissingPrefix) {
  testing::TempFolder temp;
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

  EXPECT_FALSE(prefix.EnsureLayout());

  EXPECT_EQ(LinkTarget(profile + "/Desktop"), temp.path() + "/home");
  EXPECT_EQ(LinkTarget(prefix.DriveLink('z')), "/tmp");
  EXPECT_EQ(LinkTarget(prefix.DriveLink('c')), "../drive_c");
  EXPECT_TRUE(IsFolder(profile + "/Temp"));
}

TEST(Prefix, EnsureLayoutNamesWhatItCouldNotCreate) {
  testing::TempFolder temp;
  std::ofstream(temp.path() + "/file") << "in the way";
  const Prefix prefix(temp.path() + "/file/prefix", "jo");
  try {
    prefix.EnsureLayout();
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find(temp.path() + "/file/prefix"), std::string::npos) << e.Message();
  }
}

TEST(Prefix, FromEnvironment) {
  char* cwd = getcwd(nullptr, 0);
  const std::string here = cwd;
  free(cwd);
  struct Case {
    std::optional<std::string> wineprefix, home;
    std::string folder;
  } cases[] = {
      {std::string("/srv/wine"), std::string("/home/x"), "/srv/wine"},
      {std::string("/srv/wine/"), std::nullopt, "/srv/wine"},
      {std::string("rel/p"), std::string("/home/x"), here + "/rel/p"},
      {std::nullopt, std::string("/home/x"), "/home/x/.wine"},
      {std::string(""), std::string("/home/x/"), "/home/x/.wine"},
  };
  for (const Case& c : cases) {
    ScopedEnv prefix("WINEPREFIX", c.wineprefix);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(Prefix::FromEnvironment().folder(), c.folder)
        << c.wineprefix.value_or("(unset)") << " " << c.home.value_or("(unset)");
  }
}

TEST(Prefix, UserFromEnvironmentOrAccount) {
  {
    ScopedEnv user("USER", std::string("someone"));
    EXPECT_EQ(Prefix::CurrentUser(), "someone");
  }
  ScopedEnv user("USER", std::nullopt);
  const struct passwd* entry = getpwuid(getuid());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(Prefix::CurrentUser(), entry->pw_name);
}

}  // namespace
}  // namespace posix
}  // namespace platform
