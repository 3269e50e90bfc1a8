#include "platform/posix/posix_registry.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "platform/codepage.h"
#include "platform/exception.h"
#include "platform/posix/hive.h"
#include "platform/posix/hive_file.h"
#include "platform/testing/memory_registry.h"
#include "platform/testing/temp_prefix.h"

namespace platform {
namespace posix {
namespace {

const RootKey kMachine = RootKey::kLocalMachine;
const RootKey kUser = RootKey::kCurrentUser;

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Sets or clears the immutable flag, which stops even root from writing.
bool SetImmutable(const std::string& path, bool on) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return ok;
}

// Holds the server's lock file for a prefix from another process, as a
// running Wine server does.
class FakeServer {
 public:
  explicit FakeServer(const std::string& prefix) : path_(PosixRegistry::ServerLockPath(prefix)) {
    std::string dir = path_.substr(0, path_.rfind('/'));
    mkdir(dir.substr(0, dir.rfind('/')).c_str(), 0700);
    mkdir(dir.c_str(), 0700);
    int ready[2];
    if (pipe(ready) != 0 || pipe(release_) != 0) return;
    child_ = fork();
    if (child_ == 0) {
      int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      struct flock lock = {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      char ok = fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0;
      if (write(ready[1], &ok, 1) != 1) _exit(1);
      char c;
      close(release_[1]);
      while (read(release_[0], &c, 1) > 0) {
      }
      _exit(0);
    }
    close(ready[1]);
    close(release_[0]);
    char ok = 0;
    locked_ = read(ready[0], &ok, 1) == 1 && ok;
    close(ready[0]);
  }
  ~FakeServer() {
    close(release_[1]);
    if (child_ > 0) waitpid(child_, nullptr, 0);
    unlink(path_.c_str());
    rmdir(path_.substr(0, path_.rfind('/')).c_str());
  }
  bool locked() const { return locked_; }

 private:
  std::string path_;
  int release_[2] = {-1, -1};
  pid_t child_ = -1;
  bool locked_ = false;
};

// ---------------------------------------------------------------------------
// The contract both registries keep, run against each.

class RegistryUnderTest {
 public:
  virtual ~RegistryUnderTest() = default;
  virtual Registry& registry() = 0;
  // Stores a string value at the stored (view-free) path before the test
  // uses registry().
  virtual void Seed(RootKey root, const std::string& path, const std::string& name,
                    const std::string& text, uint32_t type = kRegSz) = 0;
  // Makes the root's hive unwritable; false when that cannot be done here.
  virtual bool MakeReadOnly(RootKey root) = 0;
  // The stored string value, "" when missing; reads what was saved.
  virtual std::string Stored(RootKey root, const std::string& path, const std::string& name) = 0;
};

using RegistryFactory = std::function<std::unique_ptr<RegistryUnderTest>(bool wow64)>;

class MemoryUnderTest : public RegistryUnderTest {
 public:
  explicit MemoryUnderTest(bool wow64) : reg_(wow64) {}
  Registry& registry() override { return reg_; }
  void Seed(RootKey root, const std::string& path, const std::string& name,
            const std::string& text, uint32_t type) override {
    reg_.SetString(root, path, name, text, type);
  }
  bool MakeReadOnly(RootKey root) override {
    reg_.SetReadOnly(root, true);
    return true;
  }
  std::string Stored(RootKey root, const std::string& path, const std::string& name) override {
    return reg_.GetString(root, path, name);
  }

