/*
 * Runs the shared registry contract against a registry kept in hive files, then checks what shows
 * only in their text: untouched bytes, escapes, error messages, locking, file mode and links. Both
 * fixtures own a temporary prefix, write hive files there directly, act through PosixRegistry and
 * read the files back. Test and registry meet only in those files, so a test can damage or replace
 * a hive between two calls and see how an open key reacts. Immutable flags set on the way are
 * cleared before the prefix is destroyed.
 */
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
#include <cerrno>
#include <cstring>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "platform/codepage.h"
#include "platform/exception.h"
#include "platform/posix/hive.h"
#include "platform/posix/hive_file.h"
#include "platform/testing/registry_contract.h"
#include "platform/testing/temp_prefix.h"

namespace platform {
namespace posix {
namespace {

const RootKey kMachine = RootKey::kLocalMachine;
const RootKey kUser = RootKey::kCurrentUser;

// Replaces the whole file. The temporary stream is flushed and closed at the end of the statement,
// so the text is in the file when this returns.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Sets or clears the immutable flag, which stops even root from writing.
bool SetImmutable(const std::string& path, bool on) {
  // Read-only is enough for the flag ioctls, and an immutable file could not be opened for
  // writing, so clearing the flag depends on it.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  // SETFLAGS replaces the whole set, so the current flags are read first and the others kept.
  // Without the privilege, or on a file system without such flags, the result is false and callers
  // skip or decline.
  bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return ok;
}

// Holds the server's lock file for a prefix from another process, as a
// running Wine server does.
// ---------------------------------------------------------------------------
// The registry contract, run against the hive-backed registry (the in-memory
// one runs it in platform/testing).

using testing::RegistryContract;
using testing::RegistryFactory;
using testing::RegistryUnderTest;

// Backs the contract with two hives in a temporary prefix. Seed and Stored go to the files
// directly, so the contract checks what PosixRegistry really reads and writes.
class PosixUnderTest : public RegistryUnderTest {
 public:
  explicit PosixUnderTest(bool wow64) {
    arch_ = wow64 ? "win64" : "win32";
    WriteFile(HivePath(kMachine), Hive::EmptyText("REGISTRY\\\\Machine", arch_));
    WriteFile(HivePath(kUser), Hive::EmptyText("REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000", arch_));
  }
  ~PosixUnderTest() override {
    // This runs before prefix_ is destroyed; an immutable file cannot be deleted, even by root.
    for (const std::string& path : immutable_) SetImmutable(path, false);
  }
  Registry& registry() override {
    // Built on the first call and then kept, so one test works with a single registry object
    // throughout.
    if (!reg_) reg_.reset(new PosixRegistry(prefix_.folder()));
    return *reg_;
  }
  void Seed(RootKey root, const std::string& path, const std::string& name,
            const std::string& text, uint32_t type) override {
    // Parses the current file, adds the value and writes the file back, so values seeded earlier
    // stay.
    Hive hive(ReadHostFile(HivePath(root)), "seed");
    hive.SetString(Parts(path), AnsiToUtf16(name), type, AnsiToUtf16(text), 0x1d9f0a1b2c3d4e5);
    WriteFile(HivePath(root), hive.Serialize());
  }
  bool MakeReadOnly(RootKey root) override {
    if (!SetImmutable(HivePath(root), true)) return false;
    // Recorded only once the flag is set, so the destructor clears just what was changed here.
    immutable_.push_back(HivePath(root));
    return true;
  }
  std::string Stored(RootKey root, const std::string& path, const std::string& name) override {
    Hive::Value v;
    if (!Hive(ReadHostFile(HivePath(root)), "check").GetValue(Parts(path), AnsiToUtf16(name), &v))
      return "";
    std::string text;
    // The data is UTF-16LE, so the low byte of each pair is the ASCII character. The bound leaves
    // out the last pair, the terminator: for "ab", 6 bytes, i takes 0 and 2 and stops at 4. Adding
    // 3 to i rather than subtracting from the size keeps empty data from wrapping around.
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
    // "Software\Help" gives the parts "Software" and "Help"; an empty path gives no parts.
    for (std::string part; std::getline(s, part, '\\');) parts.push_back(AnsiToUtf16(part));
    return parts;
  }
  testing::TempPrefix prefix_;
  std::string arch_;
  std::unique_ptr<PosixRegistry> reg_;
  std::vector<std::string> immutable_;
};


INSTANTIATE_TEST_SUITE_P(
    Posix, RegistryContract, ::testing::Values(RegistryFactory([](bool wow64) {
      return std::unique_ptr<RegistryUnderTest>(new PosixUnderTest(wow64));
    })));

// String data in the registry includes its terminating null, so expected values need it too.
std::string Sz(const std::string& text) { return text + '\0'; }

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

// Starts each test with system.reg holding kSystem and no user.reg.
class PosixRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteFile(Hive(), kSystem); }
  void TearDown() override {
    // Done here rather than in the tests, so that a test which fails early still leaves a prefix
    // that can be removed.
    SetImmutable(Hive(), false);
    SetImmutable(prefix_.folder(), false);
  }
  std::string Hive() const { return prefix_.folder() + "/system.reg"; }
  std::string ValueOf(PosixRegistry& reg, const std::string& path, const std::string& name) {
    auto key = reg.OpenKey(kMachine, path, RegAccess::kRead);
    RegValue v;
    // The marker differs from an empty stored value, which would come back as a single null.
    if (!key || !key->QueryValue(name, &v)) return "<missing>";
    return v.data;
  }

