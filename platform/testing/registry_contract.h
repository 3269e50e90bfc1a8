/*
 * Parameterized GoogleTest cases drive a Registry through opening, creating, writing, querying and
 * deleting keys, then compare the results with what was stored. Each test gets its own
 * RegistryUnderTest from the factory passed as the test parameter, plants its starting values with
 * Seed, and acts through registry(). Results are checked through a key or, to bypass the interface
 * under test, through Stored. Seed and Stored take paths as they are stored, while paths given to
 * registry() go through the 32-bit view when wow64 is true; the view tests rest on that
 * difference.
 */
#ifndef PLATFORM_TESTING_REGISTRY_CONTRACT_H_
#define PLATFORM_TESTING_REGISTRY_CONTRACT_H_

// What every Registry must do, as one suite that runs against the hive-backed
// one and against the in-memory double, so a test cannot pass against
// behaviour the real registry does not have. Include this in one test file
// per implementation and instantiate it there:
//
//   INSTANTIATE_TEST_SUITE_P(Posix, RegistryContract,
//                            ::testing::Values(RegistryFactory(&MakePosix)));

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "platform/exception.h"
#include "platform/registry.h"
#include "platform/status.h"

namespace platform {
namespace testing {

// A registry to test, with a way to set it up and to look at what it saved
// behind its back.
class RegistryUnderTest {
 public:
  virtual ~RegistryUnderTest() = default;
  // The registry belongs to this object. The tests declare `t` before the keys they open, so the
  // keys are destroyed first.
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

class RegistryContract : public ::testing::TestWithParam<RegistryFactory> {
 protected:
  // Each call builds a new registry, so nothing a test writes reaches the next one. The default is
  // a system without a separate 32-bit view.
  std::unique_ptr<RegistryUnderTest> Make(bool wow64 = false) { return GetParam()(wow64); }
};


namespace contract {

const RootKey kMachine = RootKey::kLocalMachine;
const RootKey kUser = RootKey::kCurrentUser;

// String data is compared with its terminating zero, so Sz("default") is 8 bytes long. The zero is
// added as a char, because appending the literal "\0" would add nothing.
inline std::string Sz(const std::string& text) { return text + '\0'; }


TEST_P(RegistryContract, KeysAndValuesMatchRegardlessOfCase) {
  auto t = Make();
  // The bytes \xe9 and \xc9 are the small and capital accented e of Windows-1252, so matching has
  // to fold case beyond ASCII.
  t->Seed(kUser, "Software\\Vendor\\Caf\xe9", "Path", "C:\\x");
  t->Seed(kUser, "Software\\Vendor\\Caf\xe9", "", "default");
  // The second path also shows that one leading and one trailing backslash are ignored.
  for (const char* path : {"software\\VENDOR\\CAF\xc9", "\\Software\\Vendor\\caf\xe9\\"}) {
    auto key = t->registry().OpenKey(kUser, path, RegAccess::kRead);
    ASSERT_TRUE(key) << path;
    RegValue v;
    ASSERT_TRUE(key->QueryValue("PATH", &v));
    EXPECT_EQ(v.type, kRegSz);
    EXPECT_EQ(v.data, Sz("C:\\x"));
    // The empty name stands for the key's default value, which is found like a named one.
    ASSERT_TRUE(key->QueryValue("", &v));
    EXPECT_EQ(v.data, Sz("default"));
    // A name has to match as a whole; "Pat" is only the beginning of "Path".
    EXPECT_FALSE(key->QueryValue("Pat", &v));
  }
  EXPECT_TRUE(t->registry().OpenKey(kUser, "Software\\Vendor", RegAccess::kRead));  // a parent
  EXPECT_FALSE(t->registry().OpenKey(kUser, "Software\\Vend", RegAccess::kRead));
  // A doubled backslash in the middle leaves an empty key name, which is refused rather than
  // collapsed.
  EXPECT_FALSE(t->registry().OpenKey(kUser, "Software\\\\Vendor", RegAccess::kRead));
  EXPECT_FALSE(t->registry().OpenKey(kMachine, "Software\\Vendor", RegAccess::kRead));
}

TEST_P(RegistryContract, WritesReadBackAndKeepTheFirstSpelling) {
  auto t = Make();
  t->Seed(kMachine, "Software\\Help", "Old.hlp", "C:\\old");
  std::unique_ptr<RegistryKey> key;
  ASSERT_TRUE(t->registry().CreateKey(kMachine, "Software\\HELP", &key));
  key->SetStringValue("OLD.HLP", "C:\\new");
  key->SetStringValue("Suite.hlp", "C:\\Program Files\\Suite\\Help");
  key->SetStringValue("Euro", "\x80 caf\xe9 \xff");  // Windows-1252 round trip
  RegValue v;
  // The first key is still open here, so its writes have to be visible through a second key
  // without closing it.
  auto again = t->registry().OpenKey(kMachine, "software\\help", RegAccess::kRead);
  ASSERT_TRUE(again);
  ASSERT_TRUE(again->QueryValue("old.hlp", &v));
  EXPECT_EQ(v.data, Sz("C:\\new"));
  ASSERT_TRUE(again->QueryValue("euro", &v));
  EXPECT_EQ(v.data, Sz("\x80 caf\xe9 \xff"));
  // Stored is asked with the seeded spelling, although the writes went through "HELP" and
  // "OLD.HLP".
  EXPECT_EQ(t->Stored(kMachine, "Software\\Help", "Old.hlp"), "C:\\new");
  EXPECT_EQ(t->Stored(kMachine, "Software\\Help", "Suite.hlp"), "C:\\Program Files\\Suite\\Help");
}

TEST_P(RegistryContract, DwordValuesReadBackAsFourLittleEndianBytes) {
  auto t = Make();
  t->Seed(kMachine, "Software\\Uninstall\\X", "EstimatedSize", "old");
  std::unique_ptr<RegistryKey> key;
  ASSERT_TRUE(t->registry().CreateKey(kMachine, "Software\\Uninstall\\X", &key));
  key->SetDwordValue("estimatedsize", 0x0102a0ff);  // a string turns into a number
  key->SetDwordValue("NoModify", 1);
  RegValue v;
  auto again = t->registry().OpenKey(kMachine, "Software\\Uninstall\\X", RegAccess::kRead);
  ASSERT_TRUE(again);
  ASSERT_TRUE(again->QueryValue("EstimatedSize", &v));
  EXPECT_EQ(v.type, kRegDword);
  // The lowest byte comes first: 0x0102a0ff is kept as ff, a0, 02, 01.
  EXPECT_EQ(v.data, std::string("\xff\xa0\x02\x01", 4));
  ASSERT_TRUE(again->QueryValue("NOMODIFY", &v));
  // The length is given because a string built from the bare literal would end at its first zero,
  // after one byte.
  EXPECT_EQ(v.data, std::string("\x01\0\0\0", 4));
}

// What is read can be written back as it was, whatever its type: how an
// uninstall gives a replaced value back.
TEST_P(RegistryContract, ValuesOfEveryTypeAreWrittenBackAsRead) {
  // Lengths are explicit where the data holds zeros: "one", a zero, "two" and two zeros make 9
  // bytes. The empty binary value must still be found as a value, and the one-byte kRegNone entry
  // must come back without an added terminator.
  const RegValue values[] = {
      {kRegSz, Sz("C:\\Caf\xe9 \x80")},
      {kRegSz, std::string("a\0b\0", 4)},  // a zero inside
      {kRegExpandSz, Sz("%SystemRoot%\\help")},
      {kRegMultiSz, std::string("one\0two\0\0", 9)},
      {kRegBinary, std::string("\x01\xff\0", 3)},
      {kRegBinary, std::string(100, '\x5a')},  // longer than a line of the hive
      {kRegBinary, ""},
      {kRegDword, std::string("\x2a\0\0\0", 4)},
      {kRegQword, std::string("\1\0\0\0\0\0\0\x80", 8)},
      {kRegNone, "x"},
  };
  auto t = Make();
  // V0 already exists, so the first write replaces a value while the others create theirs.
  t->Seed(kMachine, "Software\\Help", "V0", "replaced");
  {
    // The inner block closes the writing key before the values are read through a new one.
    std::unique_ptr<RegistryKey> key;
    ASSERT_TRUE(t->registry().CreateKey(kMachine, "Software\\Help", &key));
    for (size_t i = 0; i < std::size(values); ++i)
      key->SetValue("V" + std::to_string(i), values[i]);
  }
  auto again = t->registry().OpenKey(kMachine, "Software\\Help", RegAccess::kRead);
  ASSERT_TRUE(again);
  for (size_t i = 0; i < std::size(values); ++i) {
    RegValue v;
    ASSERT_TRUE(again->QueryValue("V" + std::to_string(i), &v)) << i;
    EXPECT_EQ(v.type, values[i].type) << i;
    EXPECT_EQ(v.data, values[i].data) << i;
  }
}

TEST_P(RegistryContract, CreateKeyMakesParentsAndOpenKeyNeverCreates) {
  auto t = Make();
  EXPECT_FALSE(t->registry().OpenKey(kUser, "Software\\A\\B", RegAccess::kAll));
  // Asked twice, because a failed open that quietly made the key would let the second one succeed.
  EXPECT_FALSE(t->registry().OpenKey(kUser, "Software\\A\\B", RegAccess::kAll));
  std::unique_ptr<RegistryKey> key;
  ASSERT_TRUE(t->registry().CreateKey(kUser, "Software\\A\\B", &key));
  EXPECT_TRUE(t->registry().OpenKey(kUser, "software\\a", RegAccess::kRead));
  EXPECT_TRUE(t->registry().OpenKey(kUser, "Software\\A\\B", RegAccess::kAll));
  // `key` still holds the key made above. A refused CreateKey has to clear it, so that a caller
  // cannot go on writing to the earlier key.
  const Status malformed = t->registry().CreateKey(kUser, "Software\\\\B", &key);
  EXPECT_FALSE(malformed);
  EXPECT_NE(malformed.reason(), "") << "a refusal says why";
  EXPECT_FALSE(key);
}

TEST_P(RegistryContract, DeleteEmptyKeyTakesOnlyAKeyWithNothingInIt) {
  auto t = Make();
  t->Seed(kUser, "Software\\Full", "Name", "data");
  std::unique_ptr<RegistryKey> made;
  ASSERT_TRUE(t->registry().CreateKey(kUser, "Software\\A\\B", &made));
  // The key is closed before the deletions, so the results depend on what the keys contain and not
  // on an open handle.
  made.reset();
  EXPECT_FALSE(t->registry().DeleteEmptyKey(kUser, "Software\\A")) << "a key below it";
  EXPECT_FALSE(t->registry().DeleteEmptyKey(kUser, "Software\\Full")) << "a value in it";
  EXPECT_FALSE(t->registry().DeleteEmptyKey(kUser, "Software\\Missing"));
  EXPECT_TRUE(t->registry().DeleteEmptyKey(kUser, "software\\a\\b\\"));
  EXPECT_FALSE(t->registry().OpenKey(kUser, "Software\\A\\B", RegAccess::kRead));
  // Refused above while B was below it, the same call succeeds now that B is gone. Nested keys
  // therefore have to be deleted from the innermost outwards.
  EXPECT_TRUE(t->registry().DeleteEmptyKey(kUser, "Software\\A"));
  EXPECT_FALSE(t->registry().OpenKey(kUser, "Software\\A", RegAccess::kRead));
  EXPECT_EQ(t->Stored(kUser, "Software\\Full", "Name"), "data");
}

TEST_P(RegistryContract, ExpandStringsStayUnexpanded) {
  auto t = Make();
  t->Seed(kUser, "Environment", "Temp", "%USERPROFILE%\\Temp", kRegExpandSz);
  auto key = t->registry().OpenKey(kUser, "Environment", RegAccess::kRead);
  ASSERT_TRUE(key);
  RegValue v;
  ASSERT_TRUE(key->QueryValue("TEMP", &v));
  // The type has to survive along with the text, since it tells the reader that the %...% parts
  // are still to be expanded.
  EXPECT_EQ(v.type, kRegExpandSz);
  EXPECT_EQ(v.data, Sz("%USERPROFILE%\\Temp"));
}

TEST_P(RegistryContract, ReadAccessRefusesWrites) {
  auto t = Make();
  t->Seed(kUser, "Software\\V", "A", "1");
  auto key = t->registry().OpenKey(kUser, "Software\\V", RegAccess::kRead);
  ASSERT_TRUE(key);
  // A refused write raises an exception, unlike a refused open, which gives a null key.
  EXPECT_THROW(key->SetStringValue("A", "2"), Exception);
  EXPECT_EQ(t->Stored(kUser, "Software\\V", "A"), "1");
}

TEST_P(RegistryContract, UnwritableHiveRefusesFullAccessButReads) {
  auto t = Make();
  t->Seed(kMachine, "Software\\V", "A", "1");
  t->Seed(kUser, "Software\\V", "A", "1");
  // Seeding comes first because it has to write to the hive. GTEST_SKIP leaves the test at once,
  // so nothing below runs when the hive stays writable.
  if (!t->MakeReadOnly(kMachine)) GTEST_SKIP() << "cannot make a file read-only for root here";
  EXPECT_FALSE(t->registry().OpenKey(kMachine, "Software\\V", RegAccess::kAll));
  // CreateKey is refused for the existing key as well as the new one, since it would have to hand
  // out a key that can be written.
  for (const char* path : {"Software\\V", "Software\\New"}) {
    std::unique_ptr<RegistryKey> made;
    const Status created = t->registry().CreateKey(kMachine, path, &made);
    EXPECT_FALSE(created) << path;
    EXPECT_NE(created.reason(), "") << path << ": a refusal says why";
    EXPECT_FALSE(made) << path;
  }
  // The refused creation must not leave a key behind, not even one seen only in memory.
  EXPECT_FALSE(t->registry().OpenKey(kMachine, "Software\\New", RegAccess::kRead));
  EXPECT_EQ(t->Stored(kMachine, "Software\\V", "A"), "1");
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
  // In the 32-bit view, Software under the machine root leads to Software\Wow6432Node. Both
  // branches hold the same value name with different texts, so the text read shows which branch
  // was used.
  t->Seed(kMachine, "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion",
          "ProgramFilesDir", "C:\\Program Files (x86)");
  t->Seed(kMachine, "System\\Setup", "Native", "yes");
  t->Seed(kUser, kVersion, "Mine", "user");

  RegValue v;
  auto key = t->registry().OpenKey(kMachine, kVersion, RegAccess::kAll);
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->QueryValue("ProgramFilesDir", &v));
  EXPECT_EQ(v.data, Sz("C:\\Program Files (x86)"));
  // Only Software is redirected here: System\Setup was seeded at its plain path and is found
  // there.
  EXPECT_TRUE(t->registry().OpenKey(kMachine, "System\\Setup", RegAccess::kRead));
  EXPECT_TRUE(t->registry().OpenKey(kUser, kVersion, RegAccess::kRead));  // HKCU as it is