 private:
  testing::MemoryRegistry reg_;
};

class PosixUnderTest : public RegistryUnderTest {
 public:
  explicit PosixUnderTest(bool wow64) {
    arch_ = wow64 ? "win64" : "win32";
    WriteFile(HivePath(kMachine), Hive::EmptyText("REGISTRY\\\\Machine", arch_));
    WriteFile(HivePath(kUser), Hive::EmptyText("REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000", arch_));
  }
  ~PosixUnderTest() override {
    for (const std::string& path : immutable_) SetImmutable(path, false);
  }
  Registry& registry() override {
    if (!reg_) reg_.reset(new PosixRegistry(prefix_.folder()));
    return *reg_;
  }
  void Seed(RootKey root, const std::string& path, const std::string& name,
            const std::string& text, uint32_t type) override {
    Hive hive(ReadHostFile(HivePath(root)), "seed");
    hive.SetString(Parts(path), AnsiToUtf16(name), type, AnsiToUtf16(text), 0x1d9f0a1b2c3d4e5);
    WriteFile(HivePath(root), hive.Serialize());
  }
  bool MakeReadOnly(RootKey root) override {
    if (!SetImmutable(HivePath(root), true)) return false;
    immutable_.push_back(HivePath(root));
    return true;
  }
  std::string Stored(RootKey root, const std::string& path, const std::string& name) override {
    Hive::Value v;
    if (!Hive(ReadHostFile(HivePath(root)), "check").GetValue(Parts(path), AnsiToUtf16(name), &v))
      return "";
    std::string text;
    for (size_t i = 0; i + 3 < v.data.size(); i += 2) text += static_cast<char>(v.data[i]);
    return text;  // ASCII test texts only
  }
  std::string HivePath(RootKey root) const {
    return prefix_.folder() + (root == kMachine ? "/system.reg" : "/user.reg");
  }

