/*
 * Puts files or registry values in the state a run left them, writes a record by hand to match and
 * checks what UninstallRecorded makes of the two. Undo passes the record's text through
 * ReadRecord, so the real reader takes part, and it comes after everything the entries speak of is
 * in place.
 */
#include "setup/record_uninstall.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/file_contents.h"
#include "platform/testing/memory_registry.h"
#include "setup/path_routines.h"
#include "setup/testing/run_fixture.h"

namespace setup {
namespace {

const char kFolder[] = "C:\\windows\\Installer\\Product\\";

// Records laid out byte by byte as a run leaves them, then undone.
class RecordUninstall : public testing::RunFixture {
 protected:
  // Adds the header line itself, so `journal` holds entries alone, each a kind and its fields
  // parted by tabs.
  UninstallResult Undo(const std::string& journal) {
    platform::testing::WriteWholeFile(files, RecordFile(kFolder),
                                      "Setup installation record 1\r\n" + journal);
    std::vector<RecordEntry> entries;
    EXPECT_TRUE(ReadRecord(files, kFolder, &entries));
    RunReport report;
    return UninstallRecorded(platform, kFolder, entries, report);
  }
  void Write(const std::string& path, const std::string& bytes) {
    platform::testing::WriteWholeFile(files, path, bytes);
  }
  std::string Read(const std::string& path) {
    return platform::testing::ReadWholeFile(files, path);
  }
};

TEST_F(RecordUninstall, AFileWhoseWriteNeverFinishedIsTheRunsWhateverItHolds) {
  ForceFolder(files, kFolder);
  Write("C:\\half.bin", "half of it");             // new, killed while written
  // Has no "written" entry, but its "file" entry names 1.old, so UndoFile puts that copy's bytes
  // back.
  Write("C:\\over.txt", "half of the new");        // overwritten, killed while written
  Write(std::string(kFolder) + "1.old", "the user's");
  // Holds 19 bytes where its "written" entry says 3, and has no added lines to take out, so it
  // ends up in `kept`.
  Write("C:\\done.txt", "changed by the user");    // written in full, changed since
  // Two entries must come to nothing: never-made.txt has neither a file nor a copy, and the last
  // one breaks off after one field where ReadAccount wants three.
  const UninstallResult result = Undo(
      "folder\tC:\\windows\\Installer\r\n"
      "folder\tC:\\windows\\Installer\\Product\r\n"
      "file\tC:\\half.bin\t\r\n"
      "file\tC:\\over.txt\t1.old\r\n"
      "file\tC:\\done.txt\t\r\n"
      "written\tC:\\done.txt\t3\t352441c2\r\n"
      "file\tC:\\never-made.txt\t\r\n"
      "written\tC:\\cut sh");  // the kill came here
  EXPECT_FALSE(files.FileExists("C:\\half.bin"));
  EXPECT_EQ(Read("C:\\over.txt"), "the user's");
  EXPECT_EQ(Read("C:\\done.txt"), "changed by the user");
  EXPECT_EQ(result.kept, std::vector<std::string>{"C:\\done.txt"});
  // The record and the folders made for it are gone.
  EXPECT_FALSE(files.FolderExists("C:\\windows\\Installer"));
}

TEST_F(RecordUninstall, ValuesComeBackUnlessChangedSinceAndMadeKeysGoWhenEmpty) {
  using platform::RootKey;
  registry.SetString(RootKey::kLocalMachine, "Software\\Help", "replaced", "C:\\mine\\");
  registry.SetString(RootKey::kLocalMachine, "Software\\Help", "changed", "C:\\user's since\\");
  registry.SetString(RootKey::kLocalMachine, "Software\\Help", "added", "C:\\ours\\");
  // Values are undone before keys, so Made has lost this value and is empty when DeleteEmptyKey
  // comes to it.
  registry.SetString(RootKey::kLocalMachine, "Software\\Help\\Made", "new", "C:\\ours\\");
  ForceFolder(files, kFolder);
  // The six fields of a "value" entry are key, name, old type and data, new type and data. The
  // type "-" means there was no value; %00 is the zero that ends a string.
  Undo("key\tHKEY_LOCAL_MACHINE\\Software\\Help\\Made\r\n"
       "value\tHKEY_LOCAL_MACHINE\\Software\\Help\\Made\tnew\t-\t\t1\tC:\\ours\\%00\r\n"
       "value\tHKEY_LOCAL_MACHINE\\Software\\Help\treplaced\t1\tC:\\mine\\%00\t1\tC:\\ours\\%00\r\n"
       "value\tHKEY_LOCAL_MACHINE\\Software\\Help\tchanged\t-\t\t1\tC:\\ours\\%00\r\n"
       "value\tHKEY_LOCAL_MACHINE\\Software\\Help\tadded\t-\t\t1\tC:\\ours\\%00\r\n");
  EXPECT_EQ(registry.GetString(RootKey::kLocalMachine, "Software\\Help", "replaced"), "C:\\mine\\");
  EXPECT_EQ(registry.GetString(RootKey::kLocalMachine, "Software\\Help", "changed"),
            "C:\\user's since\\");
  platform::RegValue value;
  EXPECT_FALSE(registry.GetValue(RootKey::kLocalMachine, "Software\\Help", "added", &value));
  EXPECT_FALSE(registry.HasKey(RootKey::kLocalMachine, "Software\\Help\\Made"));
  EXPECT_TRUE(registry.HasKey(RootKey::kLocalMachine, "Software\\Help")) << "not the run's";
}

TEST_F(RecordUninstall, ReplacedValuesOfEveryTypeComeBackWithTheirTypeAndBytes) {
  using platform::RootKey;
  // Data with zeros inside needs its length given, since a plain literal would end at the first
  // zero: "one\0two\0\0" is 3+1+3+1+1 = 9 bytes.
  struct Case {
    const char* name;
    const char* field_type;
    const char* field_data;  // as the record escapes it
    platform::RegValue old;
  } cases[] = {
      {"Dword", "4", "%2A%00%00%00", {platform::kRegDword, std::string("\x2a\0\0\0", 4)}},
      {"Binary", "3", "%01%FF%00", {platform::kRegBinary, std::string("\x01\xff\0", 3)}},
      {"Expand", "2", "%25WINDIR%25\\help%00",
       {platform::kRegExpandSz, std::string("%WINDIR%\\help\0", 14)}},
      {"Multi", "7", "one%00two%00%00", {platform::kRegMultiSz, std::string("one\0two\0\0", 9)}},
      {"ZeroInside", "1", "a%00b%00", {platform::kRegSz, std::string("a\0b\0", 4)}},
      {"NoEnd", "1", "ab", {platform::kRegSz, "ab"}},
      {"Empty", "3", "", {platform::kRegBinary, ""}},
  };
  std::string journal;
  for (const Case& c : cases) {
    // Matches the new data in the value's entry, so UndoValue takes it for the run's and has to
    // put back the type as well as the bytes.
    registry.SetString(RootKey::kLocalMachine, "Software\\Help", c.name, "C:\\ours\\");
    journal += std::string("value\tHKEY_LOCAL_MACHINE\\Software\\Help\t") + c.name + "\t" +
               c.field_type + "\t" + c.field_data + "\t1\tC:\\ours\\%00\r\n";
  }
  ForceFolder(files, kFolder);
  Undo(journal);
  for (const Case& c : cases) {
    platform::RegValue value;
    // An old value of no bytes still has a type in its entry, not "-", so "Empty" must be set
    // again and not deleted.
    ASSERT_TRUE(registry.GetValue(RootKey::kLocalMachine, "Software\\Help", c.name, &value))
        << c.name;
    EXPECT_EQ(value.type, c.old.type) << c.name;
    EXPECT_EQ(value.data, c.old.data) << c.name;
  }
}

}  // namespace
}  // namespace setup
