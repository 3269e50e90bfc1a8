#include "platform/posix/wine_server.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "platform/testing/held_lock.h"
#include "platform/testing/temp_folder.h"

namespace platform {
namespace posix {
namespace {

using testing::HeldLock;
using testing::RemoveTree;
using testing::TempFolder;

// The server folder's own name for a prefix folder.
std::string ServerName(const std::string& prefix) {
  struct stat st;
  EXPECT_EQ(stat(prefix.c_str(), &st), 0);
  char name[64];
  snprintf(name, sizeof name, "server-%llx-%llx", static_cast<unsigned long long>(st.st_dev),
           static_cast<unsigned long long>(st.st_ino));
  return name;
}

// Sets TMPDIR for one test and puts the old value back.
class TmpDir {
 public:
  explicit TmpDir(const std::string& value) {
    const char* old = getenv("TMPDIR");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("TMPDIR", value.c_str(), 1);
  }
  ~TmpDir() {
    if (had_) {
      setenv("TMPDIR", old_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

 private:
  bool had_ = false;
  std::string old_;
};

enum class Layout {
  kUpstream,        // /tmp/.wine-<uid>/server-…
  kPrivateTmpDir,   // $TMPDIR/<name from the prefix's file>/server-…
  kPrivateTmp,      // /tmp/<name>/server-… while TMPDIR names another folder
  kOtherPrefix,     // a server folder with another prefix's device and inode
  kBesideTmpDir,    // <TMPDIR>/../<name>/server-…, reached only by a name with ".."
};

TEST(WineServer, FoundInEachLayoutOnlyWhileItsLockIsHeld) {
  struct Case {
    const char* what;
    Layout layout;
    const char* file;  // the prefix's "wineserver" file; null for none
    bool held;
    bool runs;
  } cases[] = {
      {"upstream, running", Layout::kUpstream, nullptr, true, true},
      {"upstream, stale lock", Layout::kUpstream, nullptr, false, false},
      {"private under TMPDIR, running", Layout::kPrivateTmpDir, "NAME", true, true},
      {"private, name ends in a newline", Layout::kPrivateTmpDir, "NAME\n", true, true},
      {"private under TMPDIR, stale lock", Layout::kPrivateTmpDir, "NAME", false, false},
      {"private under /tmp, running", Layout::kPrivateTmp, "NAME", true, true},
      {"private under /tmp, stale lock", Layout::kPrivateTmp, "NAME", false, false},
      {"private, no wineserver file", Layout::kPrivateTmpDir, nullptr, true, false},
      {"private, empty wineserver file", Layout::kPrivateTmpDir, "", true, false},
      {"private, name leading out", Layout::kBesideTmpDir, "../NAME", true, false},
      {"another prefix's server", Layout::kOtherPrefix, "NAME", true, false},
  };
  const std::string uid = std::to_string(getuid());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder temp;
    const std::string prefix = temp.path() + "/prefix", other = temp.path() + "/other";
    const std::string tmpdir = temp.path() + "/tmp";
    ASSERT_EQ(mkdir(prefix.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(other.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(tmpdir.c_str(), 0755), 0);
    TmpDir env(tmpdir + "/");
    // A private folder with a random name, as the server makes it; under
    // /tmp for the one layout that needs it there.
    std::string base = c.layout == Layout::kPrivateTmp ? "/tmp" : tmpdir;
    std::string pattern = base + "/wine-XXXXXX";
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    const std::string private_folder = pattern;
    const std::string name = private_folder.substr(private_folder.rfind('/') + 1);
    if (c.file != nullptr) {
      std::string text = c.file;
      const size_t at = text.find("NAME");
      if (at != std::string::npos) text.replace(at, 4, name);
      std::ofstream(prefix + "/wineserver") << text;
    }
    std::string server;
    switch (c.layout) {
      case Layout::kUpstream:
        server = "/tmp/.wine-" + uid + "/" + ServerName(prefix);
        break;
      case Layout::kPrivateTmpDir:
      case Layout::kPrivateTmp:
        server = private_folder + "/" + ServerName(prefix);
        break;
      case Layout::kOtherPrefix:
        server = private_folder + "/" + ServerName(other);
        break;
      case Layout::kBesideTmpDir:
        server = temp.path() + "/" + name + "/" + ServerName(prefix);
        break;
    }
    {
      std::unique_ptr<HeldLock> lock;
      if (c.held) {
        lock = std::make_unique<HeldLock>(server + "/lock");
        ASSERT_TRUE(lock->held());
      } else {
        HeldLock gone(server + "/lock");  // a server that has exited
      }
      long pid = -1;
      EXPECT_EQ(WineServerRuns(prefix, &pid), c.runs);
      if (c.runs) {
        EXPECT_EQ(pid, lock->holder());
      }
    }
    EXPECT_FALSE(WineServerRuns(prefix));  // every lock released
    RemoveTree(server);
    RemoveTree(private_folder);
  }
}

TEST(WineServer, NoFoldersForAPrefixThatDoesNotExist) {
  TempFolder temp;
  EXPECT_TRUE(WineServerFolders(temp.path() + "/none").empty());
  EXPECT_FALSE(WineServerRuns(temp.path() + "/none"));
}

}  // namespace
}  // namespace posix
}  // namespace platform