 private:
  static KeyPath Parts(const std::string& path) {
    KeyPath parts;
    std::stringstream s(path);
    for (std::string part; std::getline(s, part, '\\');) parts.push_back(AnsiToUtf16(part));
    return parts;
  }
  testing::TempPrefix prefix_;
  std::string arch_;
  std::unique_ptr<PosixRegistry> reg_;
  std::vector<std::string> immutable_;
};

class RegistryContract : public ::testing::TestWithParam<RegistryFactory> {
 protected:
  std::unique_ptr<RegistryUnderTest> Make(bool wow64 = false) { return GetParam()(wow64); }
};

std::string Sz(const std::string& text) { return text + '\0'; }

TEST_P(RegistryContract, KeysAndValuesMatchRegardlessOfCase) {
  auto t = Make();
  t->Seed(kUser, "Software\\Vendor\\Caf\xe9", "Path", "C:\\x");
  t->Seed(kUser, "Software\\Vendor\\Caf\xe9", "", "default");
  for (const char* path : {"software\\VENDOR\\CAF\xc9", "\\Software\\Vendor\\caf\xe9\\"}) {
    auto key = t->registry().OpenKey(kUser, path, RegAccess::kRead);
    ASSERT_TRUE(key) << path;
    RegValue v;
    ASSERT_TRUE(key->QueryValue("PATH", &v));
    EXPECT_EQ(v.type, kRegSz);
    EXPECT_EQ(v.data, Sz("C:\\x"));
    ASSERT_TRUE(key->QueryValue("", &v));
    EXPECT_EQ(v.data, Sz("default"));
    EXPECT_FALSE(key->QueryValue("Pat", &v));
  }
  EXPECT_TRUE(t->registry().OpenKey(kUser, "Software\\Vendor", RegAccess::kRead));  // a parent
  EXPECT_FALSE(t->registry().OpenKey(kUser, "Software\\Vend", RegAccess::kRead));
  EXPECT_FALSE(t->registry().OpenKey(kUser, "Software\\\\Vendor", RegAccess::kRead));
  EXPECT_FALSE(t->registry().OpenKey(kMachine, "Software\\Vendor", RegAccess::kRead));
}

TEST_P(RegistryContract, WritesReadBackAndKeepTheFirstSpelling) {
  auto t = Make();
  t->Seed(kMachine, "Software\\Help", "Old.hlp", "C:\\old");
  auto key = t->registry().CreateKey(kMachine, "Software\\HELP");
  ASSERT_TRUE(key);
  key->SetStringValue("OLD.HLP", "C:\\new");
  key->SetStringValue("Suite.hlp", "C:\\Program Files\\Suite\\Help");
  key->SetStringValue("Euro", "\x80 caf\xe9 \xff");  // Windows-1252 round trip
  RegValue v;
  auto again = t->registry().OpenKey(kMachine, "software\\help", RegAccess::kRead);
  ASSERT_TRUE(again);
  ASSERT_TRUE(again->QueryValue("old.hlp", &v));
  EXPECT_EQ(v.data, Sz("C:\\new"));
  ASSERT_TRUE(again->QueryValue("euro", &v));
  EXPECT_EQ(v.data, Sz("\x80 caf\xe9 \xff"));
  EXPECT_EQ(t->Stored(kMachine, "Software\\Help", "Old.hlp"), "C:\\new");
  EXPECT_EQ(t->Stored(kMachine, "Software\\Help", "Suite.hlp"), "C:\\Program Files\\Suite\\Help");
}

TEST_P(RegistryContract, CreateKeyMakesParentsAndOpenKeyNeverCreates) {
  auto t = Make();
  EXPECT_FALSE(t->registry().OpenKey(kUser, "Software\\A\\B", RegAccess::kAll));
  EXPECT_FALSE(t->registry().OpenKey(kUser, "Software\\A\\B", RegAccess::kAll));
  auto key = t->registry().CreateKey(kUser, "Software\\A\\B");
  ASSERT_TRUE(key);
  EXPECT_TRUE(t->registry().OpenKey(kUser, "software\\a", RegAccess::kRead));
  EXPECT_TRUE(t->registry().OpenKey(kUser, "Software\\A\\B", RegAccess::kAll));
  EXPECT_FALSE(t->registry().CreateKey(kUser, "Software\\\\B"));
}

TEST_P(RegistryContract, ExpandStringsStayUnexpanded) {
  auto t = Make();
  t->Seed(kUser, "Environment", "Temp", "%USERPROFILE%\\Temp", kRegExpandSz);
  auto key = t->registry().OpenKey(kUser, "Environment", RegAccess::kRead);
  ASSERT_TRUE(key);
  RegValue v;
  ASSERT_TRUE(key->QueryValue("TEMP", &v));
  EXPECT_EQ(v.type, kRegExpandSz);
  EXPECT_EQ(v.data, Sz("%USERPROFILE%\\Temp"));
}

TEST_P(RegistryContract, ReadAccessRefusesWrites) {
  auto t = Make();
  t->Seed(kUser, "Software\\V", "A", "1");
  auto key = t->registry().OpenKey(kUser, "Software\\V", RegAccess::kRead);
  ASSERT_TRUE(key);
  EXPECT_THROW(key->SetStringValue("A", "2"), Exception);
  EXPECT_EQ(t->Stored(kUser, "Software\\V", "A"), "1");
}

TEST_P(RegistryContract, UnwritableHiveRefusesFullAccessButReads) {
  auto t = Make();
  t->Seed(kMachine, "Software\\V", "A", "1");
  t->Seed(kUser, "Software\\V", "A", "1");
  if (!t->MakeReadOnly(kMachine)) GTEST_SKIP() << "cannot make a file read-only for root here";
  EXPECT_FALSE(t->registry().OpenKey(kMachine, "Software\\V", RegAccess::kAll));
  EXPECT_FALSE(t->registry().CreateKey(kMachine, "Software\\V"));
  EXPECT_FALSE(t->registry().CreateKey(kMachine, "Software\\New"));
  auto key = t->registry().OpenKey(kMachine, "Software\\V", RegAccess::kRead);
  ASSERT_TRUE(key);
  RegValue v;
  EXPECT_TRUE(key->QueryValue("A", &v));
  EXPECT_TRUE(t->registry().OpenKey(kUser, "Software\\V", RegAccess::kAll));  // the other hive
}

TEST_P(RegistryContract, ThirtyTwoBitViewOfA64BitSystem) {
  auto t = Make(/*wow64=*/true);
  const char kVersion[] = "Software\\Microsoft\\Windows\\CurrentVersion";
  t->Seed(kMachine, kVersion, "ProgramFilesDir", "C:\\Program Files");
  t->Seed(kMachine, "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion",
          "ProgramFilesDir", "C:\\Program Files (x86)");
  t->Seed(kMachine, "System\\Setup", "Native", "yes");
  t->Seed(kUser, kVersion, "Mine", "user");

  RegValue v;
  auto key = t->registry().OpenKey(kMachine, kVersion, RegAccess::kAll);
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->QueryValue("ProgramFilesDir", &v));
  EXPECT_EQ(v.data, Sz("C:\\Program Files (x86)"));
  EXPECT_TRUE(t->registry().OpenKey(kMachine, "System\\Setup", RegAccess::kRead));
  EXPECT_TRUE(t->registry().OpenKey(kUser, kVersion, RegAccess::kRead));  // HKCU as it is

