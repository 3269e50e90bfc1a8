/*
 * Runs the shared contract suite against the in-memory registry, then checks what the suite's
 * interface does not cover: the helpers. Those tests seed values with the helpers, act through an
 * opened or created key, and look at the result with GetString, GetValue and the write log.
 * Seeding is not logged, so the log holds just what went through a key.
 */
#include "platform/testing/memory_registry.h"

#include <gtest/gtest.h>

#include "platform/exception.h"
#include "platform/testing/registry_contract.h"

namespace platform {
namespace testing {
namespace {

const char kKey[] = "Software\\Vendor\\App";

// The behaviour shared with the hive-backed registry: the contract suite.
class MemoryUnderTest : public RegistryUnderTest {
 public:
  explicit MemoryUnderTest(bool wow64) : reg_(wow64) {}
  Registry& registry() override { return reg_; }
  void Seed(RootKey root, const std::string& path, const std::string& name,
            const std::string& text, uint32_t type) override {
    // Seeds by stored path, so a test under the view must spell out Wow6432Node itself to reach
    // the 32-bit side.
    reg_.SetString(root, path, name, text, type);
  }
  bool MakeReadOnly(RootKey root) override {
    reg_.SetReadOnly(root, true);
    return true;
  }
  std::string Stored(RootKey root, const std::string& path, const std::string& name) override {
    // Reads past the view as well, showing where a write really landed.
    return reg_.GetString(root, path, name);
  }

 private:
  MemoryRegistry reg_;
};

INSTANTIATE_TEST_SUITE_P(
    Memory, RegistryContract, ::testing::Values(RegistryFactory([](bool wow64) {
      // Each call builds a fresh registry, so no state passes from one contract test to the next.
      return std::unique_ptr<RegistryUnderTest>(new MemoryUnderTest(wow64));
    })));

// The helpers tests use to set up and inspect it.

TEST(MemoryRegistry, HelpersStoreEveryTypeAndReadItBack) {
  MemoryRegistry reg;
  reg.SetString(RootKey::kLocalMachine, kKey, "Path", "C:\\x");
  reg.SetString(RootKey::kLocalMachine, kKey, "Expand", "%TEMP%", kRegExpandSz);
  reg.SetDword(RootKey::kLocalMachine, kKey, "Count", 0x01020304);
  // The length is given because the data starts with a zero byte, where a plain C string would
  // end.
  reg.SetValue(RootKey::kLocalMachine, kKey, "Blob", kRegBinary, std::string("\0\xff", 2));

  RegValue v;
  // Key and value are both asked for in another letter case than they were stored in.
  ASSERT_TRUE(reg.GetValue(RootKey::kLocalMachine, "software\\VENDOR\\app", "path", &v));
  EXPECT_EQ(v.type, kRegSz);
  // Four characters and the terminating zero that SetString added.
  EXPECT_EQ(v.data, std::string("C:\\x\0", 5));
  EXPECT_EQ(reg.GetString(RootKey::kLocalMachine, kKey, "EXPAND"), "%TEMP%");
  ASSERT_TRUE(reg.GetValue(RootKey::kLocalMachine, kKey, "Count", &v));
  // 0x01020304 is stored with its lowest byte first.
  EXPECT_EQ(v.data, std::string("\x04\x03\x02\x01", 4));
  ASSERT_TRUE(reg.GetValue(RootKey::kLocalMachine, kKey, "Blob", &v));
  EXPECT_EQ(v.type, kRegBinary);
  EXPECT_EQ(v.data, std::string("\0\xff", 2));
  // The two roots are separate trees, so the same path under the other one finds nothing.
  EXPECT_FALSE(reg.GetValue(RootKey::kCurrentUser, kKey, "Path", &v));
  // No value was ever stored here; the key exists as a parent of App.
  EXPECT_TRUE(reg.HasKey(RootKey::kLocalMachine, "Software\\Vendor"));
}

TEST(MemoryRegistry, HelpersUseStoredPathsUnderTheView) {
  MemoryRegistry reg(/*wow64=*/true);
  reg.SetString(RootKey::kLocalMachine, "Software\\Wow6432Node\\V", "X", "32");
  reg.SetString(RootKey::kLocalMachine, "Software\\V", "X", "64");
  // Opened by the program's path, which the view turns into Software\Wow6432Node\V. The write of Y
  // below must land there and leave the stored Software\V alone.
  auto key = reg.OpenKey(RootKey::kLocalMachine, "Software\\V", RegAccess::kAll);
  ASSERT_TRUE(key);
  key->SetStringValue("Y", "new");
  EXPECT_EQ(reg.GetString(RootKey::kLocalMachine, "Software\\Wow6432Node\\V", "Y"), "new");
  EXPECT_EQ(reg.GetString(RootKey::kLocalMachine, "Software\\V", "Y"), "");
  // The log gives the stored path, and the two seeded X values are absent from it.
  EXPECT_EQ(reg.writes(),
            std::vector<std::string>{"HKLM\\Software\\Wow6432Node\\V\\Y=new"});
}

TEST(MemoryRegistry, FailedValueWriteRaisesAndKeepsTheOldValue) {
  MemoryRegistry reg;
  reg.SetString(RootKey::kCurrentUser, kKey, "Name", "old");
  // Marked in another letter case than both the stored "Name" and the "name" written below; all
  // three mean the same value.
  reg.FailValueWrite(RootKey::kCurrentUser, kKey, "NAME");
  std::unique_ptr<RegistryKey> key;
  // The mark blocks the value, not the key, so this still succeeds.
  ASSERT_TRUE(reg.CreateKey(RootKey::kCurrentUser, kKey, &key));
  EXPECT_THROW(key->SetStringValue("name", "new"), Exception);
  EXPECT_EQ(reg.GetString(RootKey::kCurrentUser, kKey, "Name"), "old");
  key->SetStringValue("Other", "fine");  // only the chosen value fails
  // Just "Other": the refused write left no line.
  EXPECT_EQ(reg.writes().size(), 1u);
}

TEST(MemoryRegistry, ReadOnlyRootRefusesWritesAfterTheKeyWasOpened) {
  MemoryRegistry reg;
  reg.SetString(RootKey::kLocalMachine, kKey, "A", "1");
  auto key = reg.OpenKey(RootKey::kLocalMachine, kKey, RegAccess::kAll);
  ASSERT_TRUE(key);
  // The key was opened as writable, so the refusal below can come only from the root's flag, read
  // at each write.
  reg.SetReadOnly(RootKey::kLocalMachine, true);
  EXPECT_THROW(key->SetStringValue("A", "2"), Exception);
  EXPECT_EQ(reg.GetString(RootKey::kLocalMachine, kKey, "A"), "1");
  reg.SetReadOnly(RootKey::kLocalMachine, false);
  // The same key works again once the flag is cleared; it need not be reopened.
  key->SetStringValue("A", "2");
  EXPECT_EQ(reg.GetString(RootKey::kLocalMachine, kKey, "A"), "2");
}

}  // namespace
}  // namespace testing
}  // namespace platform
