#include "platform/posix/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>

#include "platform/testing/file_contents.h"
#include "platform/testing/file_system_contract.h"
#include "platform/testing/temp_prefix.h"
#include "platform/testing/temp_folder.h"

namespace platform {
namespace posix {
namespace {

using platform::testing::FileSystemContract;
using platform::testing::TempPrefix;

// What Windows says for the failures below, written out here so that the
// tests pin the texts themselves.
const std::string kNoFile = "The system cannot find the file specified.";
const std::string kNoPath = "The system cannot find the path specified.";
const std::string kDenied = "Access is denied.";
const std::string kNotAFolder = "The directory name is invalid.";
const std::string kSyntax = "The filename, directory name, or volume label syntax is incorrect.";

class PosixUnderTest : public platform::testing::FileSystemUnderTest {
 public:
  PosixUnderTest() { prefix_.files().CreateFolder(root()); }
  FileSystem& files() override { return prefix_.files(); }
  std::string root() override { return "C:\\contract"; }

 private:
  TempPrefix prefix_;
};

std::unique_ptr<platform::testing::FileSystemUnderTest> MakePosix() {
  return std::make_unique<PosixUnderTest>();
}

INSTANTIATE_TEST_SUITE_P(Posix, FileSystemContract, ::testing::Values(&MakePosix));

class PosixFileSystemTest : public ::testing::Test {
 protected:
  // Makes a host file (and its folders) inside the prefix.
  void HostFile(const std::string& relative, const std::string& text = "") {
    const std::string path = prefix_.folder() + "/" + relative;
    ASSERT_EQ(system(("mkdir -p \"$(dirname '" + path + "')\"").c_str()), 0);
    std::ofstream(path, std::ios::binary) << text;
  }
  std::string Raised(const std::function<void()>& op) {
    try {
      op();
    } catch (const Exception& e) {
      return e.Message();
    }
    return "";
  }