  auto made = t->registry().CreateKey(kMachine, "Software\\Borland\\Delphi\\5.0");
  ASSERT_TRUE(made);
  made->SetStringValue("RootDir", "C:\\D5");
  EXPECT_EQ(t->Stored(kMachine, "Software\\Wow6432Node\\Borland\\Delphi\\5.0", "RootDir"), "C:\\D5");
  EXPECT_EQ(t->Stored(kMachine, "Software\\Borland\\Delphi\\5.0", "RootDir"), "");
}

TEST_P(RegistryContract, NoViewOnA32BitSystem) {
  auto t = Make(/*wow64=*/false);
  t->Seed(kMachine, "Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir",
          "C:\\Program Files");
  auto key = t->registry().OpenKey(kMachine, "Software\\Microsoft\\Windows\\CurrentVersion",
                                   RegAccess::kAll);
  ASSERT_TRUE(key);
  RegValue v;
  ASSERT_TRUE(key->QueryValue("programfilesdir", &v));
  EXPECT_EQ(v.data, Sz("C:\\Program Files"));
  auto made = t->registry().CreateKey(kMachine, "Software\\X");
  ASSERT_TRUE(made);
  made->SetStringValue("Y", "z");
  EXPECT_EQ(t->Stored(kMachine, "Software\\X", "Y"), "z");
}

INSTANTIATE_TEST_SUITE_P(
    Memory, RegistryContract, ::testing::Values(RegistryFactory([](bool wow64) {
      return std::unique_ptr<RegistryUnderTest>(new MemoryUnderTest(wow64));
    })));
INSTANTIATE_TEST_SUITE_P(
    Posix, RegistryContract, ::testing::Values(RegistryFactory([](bool wow64) {
      return std::unique_ptr<RegistryUnderTest>(new PosixUnderTest(wow64));
    })));

// ---------------------------------------------------------------------------
// What only the hive files show.

const char kSystem[] =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to REGISTRY\\\\Machine\n"
    "\n"
    "#arch=win64\n"
    "\n"
    "[Software\\\\Wow6432Node\\\\Help] 1695771125\n"
    "#time=1d9f0a1b2c3d4e5\n"
    "\"A.hlp\"=\"C:\\\\a\"\n"
    "\"Bin\"=hex:01,02\n"
    "\"Dw\"=dword:0000002a\n"
    "\"Multi\"=str(7):\"a\\0b\\0\"\n"
    "\"Wide\"=\"\\x4e2d caf\\xe9\"\n"
    "\n"
    "; kept\n"
    "[Software\\\\Wow6432Node\\\\Zeta] 1695771125\n"
    "#time=1d9f0a1b2c3d4e5\n"
    "@=\"z\"\n";

class PosixRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteFile(Hive(), kSystem); }
  void TearDown() override {
    SetImmutable(Hive(), false);
    SetImmutable(prefix_.folder(), false);
  }
  std::string Hive() const { return prefix_.folder() + "/system.reg"; }
  std::string ValueOf(PosixRegistry& reg, const std::string& path, const std::string& name) {
    auto key = reg.OpenKey(kMachine, path, RegAccess::kRead);
    RegValue v;
    if (!key || !key->QueryValue(name, &v)) return "<missing>";
    return v.data;
  }

  testing::TempPrefix prefix_;
};

TEST_F(PosixRegistryTest, WritingOneValueKeepsEveryOtherByte) {
  PosixRegistry reg(prefix_.folder());
  auto key = reg.OpenKey(kMachine, "Software\\Help", RegAccess::kAll);
  ASSERT_TRUE(key);
  key->SetStringValue("a.HLP", "C:\\b");
  std::string text = ReadHostFile(Hive());
  std::string expected = kSystem;
  expected.replace(expected.find("\"A.hlp\"=\"C:\\\\a\""), 15, "\"A.hlp\"=\"C:\\\\b\"");
  // Only the key's time lines may differ besides the value.
  size_t a = text.find("Help] "), b = text.find("\"A.hlp\"");
  ASSERT_NE(a, std::string::npos);
  size_t ea = expected.find("Help] "), eb = expected.find("\"A.hlp\"");
  EXPECT_EQ(text.substr(0, a), expected.substr(0, ea));
  EXPECT_EQ(text.substr(b), expected.substr(eb));
  EXPECT_NE(text.substr(a, b - a), expected.substr(ea, eb - ea));  // stamped now
  EXPECT_EQ(ValueOf(reg, "Software\\Help", "a.hlp"), Sz("C:\\b"));
}

