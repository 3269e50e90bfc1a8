#include "setup/install_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/exception.h"
#include "platform/testing/temp_prefix.h"
#include "platform/testing/file_contents.h"

namespace setup {
namespace {

const char kFolder[] = "C:\\windows\\Installer\\Product\\";

class InstallRecordTest : public ::testing::Test {
 protected:
  // A missing record fails the test but still returns an empty list, so callers assert the size
  // before they index into it.
  std::vector<RecordEntry> Entries() {
    std::vector<RecordEntry> entries;
    EXPECT_TRUE(ReadRecord(prefix_.files(), kFolder, &entries));
    return entries;
  }
  void Write(const std::string& path, const std::string& bytes) {
    platform::testing::WriteWholeFile(prefix_.files(), path, bytes);
  }
  std::string Read(const std::string& path) {
    return platform::testing::ReadWholeFile(prefix_.files(), path);
  }

  // GoogleTest builds a new fixture for each test, so none sees another's record.
  platform::testing::TempPrefix prefix_;
};

TEST_F(InstallRecordTest, EntriesReadBackWhateverTheirBytes) {
  // The literal has 25 characters; a count of 26 takes in its terminating zero as well, and a
  // second zero is appended. A larger count would read past the array.
  const std::string awkward = std::string("tab\there\r\nline 100% caf\xe9\x01", 26) + '\0';
  {
    InstallRecord record(prefix_.files());
    record.Open(kFolder);
    record.IdeLineAdded("C:\\ide\\help.ohi", awkward);
    platform::RegValue old{platform::kRegExpandSz, "%x%" + std::string(1, '\0')};
    platform::RegValue set{platform::kRegSz, awkward};
    record.ValueToSet(platform::RootKey::kCurrentUser, "\\Software\\V", "N", &old, &set);
    // The key comes without the leading backslash the call above has; both must be recorded with
    // exactly one after the root's name.
    record.ValueToSet(platform::RootKey::kLocalMachine, "Software\\V", "", nullptr, nullptr);
  }
  const std::vector<RecordEntry> entries = Entries();
  // The folders made for the record come first, outermost first.
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[0].kind, "folder");
  EXPECT_EQ(entries[0].fields, std::vector<std::string>{"C:\\windows\\Installer"});
  EXPECT_EQ(entries[1].fields, std::vector<std::string>{"C:\\windows\\Installer\\Product"});
  EXPECT_EQ(entries[2].fields, (std::vector<std::string>{"C:\\ide\\help.ohi", awkward}));
  EXPECT_EQ(entries[3].fields,
            (std::vector<std::string>{"HKEY_CURRENT_USER\\Software\\V", "N", "2",
                                      "%x%" + std::string(1, '\0'), "1", awkward}));
  EXPECT_EQ(entries[4].fields, (std::vector<std::string>{"HKEY_LOCAL_MACHINE\\Software\\V", "",
                                                         "-", "", "-", ""}));
  // One entry a line: no byte of a field ends a line or parts fields.
  const std::string text = Read(RecordFile(kFolder));
  // Five entries and the format line make six.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
}

TEST_F(InstallRecordTest, AnOverwrittenFileIsKeptOnceAcrossInstallations) {
  const std::string mine = "C:\\users\\mine.txt";
  Write(mine, "the user's own");
  for (int run = 0; run < 2; ++run) {
    InstallRecord record(prefix_.files());
    record.Open(kFolder);
    record.FileToWrite(mine);
    Write(mine, "installed " + std::to_string(run));
  }
  const std::vector<RecordEntry> entries = Entries();
  // Two folder entries from the first run and one file entry from each run; the second run finds
  // the folders there and notes none.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[2].fields, (std::vector<std::string>{mine, "1.old"}));
  EXPECT_EQ(entries[3].fields, (std::vector<std::string>{mine, "="})) << "the first one's stands";
  EXPECT_EQ(Read(std::string(kFolder) + "1.old"), "the user's own");
}

TEST_F(InstallRecordTest, ALineCutShortByAKillIsNoEntryAndTheRecordGoesOn) {
  {
    InstallRecord record(prefix_.files());
    record.Open(kFolder);
    record.FolderToMake("C:\\one");
  }
  const std::string journal = RecordFile(kFolder);
  Write(journal, Read(journal) + "folder\tC:\\tw");
  // Two folders and "C:\one"; the tail has no line end and is not counted.
  ASSERT_EQ(Entries().size(), 3u);
  {
    InstallRecord record(prefix_.files());
    record.Open(kFolder);
    record.FolderToMake("C:\\three");
  }
  const std::vector<RecordEntry> entries = Entries();
  ASSERT_EQ(entries.size(), 5u);
  // Opening again completes the cut line, so it now counts as an entry although its path is only a
  // fragment.
  EXPECT_EQ(entries[3].fields, std::vector<std::string>{"C:\\tw"});  // ended, not glued on
  EXPECT_EQ(entries[4].fields, std::vector<std::string>{"C:\\three"});
}

TEST_F(InstallRecordTest, AJournalKilledInItsFirstLineStartsAgainAndAStrangerIsRefused) {
  {
    InstallRecord first(prefix_.files());
    first.Open(kFolder);
  }
  const std::string journal = RecordFile(kFolder);
  Write(journal, "Setup instal");
  {
    InstallRecord record(prefix_.files());
    record.Open(kFolder);
  }
  // The restarted journal holds just its format line: both folders exist already, so no folder
  // entry is added.
  EXPECT_TRUE(Entries().empty());
  Write(journal, "somebody else's file\r\n");
  InstallRecord record(prefix_.files());
  EXPECT_THROW(record.Open(kFolder), platform::Exception);
  // The refusal must come before anything is written.
  EXPECT_EQ(Read(journal), "somebody else's file\r\n");
}

// Only a whole header makes a record to undo: one that is empty, cut in
// its first line, or whose line ends lost their CR is damaged, and reading
// it fails as a wrong header does (the uninstall then removes nothing).
TEST_F(InstallRecordTest, ARecordWithoutAWholeFirstLineIsNoRecord) {
  for (const std::string& text :
       {std::string(), std::string("Setup instal"), std::string("Setup installation record 1\r"),
        std::string("Setup installation record 1\nfile\tC:\\a.txt\t\n")}) {
    SCOPED_TRACE(text);
    prefix_.files().CreateFolder("C:\\windows\\Installer");
    prefix_.files().CreateFolder(kFolder);
    Write(RecordFile(kFolder), text);
    std::vector<RecordEntry> entries;
    EXPECT_THROW(ReadRecord(prefix_.files(), kFolder, &entries), platform::Exception);
  }
}

// A record over many installations is megabytes, read in pieces of 1 MiB:
// a line and its end are found wherever a piece ends.
TEST_F(InstallRecordTest, ALongRecordReadsBackWhereverItsPiecesEnd) {
  const std::string mine = "C:\\users\\mine.txt";
  Write(mine, "installed by an earlier run");
  InstallRecord(prefix_.files()).Open(kFolder);  // the folder
  const std::string header = "Setup installation record 1\r\n";
  const std::string line = "file\t" + mine + "\t";
  // Where the file line's CR falls: the last byte of the first piece, the
  // first of the second, the LF the last of the first, and past it.
  for (size_t cr : {(1u << 20) - 1, 1u << 20, (1u << 20) - 2, (1u << 20) + 1}) {
    SCOPED_TRACE(cr);
    const std::string pad_start = "folder\tC:\\";
    const size_t pad = cr - line.size() - header.size() - pad_start.size() - 2;
    Write(RecordFile(kFolder), header + pad_start + std::string(pad, 'a') + "\r\n" + line +
                                   "\r\nfolder\tC:\\end\r\n");
    const std::vector<RecordEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].kind, "file");
    EXPECT_EQ(entries[1].fields, (std::vector<std::string>{mine, ""}));
    EXPECT_EQ(entries[2].fields, std::vector<std::string>{"C:\\end"});
    {
      InstallRecord record(prefix_.files());
      record.Open(kFolder);
      record.FileToWrite(mine);  // known: no copy of the run's own file
    }
    EXPECT_EQ(Entries().back().fields, (std::vector<std::string>{mine, "="}));
  }
}

TEST(InstallationDataFolder, IsNamedAfterTheTitle) {
  platform::testing::TempPrefix prefix;
  struct Case {
    std::string title, folder;
  } cases[] = {
      {"Tavra Suite v1.3 (D5)", "C:\\windows\\Installer\\Tavra Suite v1.3 (D5)\\"},
      {"a/b:c*?\"<>|d", "C:\\windows\\Installer\\a_b_c______d\\"},
      {" dots... ", "C:\\windows\\Installer\\dots\\"},
      {"", "C:\\windows\\Installer\\Setup\\"},
      {"..", "C:\\windows\\Installer\\Setup\\"},
      {"\\", "C:\\windows\\Installer\\Setup\\"},
  };
  // Each forbidden character becomes one underscore, so the six between "c" and "d" give six;
  // outer spaces and dots are dropped, and a title with nothing usable left falls back to "Setup".
  for (const Case& c : cases) {
    EXPECT_EQ(InstallationDataFolder(prefix.files(), c.title), c.folder) << c.title;
  }
}

}  // namespace
}  // namespace setup