  std::unique_ptr<RegistryKey> made;
  ASSERT_TRUE(t->registry().CreateKey(kMachine, "Software\\Borland\\Delphi\\5.0", &made));
  made->SetStringValue("RootDir", "C:\\D5");
  EXPECT_EQ(t->Stored(kMachine, "Software\\Wow6432Node\\Borland\\Delphi\\5.0", "RootDir"), "C:\\D5");
  // Stored gives "" for a missing value, so this shows that the write did not also reach the
  // 64-bit branch.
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
  std::unique_ptr<RegistryKey> made;
  ASSERT_TRUE(t->registry().CreateKey(kMachine, "Software\\X", &made));
  made->SetStringValue("Y", "z");
  // Without the view, the path written through the registry and the stored path are the same.
  EXPECT_EQ(t->Stored(kMachine, "Software\\X", "Y"), "z");
}


TEST_P(RegistryContract, ProgramFilesOfThe32BitViewFromThe64BitBranch) {
  // A 64-bit prefix as Wine makes it without its 32-bit half: the 32-bit
  // branch has the key but not the folders.
  auto t = Make(/*wow64=*/true);
  const char kVersion[] = "Software\\Microsoft\\Windows\\CurrentVersion";
  t->Seed(kMachine, kVersion, "ProgramFilesDir", "C:\\Program Files");
  t->Seed(kMachine, kVersion, "ProgramFilesDir (x86)", "C:\\Program Files (x86)");
  t->Seed(kMachine, kVersion, "CommonFilesDir (x86)", "C:\\Program Files (x86)\\Common Files");
  // Seeding RunOnce makes its parent CurrentVersion exist in the 32-bit branch without any values,
  // so the key opens but the folder names are missing from it.
  t->Seed(kMachine, "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\RunOnce", "A",
          "1");
  auto key = t->registry().OpenKey(kMachine, kVersion, RegAccess::kAll);
  ASSERT_TRUE(key);
  RegValue v;
  ASSERT_TRUE(key->QueryValue("programfilesdir", &v));
  EXPECT_EQ(v.type, kRegSz);
  // The missing value is answered from the 64-bit branch's "ProgramFilesDir (x86)". Its plain
  // "ProgramFilesDir" would have given C:\Program Files, the wrong folder for a 32-bit program.
  EXPECT_EQ(v.data, Sz("C:\\Program Files (x86)"));
  ASSERT_TRUE(key->QueryValue("CommonFilesDir", &v));
  EXPECT_EQ(v.data, Sz("C:\\Program Files (x86)\\Common Files"));
  EXPECT_FALSE(key->QueryValue("ProgramFilesPath", &v));  // nothing else is borrowed

  // Where the 32-bit branch has its own value, that one is read.
  t->Seed(kMachine, "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir",
          "D:\\Apps32");
  // `key` was opened before this value was seeded, so the choice between the branches has to be
  // made at each query and not once at opening.
  ASSERT_TRUE(key->QueryValue("ProgramFilesDir", &v));
  EXPECT_EQ(v.data, Sz("D:\\Apps32"));
}

}  // namespace contract
}  // namespace testing
}  // namespace platform

#endif  // PLATFORM_TESTING_REGISTRY_CONTRACT_H_