TEST_F(PosixRegistryTest, QueryGivesWhatRegQueryValueExAGives) {
  PosixRegistry reg(prefix_.folder());
  auto key = reg.OpenKey(kMachine, "Software\\Help", RegAccess::kRead);
  ASSERT_TRUE(key);
  struct Case {
    const char* name;
    uint32_t type;
    std::string data;
  } cases[] = {
      {"Bin", kRegBinary, "\x01\x02"},
      {"Dw", kRegDword, std::string("\x2a\0\0\0", 4)},
      {"Multi", kRegMultiSz, std::string("a\0b\0\0", 5)},
      {"Wide", kRegSz, Sz("? caf\xe9")},  // a character outside Windows-1252
  };
  for (const Case& c : cases) {
    RegValue v;
    ASSERT_TRUE(key->QueryValue(c.name, &v)) << c.name;
    EXPECT_EQ(v.type, c.type) << c.name;
    EXPECT_EQ(v.data, c.data) << c.name;
  }
}

TEST_F(PosixRegistryTest, NonAsciiIsWrittenAsEscapes) {
  PosixRegistry reg(prefix_.folder());
  auto key = reg.CreateKey(kMachine, "Software\\Caf\xe9");
  ASSERT_TRUE(key);
  key->SetStringValue("N\xe9", "\x80uro");
  std::string text = ReadHostFile(Hive());
  EXPECT_NE(text.find("[Software\\\\Wow6432Node\\\\Caf\\xe9] "), std::string::npos) << text;
  EXPECT_NE(text.find("\"N\\xe9\"=\"\\x20acuro\"\n"), std::string::npos) << text;
  EXPECT_EQ(ValueOf(reg, "software\\CAF\xc9", "n\xc9"), Sz("\x80uro"));
}

TEST_F(PosixRegistryTest, ReadOnlyFolderRefusesFullAccess) {
  if (!SetImmutable(prefix_.folder(), true)) GTEST_SKIP() << "no immutable folders here";
  PosixRegistry reg(prefix_.folder());
  EXPECT_FALSE(reg.OpenKey(kMachine, "Software\\Help", RegAccess::kAll));
  EXPECT_FALSE(reg.CreateKey(kMachine, "Software\\Other"));
  EXPECT_EQ(ValueOf(reg, "Software\\Help", "A.hlp"), Sz("C:\\a"));
  SetImmutable(prefix_.folder(), false);
  EXPECT_EQ(ReadHostFile(Hive()), kSystem);
}

TEST_F(PosixRegistryTest, CorruptHiveIsNeverWritten) {
  std::string corrupt = std::string(kSystem) + "[Software\\\\Broken\n";
  WriteFile(Hive(), corrupt);
  PosixRegistry reg(prefix_.folder());
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(reg.OpenKey(kMachine, "Software\\Help", RegAccess::kAll));
  EXPECT_FALSE(reg.CreateKey(kMachine, "Software\\New"));
  std::string told = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(told.find("system.reg: line 18: unterminated key name"), std::string::npos) << told;
  EXPECT_EQ(ReadHostFile(Hive()), corrupt);

  // A key opened before the file went bad fails to read and to write.
  WriteFile(Hive(), kSystem);
  auto key = reg.OpenKey(kMachine, "Software\\Help", RegAccess::kAll);
  ASSERT_TRUE(key);
  WriteFile(Hive(), corrupt);
  RegValue v;
  EXPECT_THROW(key->QueryValue("A.hlp", &v), Exception);
  EXPECT_THROW(key->SetStringValue("A.hlp", "x"), Exception);
  EXPECT_EQ(ReadHostFile(Hive()), corrupt);
  std::vector<std::string> left;
  EXPECT_EQ(access((Hive() + ".tmp").c_str(), F_OK), -1);
}