  TempPrefix prefix_{"jo"};
  FileSystem& fs_ = prefix_.files();
};

TEST_F(PosixFileSystemTest, HostPaths) {
  const std::string c = prefix_.folder() + "/dosdevices/c:";
  HostFile("drive_c/Existing Folder/File.TXT");
  ASSERT_TRUE(fs_.SetCurrentFolder("C:\\users"));
  struct Case {
    std::string windows, host;
  } cases[] = {
      {"C:\\windows\\system32", c + "/windows/system32"},
      {"c:/windows/SYSTEM32/", c + "/windows/system32"},
      {"C:\\EXISTING FOLDER\\file.txt", c + "/Existing Folder/File.TXT"},          // found as it is
      {"C:\\existing folder\\New File.Txt", c + "/Existing Folder/New File.Txt"},  // made as given
      {"C:\\New\\Deeper", c + "/New/Deeper"},
      {"\\windows", c + "/windows"},
      {"jo\\Temp", c + "/users/jo/Temp"},
      {"..\\..\\..\\windows", c + "/windows"},
      {"C:", c + "/users"},
      {"C:\\", c},
      {"Z:\\usr\\bin", prefix_.folder() + "/dosdevices/z:/usr/bin"},
      {"Caf\xE9\\\x80", c + "/users/Caf\xC3\xA9/\xE2\x82\xAC"},  // UTF-8 on disk
      {"name. ", c + "/users/name"},
      {"Q:\\x", ""},  // no such drive
      {"C:\\a?b", ""},
  };
  for (const Case& k : cases) EXPECT_EQ(prefix_.HostPath(k.windows), k.host) << k.windows;
}

TEST_F(PosixFileSystemTest, AnExactNameWinsOverOtherCases) {
  HostFile("drive_c/d/abc", "lower");
  HostFile("drive_c/d/ABC", "upper");
  HostFile("drive_c/d/Abc", "mixed");
  std::unique_ptr<File> f = fs_.OpenFile("C:\\d\\ABC", ShareMode::kDenyNone);
  char buffer[8];
  EXPECT_EQ(std::string(buffer, f->Read(buffer, sizeof buffer)), "upper");
  // With no exact match, the first in byte order, whatever the disk's order.
  EXPECT_EQ(prefix_.HostPath("C:\\d\\aBC"), prefix_.folder() + "/dosdevices/c:/d/ABC");
}

TEST_F(PosixFileSystemTest, ErrorTexts) {
  HostFile("drive_c/file");
  struct Case {
    std::string path, open_reason, create_reason;
  } cases[] = {
      {"C:\\missing", kNoFile, ""},
      {"C:\\missing\\x", kNoPath, kNoPath},
      {"C:\\file\\x", kNoPath, kNoPath},
      {"Q:\\x", kNoPath, kNoPath},
      {"\\\\server\\share\\x", kNoPath, kNoPath},
      {"C:\\windows", kDenied, kDenied},
      {"C:\\", kDenied, kDenied},
      {"C:\\a\"b", kSyntax, kSyntax},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(Raised([&] { fs_.OpenFile(k.path, ShareMode::kDenyNone); }),
              "Cannot open file \"" + k.path + "\". " + k.open_reason);
    if (!k.create_reason.empty()) {
      EXPECT_EQ(Raised([&] { fs_.CreateFile(k.path); }),
                "Cannot create file \"" + k.path + "\". " + k.create_reason);
    }
  }
}

// The folder changes that fail give what Windows says for them.
TEST_F(PosixFileSystemTest, FolderChangesGiveTheReasonsWindowsGives) {
  HostFile("drive_c/full/file");
  const struct {
    const char* change;
    std::function<Status()> run;
    std::string reason;
  } cases[] = {
      {"create an existing folder", [&] { return fs_.CreateFolder("C:\\full"); },
       "Cannot create a file when that file already exists."},
      {"create over a file", [&] { return fs_.CreateFolder("C:\\full\\file"); },
       "Cannot create a file when that file already exists."},
      {"create below a missing folder", [&] { return fs_.CreateFolder("C:\\none\\x"); },
       kNoPath},
      {"create below a file", [&] { return fs_.CreateFolder("C:\\full\\file\\x"); }, kNoPath},
      {"create a root", [&] { return fs_.CreateFolder("C:\\"); }, kDenied},
      {"create a bad name", [&] { return fs_.CreateFolder("C:\\a\"b"); }, kSyntax},
      {"remove a folder that is not empty", [&] { return fs_.RemoveFolder("C:\\full"); },
       "The directory is not empty."},
      {"remove a file", [&] { return fs_.RemoveFolder("C:\\full\\file"); }, kNotAFolder},
      {"remove a missing folder", [&] { return fs_.RemoveFolder("C:\\none"); }, kNoFile},
      {"remove below a missing folder", [&] { return fs_.RemoveFolder("C:\\none\\x"); },
       kNoPath},
      {"remove a root", [&] { return fs_.RemoveFolder("C:\\"); }, kDenied},
      {"enter a missing folder", [&] { return fs_.SetCurrentFolder("C:\\none"); }, kNoFile},
      {"enter below a missing folder", [&] { return fs_.SetCurrentFolder("C:\\none\\x"); },
       kNoPath},
      {"enter a file", [&] { return fs_.SetCurrentFolder("C:\\full\\file"); }, kNotAFolder},
  };
  const std::string current = fs_.CurrentFolder();
  for (const auto& c : cases) {
    const Status status = c.run();
    EXPECT_FALSE(status) << c.change;
    EXPECT_EQ(status.reason(), c.reason) << c.change;
  }
  EXPECT_EQ(fs_.CurrentFolder(), current);
  EXPECT_TRUE(fs_.FileExists("C:\\full\\file"));
}

// A link planted where we are about to write, dangling or not, to a file or
// a folder, is refused, whether the file is made or opened to write (a
// journal appended to); what it names stays as it was.
TEST_F(PosixFileSystemTest, WritingRefusesALinkAtTheLastName) {
  const std::string c = prefix_.folder() + "/drive_c";
  const std::string outside = prefix_.folder() + "/outside";
  ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);
  HostFile("outside/victim", "precious");
  ASSERT_EQ(symlink((outside + "/victim").c_str(), (c + "/to-file").c_str()), 0);
  ASSERT_EQ(symlink((outside + "/new").c_str(), (c + "/dangling").c_str()), 0);
  ASSERT_EQ(symlink(outside.c_str(), (c + "/to-folder").c_str()), 0);
  for (const char* name : {"to-file", "TO-FILE", "dangling", "to-folder"}) {
    const std::string path = std::string("C:\\") + name;
    EXPECT_NE(Raised([&] { fs_.CreateFile(path); }), "") << name;
    EXPECT_NE(Raised([&] { fs_.OpenFileReadWrite(path, ShareMode::kDenyNone); }), "") << name;
  }
  EXPECT_EQ(Raised([&] { fs_.OpenFile("C:\\to-file", ShareMode::kDenyNone); }), "")
      << "read through, as before";
  EXPECT_EQ(testing::ReadHostFile(outside + "/victim"), "precious");
  EXPECT_NE(access((outside + "/new").c_str(), F_OK), 0);
  // Links on the way to the last name are the prefix's own business (drive
  // letters, shell folders) and are followed.
  fs_.CreateFile("C:\\to-folder\\made");
  EXPECT_EQ(access((outside + "/made").c_str(), F_OK), 0);
}

// Links below a folder lead out of it when their targets lie elsewhere;
// links above it, as the prefix's drive letters and shell folders are, do
// not count.
TEST_F(PosixFileSystemTest, LinksBelowAFolderThatLeadOutOfIt) {
  const std::string c = prefix_.folder() + "/drive_c";
  const std::string outside = prefix_.folder() + "/outside";
  ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((c + "/dest").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((c + "/dest/real").c_str(), 0755), 0);
  ASSERT_EQ(symlink(outside.c_str(), (c + "/dest/out").c_str()), 0);
  ASSERT_EQ(symlink((c + "/dest/real").c_str(), (c + "/dest/in").c_str()), 0);
  ASSERT_EQ(symlink((outside + "/f").c_str(), (c + "/dest/file").c_str()), 0);
  ASSERT_EQ(symlink("..", (c + "/dest/real/up").c_str()), 0);
  ASSERT_EQ(symlink((c + "/dest").c_str(), (c + "/via").c_str()), 0);
  const struct {
    const char* path;
    const char* folder;
    bool out;
  } cases[] = {
      {"C:\\dest\\out\\x", "C:\\dest", true},
      {"C:\\dest\\out", "C:\\dest", true},
      {"C:\\dest\\OUT\\new\\deeper", "C:\\dest", true},
      {"C:\\dest\\file", "C:\\dest", true},
      {"C:\\dest\\real\\up\\x", "C:\\dest\\real", true},
      {"C:\\dest\\in\\x", "C:\\dest", false},
      {"C:\\dest\\real\\up\\real", "C:\\dest", false},
      {"C:\\via\\real\\x", "C:\\via", false},
      {"C:\\via\\out\\x", "C:\\via", true},
      {"C:\\via\\real\\x", "C:\\dest", false},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(k.out, fs_.LeadsOutOf(k.path, k.folder)) << k.path << " of " << k.folder;
    // The kernel's check where it has one, and the walk where it refuses
    // more (a link out and back in), agree with it.
    if (fs_.FolderExists(k.path)) {
      EXPECT_EQ(k.out, fs_.OpenFolder(k.path, k.folder) == nullptr) << k.path << " of " << k.folder;
    }
  }
  EXPECT_FALSE(fs_.LeadsOutOf("Q:\\x", "C:\\dest"));  // no such drive: nothing to write to
}

// A folder made in an opened folder is never made through a link: a link
// at its name, known from the folder's listing or planted after it,
// dangling or not, makes nothing, here or where it leads.
TEST_F(PosixFileSystemTest, FolderMadeInAnOpenedFolderIsNeverALink) {
  const std::string c = prefix_.folder() + "/drive_c";
  const std::string outside = prefix_.folder() + "/outside";
  ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((c + "/dest").c_str(), 0755), 0);
  ASSERT_EQ(symlink(outside.c_str(), (c + "/dest/out").c_str()), 0);
  ASSERT_EQ(symlink((outside + "/new").c_str(), (c + "/dest/dangling").c_str()), 0);
  std::unique_ptr<Folder> dest = fs_.OpenFolder("C:\\dest", "C:\\dest");
  ASSERT_NE(dest, nullptr);
  EXPECT_EQ(dest->CreateFolder("OUT"), nullptr);
  EXPECT_EQ(dest->CreateFolder("dangling"), nullptr);
  ASSERT_EQ(symlink(outside.c_str(), (c + "/dest/late").c_str()), 0);
  ASSERT_EQ(symlink((outside + "/new").c_str(), (c + "/dest/late-dangling").c_str()), 0);
  EXPECT_EQ(dest->CreateFolder("late"), nullptr);
  EXPECT_EQ(dest->CreateFolder("late-dangling"), nullptr);
  EXPECT_NE(access((outside + "/new").c_str(), F_OK), 0);
  for (const char* link : {"out", "dangling", "late", "late-dangling"}) {
    struct stat st;
    EXPECT_TRUE(lstat((c + "/dest/" + link).c_str(), &st) == 0 && S_ISLNK(st.st_mode)) << link;
  }
}

// A file read in an opened folder is a file of that folder: a link at its
// name, to a file outside or dangling, is refused rather than followed, and
// a pipe is refused without waiting for a writer.
TEST_F(PosixFileSystemTest, FileReadInAnOpenedFolderIsNeverALinkOrAPipe) {
  const std::string dest = prefix_.folder() + "/drive_c/dest";
  HostFile("outside.txt", "outside");
  HostFile("drive_c/dest/plain.txt", "plain");
  ASSERT_EQ(symlink((prefix_.folder() + "/outside.txt").c_str(), (dest + "/out.txt").c_str()), 0);
  ASSERT_EQ(symlink((dest + "/none").c_str(), (dest + "/dangling.txt").c_str()), 0);
  ASSERT_EQ(symlink("plain.txt", (dest + "/beside.txt").c_str()), 0);
  ASSERT_EQ(mkfifo((dest + "/pipe").c_str(), 0644), 0);
  std::unique_ptr<Folder> folder = fs_.OpenFolder("C:\\dest", "C:\\dest");
  ASSERT_NE(folder, nullptr);
  EXPECT_NE(folder->OpenFile("plain.txt", ShareMode::kDenyNone), nullptr);
  for (const char* name : {"out.txt", "OUT.TXT", "dangling.txt", "beside.txt", "pipe"}) {
    EXPECT_NE(Raised([&] { folder->OpenFile(name, ShareMode::kDenyNone); }), "") << name;
  }
}

TEST_F(PosixFileSystemTest, PrivateFoldersAreRealFoldersOfThisUser) {
  const std::string c = prefix_.folder() + "/drive_c";
  ASSERT_EQ(mkdir((c + "/open").c_str(), 0777), 0);
  ASSERT_EQ(chmod((c + "/open").c_str(), 0777), 0);  // past the umask
  ASSERT_EQ(symlink((c + "/windows").c_str(), (c + "/link").c_str()), 0);
  EXPECT_TRUE(fs_.IsPrivateFolder("C:\\windows"));
  EXPECT_FALSE(fs_.IsPrivateFolder("C:\\open"));  // anyone may plant files in it
  EXPECT_FALSE(fs_.IsPrivateFolder("C:\\link"));
  EXPECT_FALSE(fs_.IsPrivateFolder("C:\\"));
  if (geteuid() == 0) {
    ASSERT_EQ(mkdir((c + "/theirs").c_str(), 0755), 0);
    ASSERT_EQ(chown((c + "/theirs").c_str(), 65534, 65534), 0);
    EXPECT_FALSE(fs_.IsPrivateFolder("C:\\theirs"));
  }
}

TEST_F(PosixFileSystemTest, ReadOnlyFilesRefuseChangesEvenToRoot) {
  HostFile("drive_c/ro.txt", "keep");
  const std::string host = prefix_.HostPath("C:\\ro.txt");
  ASSERT_EQ(chmod(host.c_str(), 0444), 0);

  FindData data;
  ASSERT_NE(fs_.FindFirst("C:\\ro.txt", 0, &data), nullptr);
  EXPECT_EQ(data.attributes, kAttrReadOnly | kAttrArchive);
  EXPECT_EQ(Raised([&] { fs_.CreateFile("C:\\ro.txt"); }),
            "Cannot create file \"C:\\ro.txt\". Access is denied.");
  EXPECT_FALSE(Raised([&] { fs_.OpenFileReadWrite("C:\\ro.txt", ShareMode::kDenyNone); }).empty());
  EXPECT_FALSE(fs_.DeleteFile("C:\\ro.txt"));
  EXPECT_EQ(Raised([&] { fs_.ReplaceFile("C:\\ro.txt", "new"); }),
            "Cannot replace file \"C:\\ro.txt\". Access is denied.");
  EXPECT_EQ(testing::ReadHostFile(host), "keep");
  EXPECT_NE(fs_.OpenFile("C:\\ro.txt", ShareMode::kDenyWrite), nullptr);
}

// The names in a host folder, sorted.
std::vector<std::string> HostNames(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* e = readdir(dir)) {
      if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// An IDE's help folder as users have it: files of several modes, one owned
// by another user (as root), one a link to a file kept elsewhere, and a link
// planted under the name a replacement could be expected to use.
TEST_F(PosixFileSystemTest, ReplaceKeepsModeOwnerAndLinks) {
  const std::string help = prefix_.folder() + "/drive_c/Help";
  const std::string shared = prefix_.folder() + "/shared";
  HostFile("drive_c/Help/private.ohp", "old 600");
  HostFile("drive_c/Help/group.ohp", "old 640");
  HostFile("drive_c/Help/theirs.ohp", "old theirs");
  HostFile("shared/linked.ohp", "old linked");
  HostFile("shared/victim", "precious");
  ASSERT_EQ(chmod((help + "/private.ohp").c_str(), 0600), 0);
  ASSERT_EQ(chmod((help + "/group.ohp").c_str(), 0640), 0);
  ASSERT_EQ(chmod((shared + "/linked.ohp").c_str(), 0640), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown((help + "/theirs.ohp").c_str(), 65534, 65534), 0);
  }
  ASSERT_EQ(symlink("../../shared/linked.ohp", (help + "/Linked.ohp").c_str()), 0);
  ASSERT_EQ(symlink((shared + "/victim").c_str(), (help + "/group.ohp.~new").c_str()), 0);
  const std::vector<std::string> help_names = HostNames(help), shared_names = HostNames(shared);

  struct Case {
    const char* path;  // as the program names it (letter case of its own)
    std::string file;  // the host file that takes the new text
    mode_t mode;
    uid_t owner;
  } cases[] = {
      {"C:\\Help\\private.ohp", help + "/private.ohp", 0600, geteuid()},
      {"C:\\HELP\\GROUP.OHP", help + "/group.ohp", 0640, geteuid()},
      {"C:\\Help\\theirs.ohp", help + "/theirs.ohp", 0644, root ? 65534u : geteuid()},
      {"C:\\Help\\linked.ohp", shared + "/linked.ohp", 0640, geteuid()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string text = std::string("new text of ") + c.path + "\r\n";
    fs_.ReplaceFile(c.path, text);
    EXPECT_EQ(testing::ReadHostFile(c.file), text);
    struct stat st;
    ASSERT_EQ(lstat(c.file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(st.st_uid, c.owner);
  }
  // The link is still the same link; the planted one was never followed.
  char target[256] = {};
  ASSERT_GT(readlink((help + "/Linked.ohp").c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ(target, "../../shared/linked.ohp");
  EXPECT_EQ(testing::ReadHostFile(shared + "/victim"), "precious");
  EXPECT_EQ(HostNames(help), help_names);
  EXPECT_EQ(HostNames(shared), shared_names);
}

// A file with other names (hard links: a prefix cloned with cp -al, a link
// planted at a path we write) is not cut and rewritten, which would change
// every name, but replaced under its own name by a new file of the same
// mode; the other names keep the old bytes. A file of one name is still
// written in place.
TEST_F(PosixFileSystemTest, CreateNeverWritesThroughAHardLink) {
  const std::string c = prefix_.folder() + "/drive_c";
  HostFile("notes.txt", "the user's notes");
  HostFile("drive_c/own.txt", "old");
  ASSERT_EQ(link((prefix_.folder() + "/notes.txt").c_str(), (c + "/planted.txt").c_str()), 0);
  ASSERT_EQ(chmod((c + "/planted.txt").c_str(), 0640), 0);
  struct stat own_before;
  ASSERT_EQ(stat((c + "/own.txt").c_str(), &own_before), 0);
  const std::vector<std::string> names = HostNames(c);

  testing::WriteWholeFile(fs_, "C:\\PLANTED.TXT", "ours");
  testing::WriteWholeFile(fs_, "C:\\own.txt", "ours too");

  EXPECT_EQ(testing::ReadHostFile(prefix_.folder() + "/notes.txt"), "the user's notes");
  EXPECT_EQ(testing::ReadHostFile(c + "/planted.txt"), "ours");
  EXPECT_EQ(testing::ReadHostFile(c + "/own.txt"), "ours too");
  struct stat planted, own;
  ASSERT_EQ(stat((c + "/planted.txt").c_str(), &planted), 0);
  EXPECT_EQ(planted.st_nlink, 1u);
  EXPECT_EQ(planted.st_mode & 07777, 0640u);
  ASSERT_EQ(stat((c + "/own.txt").c_str(), &own), 0);
  EXPECT_EQ(own.st_ino, own_before.st_ino);
  EXPECT_EQ(HostNames(c), names);  // nothing left beside
  // The new file is held as any created file is.
  std::unique_ptr<File> held = fs_.CreateFile("C:\\again.txt");
  ASSERT_EQ(link((c + "/again.txt").c_str(), (prefix_.folder() + "/again-link").c_str()), 0);
  EXPECT_NE(Raised([&] { fs_.CreateFile("C:\\again.txt"); }), "");
  EXPECT_NE(Raised([&] { fs_.OpenFile("C:\\again.txt", ShareMode::kDenyNone); }), "");
}

// A file opened to be added to (the installation's record in a prefix cloned
// with cp -al) becomes a file of its own with the bytes it had; the other
// name keeps the old bytes.
TEST_F(PosixFileSystemTest, OpenForWritingNeverWritesThroughAHardLink) {
  const std::string c = prefix_.folder() + "/drive_c";
  HostFile("drive_c/journal.txt", "first\n");
  ASSERT_EQ(link((c + "/journal.txt").c_str(), (prefix_.folder() + "/original.txt").c_str()), 0);
  {
    std::unique_ptr<File> f = fs_.OpenFileReadWrite("C:\\journal.txt", ShareMode::kDenyWrite);
    f->Seek(f->Size());
    f->Write("second\n", 7);
  }
  EXPECT_EQ(testing::ReadHostFile(c + "/journal.txt"), "first\nsecond\n");
  EXPECT_EQ(testing::ReadHostFile(prefix_.folder() + "/original.txt"), "first\n");
}

TEST_F(PosixFileSystemTest, ReplaceRefusesWhatItCannotReplace) {
  HostFile("drive_c/Help/open.ohp", "open");
  HostFile("drive_c/Help/sub/x");
  const std::string help = prefix_.folder() + "/drive_c/Help";
  ASSERT_EQ(symlink("nowhere", (help + "/dangling.ohp").c_str()), 0);
  std::unique_ptr<File> holder = fs_.OpenFile("C:\\Help\\open.ohp", ShareMode::kDenyNone);
  const std::vector<std::string> names = HostNames(help);
  struct Case {
    const char* path;
    const char* reason;
  } cases[] = {
      {"C:\\Help\\open.ohp",
       "The process cannot access the file because it is being used by another process."},
      {"C:\\Help\\sub", "Access is denied."},
      {"C:\\Help\\missing.ohp", "The system cannot find the file specified."},
      {"C:\\Help\\dangling.ohp", "The system cannot find the file specified."},
      {"C:\\Nowhere\\x.ohp", "The system cannot find the path specified."},
      {"C:\\", "Access is denied."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Raised([&] { fs_.ReplaceFile(c.path, "new"); }),
              std::string("Cannot replace file \"") + c.path + "\". " + c.reason);
  }
  EXPECT_EQ(testing::ReadHostFile(help + "/open.ohp"), "open");
  EXPECT_EQ(HostNames(help), names);
}

// Makes a host folder immutable for its lifetime: nothing can be created in
// it, removed from it or renamed into it, not even by root, which permission
// bits do not stop.
class ImmutableFolder {
 public:
  explicit ImmutableFolder(const std::string& host)
      : fd_(open(host.c_str(), O_RDONLY | O_DIRECTORY)) {
    if (fd_ >= 0 && ioctl(fd_, FS_IOC_GETFLAGS, &flags_) == 0) {
      int set = flags_ | FS_IMMUTABLE_FL;
      done_ = ioctl(fd_, FS_IOC_SETFLAGS, &set) == 0;
    }
  }
  ~ImmutableFolder() {
    if (done_) ioctl(fd_, FS_IOC_SETFLAGS, &flags_);
    if (fd_ >= 0) close(fd_);
  }
  bool done() const { return done_; }

 private:
  int fd_;
  int flags_ = 0;
  bool done_ = false;
};

TEST_F(PosixFileSystemTest, ReadOnlyFolder) {
  HostFile("drive_c/locked/inside.txt", "in");
  HostFile("drive_c/outside.txt", "out");
  ImmutableFolder lock(prefix_.HostPath("C:\\locked"));
  if (!lock.done()) GTEST_SKIP() << "this file system cannot make a folder immutable";

  EXPECT_EQ(Raised([&] { fs_.CreateFile("C:\\locked\\new.txt"); }),
            "Cannot create file \"C:\\locked\\new.txt\". Access is denied.");
  EXPECT_FALSE(fs_.CreateFolder("C:\\locked\\sub"));
  EXPECT_FALSE(fs_.DeleteFile("C:\\locked\\inside.txt"));
  EXPECT_FALSE(fs_.RemoveFolder("C:\\locked"));
  // The new file cannot be made beside the old one, which stays as it was.
  EXPECT_EQ(Raised([&] { fs_.ReplaceFile("C:\\locked\\inside.txt", "new"); }),
            "Cannot replace file \"C:\\locked\\inside.txt\". Access is denied.");
  EXPECT_EQ(testing::ReadHostFile(prefix_.HostPath("C:\\locked\\inside.txt")), "in");
  EXPECT_TRUE(fs_.FileExists("C:\\locked\\inside.txt"));
  EXPECT_TRUE(fs_.FileExists("C:\\outside.txt"));
}

// Runs in a child: a file size limit makes the disk "full" after ten bytes,
// for root too. Exits 0 when the write raised our text.
void WriteBeyondTheLimit(FileSystem& fs) {
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit;
  limit.rlim_cur = limit.rlim_max = 10;
  setrlimit(RLIMIT_FSIZE, &limit);
  std::unique_ptr<File> f = fs.CreateFile("C:\\big.bin");
  try {
    f->Write("0123456789abcdef", 16);
  } catch (const Exception& e) {
    _exit(e.Message().rfind("Cannot write to file \"C:\\big.bin\". ", 0) == 0 ? 0 : 2);
  }
  _exit(1);
}

TEST_F(PosixFileSystemTest, AFailedWriteRaises) {
  EXPECT_EXIT(WriteBeyondTheLimit(fs_), ::testing::ExitedWithCode(0), "");
}

TEST_F(PosixFileSystemTest, HiddenEntriesAndTheMask) {
  HostFile("drive_c/d/.hidden");
  HostFile("drive_c/d/.folder/x");
  HostFile("drive_c/d/plain");
  struct Case {
    uint32_t mask;
    std::vector<std::string> names;
  } cases[] = {
      {0, {"plain"}},
      {kAttrHidden, {".hidden", "plain"}},
      {kAttrDirectory, {".", "..", "plain"}},
      {kAttrHidden | kAttrDirectory, {".", "..", ".folder", ".hidden", "plain"}},
      {kAttrAnyFile, {".", "..", ".folder", ".hidden", "plain"}},
  };
  for (const Case& k : cases) {
    std::vector<std::string> names;
    FindData data;
    for (auto h = fs_.FindFirst("C:\\d\\*.*", k.mask, &data);
         h && (names.push_back(data.name), h->Next(&data));) {
    }
    EXPECT_EQ(names, k.names) << k.mask;
  }
}

TEST_F(PosixFileSystemTest, ListingsAreSortedAndRootsHaveNoDotEntries) {
  HostFile("drive_c/d/b");
  HostFile("drive_c/d/C");
  HostFile("drive_c/d/a");
  HostFile("drive_c/d/\xC3\xA9");  // e acute sorts after the ASCII letters
  std::vector<std::string> names;
  FindData data;
  for (auto h = fs_.FindFirst("C:\\d\\*", kAttrAnyFile, &data);
       h && (names.push_back(data.name), h->Next(&data));) {
  }
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "a", "b", "C", "\xE9"}));

  ASSERT_NE(fs_.FindFirst("C:\\*", kAttrAnyFile, &data), nullptr);
  EXPECT_NE(data.name, ".");
  ASSERT_NE(fs_.FindFirst("Z:\\*.*", kAttrAnyFile, &data), nullptr);
  EXPECT_NE(data.name, ".");
}

TEST_F(PosixFileSystemTest, HostNamesOutsideTheCodePage) {
  // A name Windows-1252 cannot hold is listed with '?' and cannot be opened
  // by that name, as an ANSI program sees it on Windows.
  HostFile("drive_c/d/\xE2\x98\x83.txt", "snow");
  FindData data;
  ASSERT_NE(fs_.FindFirst("C:\\d\\*.txt", 0, &data), nullptr);
  EXPECT_EQ(data.name, "?.txt");
  EXPECT_FALSE(fs_.FileExists("C:\\d\\" + data.name));
}

TEST_F(PosixFileSystemTest, TheCurrentFolderCannotBeRemoved) {
  ASSERT_TRUE(fs_.CreateFolder("C:\\work"));
  ASSERT_TRUE(fs_.SetCurrentFolder("C:\\WORK"));
  EXPECT_EQ(fs_.RemoveFolder("C:\\work").reason(),
            "The process cannot access the file because it is being used by another process.");
  ASSERT_TRUE(fs_.SetCurrentFolder(".."));
  EXPECT_TRUE(fs_.RemoveFolder("C:\\work"));
}

TEST_F(PosixFileSystemTest, SystemFoldersOfTheUser) {
  EXPECT_EQ(fs_.TempPath(), "C:\\users\\jo\\Temp\\");
  EXPECT_EQ(prefix_.HostPath(fs_.TempPath()), prefix_.folder() + "/dosdevices/c:/users/jo/Temp");
}

// The host's current folder, seen from a file system made while it is current.
std::string InitialFolder(const platform::posix::Prefix& prefix, const std::string& host_cwd) {
  char* saved = getcwd(nullptr, 0);
  std::string folder;
  if (chdir(host_cwd.c_str()) == 0) folder = PosixFileSystem(prefix).CurrentFolder();
  EXPECT_EQ(chdir(saved), 0);
  free(saved);
  return folder;
}

TEST_F(PosixFileSystemTest, InitialCurrentFolder) {
  const std::string c = prefix_.folder() + "/drive_c";
  HostFile("drive_c/users/jo/Caf\xC3\xA9/x");
  HostFile("drive_c/snow\xE2\x98\x83/x");
  HostFile("drive_c/trailing./x");
  // The test's own temporary folder lies outside the prefix, hence on Z:.
  const std::string outside = prefix_.folder().substr(0, prefix_.folder().rfind('/'));
  std::string z = "Z:" + outside;
  for (char& ch : z) {
    if (ch == '/') ch = '\\';
  }
  struct Case {
    std::string host, windows;
  } cases[] = {
      {"/", "Z:\\"},
      {outside, z},
      {c, "C:\\"},
      {c + "/users/jo/Caf\xC3\xA9", "C:\\users\\jo\\Caf\xE9"},
      {c + "/snow\xE2\x98\x83", "C:\\windows"},  // not a Windows-1252 name
      {c + "/trailing.", "C:\\windows"},         // Windows would drop the dot
  };
  for (const Case& k : cases)
    EXPECT_EQ(InitialFolder(prefix_.prefix(), k.host), k.windows) << k.host;
}

// Changes made on the host behind our back, each followed by a look for the
// name they touched in another letter case.
TEST_F(PosixFileSystemTest, NamesRememberedForAFolderFollowItsChanges) {
  const std::string d = prefix_.folder() + "/dosdevices/c:/d";
  struct Case {
    const char* what;
    std::function<void()> change;
    std::string path;  // looked up after the change
    std::string host;  // where it must land ("" when nowhere)
  } cases[] = {
      {"made", [&] { HostFile("drive_c/d/MADE.TXT", "host"); }, "C:\\d\\made.txt", d + "/MADE.TXT"},
      {"renamed", [&] { ASSERT_EQ(rename((d + "/new0").c_str(), (d + "/Renamed").c_str()), 0); },
       "C:\\d\\RENAMED", d + "/Renamed"},
      {"removed", [&] { ASSERT_EQ(unlink((d + "/new1").c_str()), 0); }, "C:\\d\\NEW1", ""},
      {"made in a folder of ours", [&] { HostFile("drive_c/d/sub/INNER", "host"); },
       "C:\\d\\Sub\\inner", d + "/sub/INNER"},
  };
  ASSERT_TRUE(fs_.CreateFolder("C:\\d"));
  ASSERT_TRUE(fs_.CreateFolder("C:\\d\\sub"));
  for (int i = 0; i < 3; ++i) ASSERT_NO_THROW(fs_.CreateFile("C:\\d\\new" + std::to_string(i)));
  for (const Case& k : cases) {
    // Makes the folder's names known, then lets its clock tick pass: a
    // change in the same tick as ours may go unseen on older kernels.
    EXPECT_FALSE(fs_.FileExists("C:\\d\\absent")) << k.what;
    usleep(20000);
    k.change();
    EXPECT_EQ(fs_.FileExists(k.path), !k.host.empty()) << k.what;
    if (k.host.empty()) continue;
    fs_.CreateFile(k.path)->Write("ours", 4);  // replaces the host's file
    EXPECT_EQ(testing::ReadHostFile(k.host), "ours") << k.what;
  }
  std::vector<std::string> names;
  FindData data;
  for (auto h = fs_.FindFirst("C:\\d\\*", 0, &data);
       h && (names.push_back(data.name), h->Next(&data));) {
  }
  EXPECT_EQ(names, (std::vector<std::string>{"MADE.TXT", "new2", "Renamed"}));
}

// Reads in pieces smaller than the block read ahead, with seeks inside and
// outside it, and writes in between on a file open for both.
TEST_F(PosixFileSystemTest, ReadingAheadKeepsPositionsAndWritesExact) {
  std::string content;
  for (int i = 0; i < 400000; ++i) content.push_back(static_cast<char>(i * 31 + i / 7));
  HostFile("drive_c/big.bin", content);
  for (ShareMode share : {ShareMode::kDenyWrite, ShareMode::kExclusive, ShareMode::kDenyNone}) {
    std::unique_ptr<File> f = fs_.OpenFileReadWrite("C:\\big.bin", share);
    std::string expected = content;
    std::vector<char> buffer(300000);
    auto read_at = [&](int64_t at, size_t n) {
      f->Seek(at);
      const size_t got = f->Read(buffer.data(), n);
      const size_t want = std::min(n, expected.size() - static_cast<size_t>(at));
      EXPECT_EQ(got, want) << at;
      EXPECT_TRUE(std::string(buffer.data(), got) == expected.substr(at, want)) << at;
      EXPECT_EQ(f->Position(), at + static_cast<int64_t>(got)) << at;
    };
    read_at(0, 100);
    read_at(100, 10240);     // on in the same block
    read_at(131000, 10240);  // across the block's end
    read_at(399000, 10240);  // short at the end of the file
    read_at(50, 7);          // back before what was read last
    read_at(60, 300000);     // the rest of the block, then straight from the disk
    read_at(50, 7);
    f->Seek(60);
    f->Write("WRITTEN", 7);  // inside the block read ahead
    expected.replace(60, 7, "WRITTEN");
    EXPECT_EQ(f->Position(), 67);
    read_at(55, 20);
    f->Seek(400000);
    f->Write("tail", 4);
    expected += "tail";
    EXPECT_EQ(f->Size(), 400004);
    read_at(399990, 100);
    EXPECT_EQ(f->Read(buffer.data(), 10), 0u);
    f.reset();
    EXPECT_TRUE(testing::ReadHostFile(prefix_.HostPath("C:\\big.bin")) == expected);
    HostFile("drive_c/big.bin", content);
  }
}

// Every pair of opens, as Windows decides it: the second succeeds when each
// shares all the access the other has.
TEST_F(PosixFileSystemTest, ShareModesOfEveryPairOfOpens) {
  HostFile("drive_c/f.dat", "data");
  struct Open {
    const char* name;
    bool write;
    ShareMode share;
  } opens[] = {
      {"read/none", false, ShareMode::kDenyNone}, {"read/write", false, ShareMode::kDenyWrite},
      {"read/all", false, ShareMode::kExclusive}, {"rw/none", true, ShareMode::kDenyNone},
      {"rw/write", true, ShareMode::kDenyWrite},  {"rw/all", true, ShareMode::kExclusive},
  };
  auto open = [&](const Open& o) {
    return o.write ? fs_.OpenFileReadWrite("C:\\f.dat", o.share)
                   : fs_.OpenFile("C:\\f.dat", o.share);
  };
  auto shares = [](const Open& holder, const Open& other) {
    const bool lets_read = holder.share != ShareMode::kExclusive;
    const bool lets_write = holder.share == ShareMode::kDenyNone;
    return lets_read && (lets_write || !other.write);
  };
  for (const Open& first : opens) {
    for (const Open& second : opens) {
      std::unique_ptr<File> held = open(first);
      const bool allowed = shares(first, second) && shares(second, first);
      EXPECT_EQ(Raised([&] { open(second); }).empty(), allowed)
          << first.name << " then " << second.name;
    }
    // Making the file anew wants it to itself.
    std::unique_ptr<File> held = open(first);
    EXPECT_FALSE(Raised([&] { fs_.CreateFile("C:\\f.dat"); }).empty()) << first.name;
  }
  EXPECT_EQ(testing::ReadHostFile(prefix_.HostPath("C:\\f.dat")), "data");
}

TEST_F(PosixFileSystemTest, ShareModesHoldBetweenProcesses) {
  ASSERT_NO_THROW(fs_.CreateFile("C:\\shared.dat"));
  int to_parent[2], to_child[2];
  ASSERT_EQ(pipe(to_parent), 0);
  ASSERT_EQ(pipe(to_child), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A second process of ours, with its own file system over the prefix.
    PosixFileSystem other(prefix_.prefix());
    int code = 0;
    try {
      std::unique_ptr<File> f = other.OpenFile("C:\\shared.dat", ShareMode::kExclusive);
      char c = 'x';
      if (write(to_parent[1], &c, 1) != 1 || read(to_child[0], &c, 1) != 1) code = 2;
    } catch (...) {
      code = 1;
    }
    _exit(code);
  }
  char c;
  ASSERT_EQ(read(to_parent[0], &c, 1), 1);
  EXPECT_NE(Raised([&] {
              fs_.OpenFile("C:\\shared.dat", ShareMode::kDenyNone);
            }).find("used by another process"),
            std::string::npos);
  EXPECT_FALSE(fs_.DeleteFile("C:\\shared.dat"));
  ASSERT_EQ(write(to_child[1], &c, 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_NO_THROW(fs_.OpenFile("C:\\shared.dat", ShareMode::kDenyNone));
  for (int fd : {to_parent[0], to_parent[1], to_child[0], to_child[1]}) close(fd);
}

}  // namespace
}  // namespace posix
}  // namespace platform