  testing::TempPrefix prefix_;
};

TEST_F(PosixRegistryTest, WritingOneValueKeepsEveryOtherByte) {
  PosixRegistry reg(prefix_.folder());
  // The hive is win64, so the path leads to Software\Wow6432Node\Help, the view a 32-bit program
  // gets. kSystem has no plain Software\Help.
  auto key = reg.OpenKey(kMachine, "Software\\Help", RegAccess::kAll);
  ASSERT_TRUE(key);
  // The name is found whatever its case, and the file must keep the spelling it had, "A.hlp".
  key->SetStringValue("a.HLP", "C:\\b");
  std::string text = ReadHostFile(Hive());
  std::string expected = kSystem;
  // The replaced text is 15 characters in the file: 7 for the quoted name, 1 for the equals sign
  // and 7 for the quoted path with its doubled backslash.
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
  std::unique_ptr<RegistryKey> key;
  ASSERT_TRUE(reg.CreateKey(kMachine, "Software\\Caf\xe9", &key));
  // Byte 80 is the euro sign in Windows-1252, U+20AC, so the file must hold \x20ac and not \x80.
  key->SetStringValue("N\xe9", "\x80uro");
  std::string text = ReadHostFile(Hive());
  EXPECT_NE(text.find("[Software\\\\Wow6432Node\\\\Caf\\xe9] "), std::string::npos) << text;
  EXPECT_NE(text.find("\"N\\xe9\"=\"\\x20acuro\"\n"), std::string::npos) << text;
  // C9 is the capital of E9, so ignoring case must reach beyond ASCII for both key and value
  // names.
  EXPECT_EQ(ValueOf(reg, "software\\CAF\xc9", "n\xc9"), Sz("\x80uro"));
}

TEST_F(PosixRegistryTest, ReadOnlyFolderRefusesFullAccess) {
  // An immutable folder takes no new, renamed or deleted entries, though the hive in it can still
  // be read.
  if (!SetImmutable(prefix_.folder(), true)) GTEST_SKIP() << "no immutable folders here";
  PosixRegistry reg(prefix_.folder());
  EXPECT_FALSE(reg.OpenKey(kMachine, "Software\\Help", RegAccess::kAll));
  std::unique_ptr<RegistryKey> key;
  EXPECT_EQ(reg.CreateKey(kMachine, "Software\\Other", &key).reason(),
            "Cannot write to file \"" + Hive() + "\". " + std::strerror(EPERM));
  EXPECT_FALSE(key);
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
  std::unique_ptr<RegistryKey> made;
  const Status created = reg.CreateKey(kMachine, "Software\\New", &made);
  std::string told = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(told.find("system.reg: line 18: unterminated key name"), std::string::npos) << told;
  EXPECT_FALSE(created);
  EXPECT_FALSE(made);
  EXPECT_NE(created.reason().find("system.reg: line 18: unterminated key name"), std::string::npos)
      << created.reason();
  EXPECT_EQ(ReadHostFile(Hive()), corrupt);

  // A key opened before the file went bad fails to read and to write.
  WriteFile(Hive(), kSystem);
  // The same registry object opens the key now, so the earlier parse failure must not be
  // remembered.
  auto key = reg.OpenKey(kMachine, "Software\\Help", RegAccess::kAll);
  ASSERT_TRUE(key);
  WriteFile(Hive(), corrupt);
  RegValue v;
  EXPECT_THROW(key->QueryValue("A.hlp", &v), Exception);
  EXPECT_THROW(key->SetStringValue("A.hlp", "x"), Exception);
  EXPECT_EQ(ReadHostFile(Hive()), corrupt);
  std::vector<std::string> left;
  // The refused write must not leave a temporary file beside the hive either.
  EXPECT_EQ(access((Hive() + ".tmp").c_str(), F_OK), -1);
}

TEST_F(PosixRegistryTest, SecondWriterSeesTheFirstOnesChanges) {
  PosixRegistry one(prefix_.folder()), two(prefix_.folder());
  auto k1 = one.OpenKey(kMachine, "Software\\Help", RegAccess::kAll);
  auto k2 = two.OpenKey(kMachine, "Software\\Help", RegAccess::kAll);
  ASSERT_TRUE(k1 && k2);
  k1->SetStringValue("One", "1");
  // k2 was opened before "One" existed, so its write has to start from the file as it is now, not
  // as it was at opening.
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
  // flock locks belong to the open file description, so this one blocks the writer's own open of
  // the file even within one process. The assertions come before the thread starts, since
  // returning with a joinable thread would end the process.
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
  // Must come before the join, which would otherwise wait for a writer that waits for this lock.
  flock(fd, LOCK_UN);
  close(fd);
  writer.join();
  EXPECT_TRUE(done);
  EXPECT_NE(ReadHostFile(Hive()).find("\"Late\"=\"1\""), std::string::npos);
}

TEST_F(PosixRegistryTest, SavedHiveKeepsModeAndLinks) {
  chmod(Hive().c_str(), 0640);
  std::string real = prefix_.folder() + "/real.reg";
  rename(Hive().c_str(), real.c_str());
  // The link is relative and resolves inside the prefix. A save that renamed a new file over
  // system.reg would replace the link and leave real.reg with the old text.
  ASSERT_EQ(symlink("real.reg", Hive().c_str()), 0);
  PosixRegistry reg(prefix_.folder());
  reg.OpenKey(kMachine, "Software\\Help", RegAccess::kAll)->SetStringValue("A.hlp", "x");
  struct stat st;
  // lstat looks at the link itself; the stat below looks at the file that holds the hive.
  ASSERT_EQ(lstat(Hive().c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_NE(ReadHostFile(real).find("\"A.hlp\"=\"x\""), std::string::npos);
}

TEST_F(PosixRegistryTest, MissingHivesReadEmptyAndAreMadeOnWrite) {
  // With this neither hive exists: reading must find no key rather than fail, and the first write
  // must make user.reg with a full header.
  unlink(Hive().c_str());
  PosixRegistry reg(prefix_.folder());
  EXPECT_FALSE(reg.OpenKey(kUser, "Software", RegAccess::kRead));
  std::unique_ptr<RegistryKey> key;
  ASSERT_TRUE(reg.CreateKey(kUser, "Software\\V", &key));
  key->SetStringValue("A", "b");
  // Ends before the key's time, which differs from run to run. Software\V has no Wow6432Node in
  // it, as the user's Software key is not redirected.
  const std::string head =
      "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000\n"
      "\n#arch=win64\n\n[Software\\\\V] ";
  EXPECT_EQ(ReadHostFile(prefix_.folder() + "/user.reg").substr(0, head.size()), head);
}

}  // namespace
}  // namespace posix
}  // namespace platform