TEST_F(PosixRegistryTest, SecondWriterSeesTheFirstOnesChanges) {
  PosixRegistry one(prefix_.folder()), two(prefix_.folder());
  auto k1 = one.OpenKey(kMachine, "Software\\Help", RegAccess::kAll);
  auto k2 = two.OpenKey(kMachine, "Software\\Help", RegAccess::kAll);
  ASSERT_TRUE(k1 && k2);
  k1->SetStringValue("One", "1");
  k2->SetStringValue("Two", "2");  // must not lose "One"
  EXPECT_EQ(ValueOf(one, "Software\\Help", "Two"), Sz("2"));
  EXPECT_EQ(ValueOf(two, "Software\\Help", "One"), Sz("1"));
  // An edit made behind our back is seen too.
  WriteFile(Hive(), kSystem);
  EXPECT_EQ(ValueOf(one, "Software\\Help", "One"), "<missing>");
}

TEST_F(PosixRegistryTest, WritersWaitForTheLock) {
  int fd = open((prefix_.folder() + "/.registry.lock").c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  std::atomic<bool> done(false);
  std::thread writer([&] {
    PosixRegistry reg(prefix_.folder());
    reg.OpenKey(kMachine, "Software\\Help", RegAccess::kAll)->SetStringValue("Late", "1");
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(done);
  EXPECT_EQ(ReadHostFile(Hive()), kSystem);
  flock(fd, LOCK_UN);
  close(fd);
  writer.join();
  EXPECT_TRUE(done);
  EXPECT_NE(ReadHostFile(Hive()).find("\"Late\"=\"1\""), std::string::npos);
}

TEST_F(PosixRegistryTest, RunningServerStopsWritesNotReads) {
  PosixRegistry reg(prefix_.folder());
  auto key = reg.OpenKey(kMachine, "Software\\Help", RegAccess::kAll);
  ASSERT_TRUE(key);
  {
    FakeServer server(prefix_.folder());
    ASSERT_TRUE(server.locked());
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(key->SetStringValue("A.hlp", "x"), Exception);
    EXPECT_FALSE(reg.CreateKey(kMachine, "Software\\New"));
    std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("close the Windows programs of that prefix first"), std::string::npos)
        << told;
    EXPECT_EQ(told.find("close"), told.rfind("close")) << "told once: " << told;
    EXPECT_EQ(ValueOf(reg, "Software\\Help", "A.hlp"), Sz("C:\\a"));
    EXPECT_TRUE(reg.OpenKey(kMachine, "Software\\Help", RegAccess::kAll));
    EXPECT_EQ(ReadHostFile(Hive()), kSystem);
  }
  key->SetStringValue("A.hlp", "x");  // the server is gone
  EXPECT_EQ(ValueOf(reg, "Software\\Help", "A.hlp"), Sz("x"));
}

TEST_F(PosixRegistryTest, SavedHiveKeepsModeAndLinks) {
  chmod(Hive().c_str(), 0640);
  std::string real = prefix_.folder() + "/real.reg";
  rename(Hive().c_str(), real.c_str());
  ASSERT_EQ(symlink("real.reg", Hive().c_str()), 0);
  PosixRegistry reg(prefix_.folder());
  reg.OpenKey(kMachine, "Software\\Help", RegAccess::kAll)->SetStringValue("A.hlp", "x");
  struct stat st;
  ASSERT_EQ(lstat(Hive().c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_NE(ReadHostFile(real).find("\"A.hlp\"=\"x\""), std::string::npos);
}

TEST_F(PosixRegistryTest, MissingHivesReadEmptyAndAreMadeOnWrite) {
  unlink(Hive().c_str());
  PosixRegistry reg(prefix_.folder());
  EXPECT_FALSE(reg.OpenKey(kUser, "Software", RegAccess::kRead));
  auto key = reg.CreateKey(kUser, "Software\\V");
  ASSERT_TRUE(key);
  key->SetStringValue("A", "b");
  const std::string head =
      "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000\n"
      "\n#arch=win64\n\n[Software\\\\V] ";
  EXPECT_EQ(ReadHostFile(prefix_.folder() + "/user.reg").substr(0, head.size()), head);
}

}  // namespace
}  // namespace posix
}  // namespace platform
