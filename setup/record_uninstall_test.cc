/*
 * Lays out by hand the record and the disk or registry state that a run, and then a user, could
 * leave, undoes that record, and checks what is left. Each test makes the record's folder, sets up
 * files or values, then passes journal lines to one fixture method, which writes them out, parses
 * them back and runs the uninstall, so parser and uninstall are exercised together. The files, the
 * registry and the plan are shared through the fixture. Links, permissions and files outside the
 * prefix are made directly on the host, where the results are also checked.
 */
#include "setup/record_uninstall.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/posix/wine_menu_builder.h"
#include "platform/testing/file_contents.h"
#include "platform/testing/memory_registry.h"
#include "setup/help_integration.h"
#include "setup/installed_program.h"
#include "setup/path_routines.h"
#include "setup/testing/run_fixture.h"

namespace setup {
namespace {

// Ends in a backslash, so a kept copy's name is appended directly; kRoot does not, and paths below
// it add their own.
const char kFolder[] = "C:\\windows\\Installer\\Product\\";
const char kRoot[] = "C:\\Program Files\\Product";
const std::string kEntryKey = UninstallKeyPath("Product");

// Records laid out byte by byte as a run leaves them, then undone.
class RecordUninstall : public testing::RunFixture {
 protected:
  // The folder kFolder has to exist by now; the tests make it first. `journal` holds only the
  // lines after the header, each with its own "\r\n", except where a test cuts the last one short
  // on purpose.
  UninstallResult Undo(const std::string& journal, bool allow_outside = false) {
    platform::testing::WriteWholeFile(files, RecordFile(kFolder),
                                      "Setup installation record 1\r\n" + journal);
    std::vector<RecordEntry> entries;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so do
    // not compile in a function that returns a result.
    EXPECT_TRUE(ReadRecord(files, kFolder, &entries));
    RunReport report;
    return UninstallRecorded(platform, plan, allow_outside, kFolder, entries, report);
  }
  // For what is done behind the platform's back: making links, renaming, changing permissions.
  std::string Host(const std::string& path) { return prefix.HostPath(path); }
  // The installation's folders, as its plan names them: deepest first.
  InstallationPlan plan = [] {
    // gtest builds a new fixture object for each test, so a test may change its plan, as the last
    // one does, without touching the others.
    InstallationPlan made;
    made.title = "Product";
    made.root = kRoot;
    made.folders = {std::string(kRoot) + "\\Samples\\Button", std::string(kRoot) + "\\Samples",
                    kRoot};
    return made;
  }();
  void Write(const std::string& path, const std::string& bytes) {
    platform::testing::WriteWholeFile(files, path, bytes);
  }
  std::string Read(const std::string& path) {
    return platform::testing::ReadWholeFile(files, path);
  }
};

// A "file" line is entered before the write and a "written" line once the file is closed, so a
// "file" line alone marks an unfinished write. half.bin then goes and over.txt gets 1.old back,
// with no look at their content.
TEST_F(RecordUninstall, AFileWhoseWriteNeverFinishedIsTheRunsWhateverItHolds) {
  ForceFolder(files, kFolder);
  Write("C:\\half.bin", "half of it");             // new, killed while written
  Write("C:\\over.txt", "half of the new");        // overwritten, killed while written
  Write(std::string(kFolder) + "1.old", "the user's");
  Write("C:\\done.txt", "changed by the user");    // written in full, changed since
  // A "file" line gives the path and the kept copy's name, empty where the file was new; "written"
  // gives path, size and CRC. done.txt was recorded with 3 bytes and now has 19, so it counts as
  // changed. The last line stops mid-path with no line end, and the record must still be readable.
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
  // Comparing the whole list also shows that never-made.txt, which has no file on disk, is not
  // reported as kept.
  EXPECT_EQ(result.kept, std::vector<std::string>{"C:\\done.txt"});
  // The record and the folders made for it are gone.
  EXPECT_FALSE(files.FolderExists("C:\\windows\\Installer"));
}

TEST_F(RecordUninstall, ValuesComeBackUnlessChangedSinceAndMadeKeysGoWhenEmpty) {
  using platform::RootKey;
  registry.SetString(RootKey::kLocalMachine, kWindowsHelpKey, "replaced", "C:\\mine\\");
  registry.SetString(RootKey::kLocalMachine, kWindowsHelpKey, "changed", "C:\\user's since\\");
  registry.SetString(RootKey::kLocalMachine, kWindowsHelpKey, "added", "C:\\ours\\");
  registry.SetString(RootKey::kLocalMachine, kEntryKey, "new", "C:\\ours\\");
  ForceFolder(files, kFolder);
  const std::string help = std::string("HKEY_LOCAL_MACHINE\\") + kWindowsHelpKey;
  const std::string entry = "HKEY_LOCAL_MACHINE\\" + kEntryKey;
  // A "value" line holds key, name, old type and data, then new type and data; "-" means there was
  // no old value, and %00 is the string's closing null. "added" still holds the recorded new data,
  // so it is deleted; "changed" does not, so it stays. The entry's key has a "key" line and is
  // empty once "new" is gone, so it goes too.
  Undo("key\t" + entry + "\r\n"
       "value\t" + entry + "\tnew\t-\t\t1\tC:\\ours\\%00\r\n"
       "value\t" + help + "\treplaced\t1\tC:\\mine\\%00\t1\tC:\\ours\\%00\r\n"
       "value\t" + help + "\tchanged\t-\t\t1\tC:\\ours\\%00\r\n"
       "value\t" + help + "\tadded\t-\t\t1\tC:\\ours\\%00\r\n");
  EXPECT_EQ(registry.GetString(RootKey::kLocalMachine, kWindowsHelpKey, "replaced"), "C:\\mine\\");
  EXPECT_EQ(registry.GetString(RootKey::kLocalMachine, kWindowsHelpKey, "changed"),
            "C:\\user's since\\");
  platform::RegValue value;
  EXPECT_FALSE(registry.GetValue(RootKey::kLocalMachine, kWindowsHelpKey, "added", &value));
  EXPECT_FALSE(registry.HasKey(RootKey::kLocalMachine, kEntryKey));
  EXPECT_TRUE(registry.HasKey(RootKey::kLocalMachine, kWindowsHelpKey)) << "not the run's";
}

// The old data has to survive escaping, parsing and restoring byte for byte. "%2A%00%00%00" must
// give the four bytes 2A 00 00 00, and a literal percent sign is written %25. "NoEnd" must come
// back as two bytes with no null added, and "Empty" as a value of type 3 with no data, which
// differs from having had no value.
TEST_F(RecordUninstall, ReplacedValuesOfEveryTypeComeBackWithTheirTypeAndBytes) {
  using platform::RootKey;
  struct Case {
    const char* name;
    const char* field_type;
    const char* field_data;  // as the record escapes it
    // Built with explicit lengths where the data has nulls, since a plain literal would stop at
    // the first one: "%WINDIR%\help" is 13 characters and its null makes 14.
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
    // The present value has to equal the recorded new data, or the uninstall would take it for the
    // user's change and leave it.
    registry.SetString(RootKey::kLocalMachine, kWindowsHelpKey, c.name, "C:\\ours\\");
    journal += std::string("value\tHKEY_LOCAL_MACHINE\\") + kWindowsHelpKey + "\t" + c.name +
               "\t" + c.field_type + "\t" + c.field_data + "\t1\tC:\\ours\\%00\r\n";
  }
  ForceFolder(files, kFolder);
  Undo(journal);
  for (const Case& c : cases) {
    platform::RegValue value;
    // Read raw, not as a string, so that the type and any inner or absent null can be compared.
    // ASSERT, as there is nothing to compare if the value is gone.
    ASSERT_TRUE(registry.GetValue(RootKey::kLocalMachine, kWindowsHelpKey, c.name, &value))
        << c.name;
    EXPECT_EQ(value.type, c.old.type) << c.name;
    EXPECT_EQ(value.data, c.old.data) << c.name;
  }
}

// Reads by host path, past the platform's file layer. A file that cannot be opened reads as empty,
// so a deleted one fails the comparison with its expected text.
std::string HostRead(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The user moved things and left links, or put something else there: what
// a link leads to is not the run's, and nothing of it is removed or written.
TEST_F(RecordUninstall, WhatALinkOrAnotherKindOfEntryStandsInForIsKeptAndListed) {
  namespace fs = std::filesystem;
  const std::string button = std::string(kRoot) + "\\Samples\\Button";
  const std::string ours = "ours";
  ForceFolder(files, kFolder);
  ForceFolder(files, button);
  ForceFolder(files, "C:\\users\\me\\Documents");
  Write(std::string(kRoot) + "\\Samples\\Button\\Main.pas", ours);
  Write(std::string(kRoot) + "\\notes.txt", ours);
  Write(std::string(kRoot) + "\\readme.txt", ours);
  Write(std::string(kFolder) + "1.old", "the user's readme");
  Write(std::string(kRoot) + "\\Help.hlp", ours);
  int64_t size = 0;
  // Taken while notes.txt is still a plain file. All the installation's files here hold the same
  // four bytes, so this one size and CRC serve for every "written" line.
  const uint32_t crc = FileCrc(files, std::string(kRoot) + "\\notes.txt", &size);
  char written[64];
  std::snprintf(written, sizeof written, "\t%lld\t%08x\r\n", static_cast<long long>(size), crc);
  // Outside the prefix: the Button folder moved to the host and linked.
  const std::string moved = prefix.folder() + "/../moved";
  // Main.pas keeps the recorded content at the far end of the link, so size and CRC still match;
  // only noticing the link on the way to it can save it.
  fs::rename(Host(button), moved);
  fs::create_directory_symlink(moved, Host(button));
  // Inside the prefix: the Samples folder's notes.txt now a link to a
  // document of the user's; readme.txt, which had a kept copy, a link to a
  // host file; Help.hlp replaced by a folder.
  Write("C:\\users\\me\\Documents\\notes.txt", ours);
  fs::remove(Host(std::string(kRoot) + "\\notes.txt"));
  fs::create_symlink(Host("C:\\users\\me\\Documents\\notes.txt"),
                     Host(std::string(kRoot) + "\\notes.txt"));
  const std::string host_file = prefix.folder() + "/../host.txt";
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // link is made.
  std::ofstream(host_file) << ours;
  fs::remove(Host(std::string(kRoot) + "\\readme.txt"));
  fs::create_symlink(host_file, Host(std::string(kRoot) + "\\readme.txt"));
  fs::remove(Host(std::string(kRoot) + "\\Help.hlp"));
  fs::create_directory(Host(std::string(kRoot) + "\\Help.hlp"));
  std::string journal;
  for (const char* name : {"Samples\\Button\\Main.pas", "notes.txt", "Help.hlp"}) {
    const std::string path = std::string(kRoot) + "\\" + name;
    journal += "file\t" + path + "\t\r\nwritten\t" + path + written;
  }
  const std::string readme = std::string(kRoot) + "\\readme.txt";
  // Entered last, with a kept copy: giving 1.old back through the link would overwrite the host
  // file.
  journal += "file\t" + readme + "\t1.old\r\nwritten\t" + readme + written;
  const UninstallResult result = Undo(journal);
  EXPECT_EQ(HostRead(moved + "/Main.pas"), ours);
  EXPECT_EQ(Read("C:\\users\\me\\Documents\\notes.txt"), ours);
  EXPECT_EQ(HostRead(host_file), ours);
  EXPECT_TRUE(fs::is_symlink(Host(button)));
  EXPECT_TRUE(fs::is_symlink(Host(readme)));
  EXPECT_TRUE(FolderThere(std::string(kRoot) + "\\Help.hlp"));
  // The reverse of the journal's order, as entries are undone from the last to the first.
  EXPECT_EQ(result.kept,
            (std::vector<std::string>{readme, std::string(kRoot) + "\\Help.hlp",
                                      std::string(kRoot) + "\\notes.txt",
                                      std::string(kRoot) + "\\Samples\\Button\\Main.pas"}));
}

// What would stop the uninstall halfway, run after run: each such file is
// kept and listed, or given back anyway, and the rest goes.
TEST_F(RecordUninstall, AFileThatCannotBeUndoneIsKeptAndTheRestGoesOn) {
  namespace fs = std::filesystem;
  const std::string root = kRoot;
  ForceFolder(files, kFolder);
  ForceFolder(files, root + "\\Samples\\Button");
  for (const char* name : {"locked.txt", "locked-over.txt", "given-back.txt", "still-ours.txt",
                           "plain.txt", "Samples\\Button\\Main.pas"}) {
    Write(root + "\\" + name, "ours");
  }
  int64_t size = 0;
  const uint32_t crc = FileCrc(files, root + "\\plain.txt", &size);
  char written[64];
  std::snprintf(written, sizeof written, "\t%lld\t%08x\r\n", static_cast<long long>(size), crc);
  Write(std::string(kFolder) + "1.old", "the user's locked");
  Write(std::string(kFolder) + "2.old", "the user's Main.pas");
  // A stopped uninstall gave given-back.txt back and deleted 3.old, then
  // still-ours.txt's 4.old went by hand.
  Write(root + "\\given-back.txt", "the user's given back");
  // With all write bits gone the files count as locked. POSIX would still let them be deleted,
  // since that depends on the folder's permissions, so their being kept rests on the file's own
  // mode being respected.
  for (const char* name : {"locked.txt", "locked-over.txt"}) {
    fs::permissions(Host(root + "\\" + name), fs::perms::owner_write | fs::perms::group_write |
                                                  fs::perms::others_write,
                    fs::perm_options::remove);
  }
  // Takes the folders as well as Main.pas, so giving 2.old back means making Samples\Button again.
  fs::remove_all(Host(root + "\\Samples"));
  // `copy` is the kept copy's name, empty for a new file. 3.old and 4.old are named but not on
  // disk: given-back.txt no longer matches its "written" line and is taken as already restored,
  // while still-ours.txt does match, has nothing to be restored from, and is kept and listed.
  struct Entry {
    const char* name;
    const char* copy;
  } entries[] = {{"plain.txt", ""},          {"locked.txt", ""},
                 {"locked-over.txt", "1.old"}, {"Samples\\Button\\Main.pas", "2.old"},
                 {"given-back.txt", "3.old"},  {"still-ours.txt", "4.old"}};
  std::string journal;
  for (const Entry& e : entries) {
    const std::string path = root + "\\" + e.name;
    journal += "file\t" + path + "\t" + e.copy + "\r\nwritten\t" + path + written;
  }
  const UninstallResult result = Undo(journal);
  EXPECT_FALSE(FileThere(root + "\\plain.txt"));
  EXPECT_EQ(Read(root + "\\locked.txt"), "ours");
  EXPECT_EQ(Read(root + "\\locked-over.txt"), "ours");
  // The copy is the only one left of the user's content while locked-over.txt cannot be given
  // back; 2.old, once used, is deleted.
  EXPECT_EQ(Read(std::string(kFolder) + "1.old"), "the user's locked") << "its copy stays";
  EXPECT_EQ(Read(root + "\\Samples\\Button\\Main.pas"), "the user's Main.pas");
  EXPECT_FALSE(FileThere(std::string(kFolder) + "2.old"));
  EXPECT_EQ(Read(root + "\\given-back.txt"), "the user's given back");
  EXPECT_EQ(Read(root + "\\still-ours.txt"), "ours");
  EXPECT_EQ(result.kept, (std::vector<std::string>{root + "\\still-ours.txt",
                                                   root + "\\locked-over.txt",
                                                   root + "\\locked.txt"}));
}

// A record is a file anybody who can write there can change: a line naming
// what the installation could not have written is listed and never acted on.
TEST_F(RecordUninstall, ALineNamingWhatTheInstallationNeverWroteIsRefused) {
  using platform::RootKey;
  namespace fs = std::filesystem;
  const std::string host_dir = prefix.folder() + "/../host";
  fs::create_directory(host_dir);
  std::ofstream(host_dir + "/victim.txt") << "the host's";
  const std::string victim = platform::posix::HostToDriveZ(host_dir + "/victim.txt");
  // The file lies in the prefix's own host folder but is named through drive Z:, and that must not
  // make it the installation's.
  const std::string hive = platform::posix::HostToDriveZ(prefix.folder() + "/user.reg");
  std::ofstream(prefix.folder() + "/user.reg") << "the hive";
  ForceFolder(files, kFolder);
  ForceFolder(files, kRoot);
  ForceFolder(files, "C:\\users\\me\\Documents\\Empty");
  Write("C:\\users\\me\\Documents\\precious.txt", "the user's");
  Write(std::string(kRoot) + "\\a.txt", "ours");
  Write(std::string(kFolder) + "1.old", "the user's a.txt");
  registry.SetString(RootKey::kLocalMachine, "Software\\Other", "v", "C:\\ours\\");
  std::unique_ptr<platform::RegistryKey> empty;
  ASSERT_TRUE(registry.CreateKey(RootKey::kLocalMachine, "Software\\Other\\Empty", &empty));
  empty.reset();
  const UninstallResult result = Undo(
      "folder\tC:\\users\\me\\Documents\\Empty\r\n"
      "folder\t" + platform::posix::HostToDriveZ(host_dir) + "\r\n"
      "file\t" + victim + "\t\r\n"
      "file\t" + hive + "\t\r\n"
      "file\t" + std::string(kRoot) + "\\a.txt\t..\\..\\..\\users\\me\\Documents\\precious.txt\r\n"
      "file\t" + std::string(kFolder) + "1.old\t\r\n"
      "file\t" + RecordFile(kFolder) + "\t\r\n"
      "key\tHKEY_LOCAL_MACHINE\\Software\\Other\\Empty\r\n"
      "value\tHKEY_LOCAL_MACHINE\\Software\\Other\tv\t1\tC:\\mine\\%00\t1\tC:\\ours\\%00\r\n");
  EXPECT_EQ(HostRead(host_dir + "/victim.txt"), "the host's");
  EXPECT_EQ(HostRead(prefix.folder() + "/user.reg"), "the hive");
  EXPECT_EQ(Read("C:\\users\\me\\Documents\\precious.txt"), "the user's");
  EXPECT_EQ(Read(std::string(kRoot) + "\\a.txt"), "ours");
  EXPECT_EQ(Read(std::string(kFolder) + "1.old"), "the user's a.txt");
  EXPECT_TRUE(FolderThere("C:\\users\\me\\Documents\\Empty"));
  EXPECT_TRUE(fs::exists(host_dir));
  EXPECT_EQ(registry.GetString(RootKey::kLocalMachine, "Software\\Other", "v"), "C:\\ours\\");
  EXPECT_TRUE(registry.HasKey(RootKey::kLocalMachine, "Software\\Other\\Empty"));
  // Five is the number of "file" lines; the refused folders, key and value add nothing to this
  // list.
  EXPECT_EQ(result.kept.size(), 5u);
  // Outside the prefix the installation writes only into a destination that
  // --allow-outside-prefix let through, and only there does its record act.
  plan.destinations.push_back({"[Paths] Host", platform::posix::HostToDriveZ(host_dir), true});
  const std::string made = platform::posix::HostToDriveZ(host_dir + "/made.txt");
  std::ofstream(host_dir + "/made.txt") << "ours";
  // The destination is in the plan, but without the option the file stays. The record's folder
  // still stands, as 1.old was left in it, so Undo can write a new record there.
  Undo("file\t" + made + "\t\r\n", false);
  EXPECT_TRUE(fs::exists(host_dir + "/made.txt"));
  Undo("file\t" + made + "\t\r\n", true);
  EXPECT_FALSE(fs::exists(host_dir + "/made.txt"));
  // Letting a destination through opens it only to files the record names; this neighbour is not
  // named in the last record.
  EXPECT_EQ(HostRead(host_dir + "/victim.txt"), "the host's");
}

}  // namespace
}  // namespace setup
