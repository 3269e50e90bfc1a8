/*
 * Tests the archive builder mostly by decoding what it wrote. One test turns a folder tree into an
 * archive and lists it through TZLBArchive; another pushes names, folders and levels to the edge
 * of what the format holds. BuildZlb makes the archives in memory, and the tree test then puts the
 * bytes into the fixture's temporary file system, since the reader opens files by path. The glob
 * matcher has its own test because the tree test relies on it to choose each file's mode.
 */
#include "archive/zlb_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/zlb_check.h"
#include "archive/zlib_archive.h"
#include "platform/exception.h"
#include "platform/testing/temp_prefix.h"

namespace archive {
namespace {

using ::testing::ElementsAre;

TEST(MatchesGlobTest, Cases) {
  struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.bin", "data.bin", true},   {"*.bin", "DATA.BIN", true}, {"*.bin", "data.bin.txt", false},
      {"?.txt", "a.txt", true},      {"?.txt", "ab.txt", false},  {"*", "", true},
      {"a*b*c", "axxbyyc", true},    {"a*b*c", "axxbyy", false},  {"*.*", "noext", false},
      {"help*", "Help.hlp", true},   {"", "x", false},            {"**x", "aax", true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.match, MatchesGlob(c.pattern, c.name)) << c.pattern << " " << c.name;
}

class WriterTest : public ::testing::Test {
 protected:
  void Put(const std::string& path, const std::string& bytes) {
    prefix_.files().CreateFile(path)->Write(bytes.data(), bytes.size());
  }
  platform::testing::TempPrefix prefix_;
};

TEST_F(WriterTest, FolderTreeGivesFilePathsAndModes) {
  auto& fs = prefix_.files();
  fs.CreateFolder("C:\\Mod");
  fs.CreateFolder("C:\\Mod\\D5");
  fs.CreateFolder("C:\\Mod\\D5\\Sub");
  // C:\Mod\Empty holds no file, so it must leave no trace in the listing: only files become
  // entries.
  fs.CreateFolder("C:\\Mod\\Empty");
  // b is created before a, so the expected listing proves that entries follow the names and not
  // the order of creation.
  Put("C:\\Mod\\b.txt", "b");
  Put("C:\\Mod\\a.bin", "a");
  Put("C:\\Mod\\D5\\c.txt", "c");
  Put("C:\\Mod\\D5\\Sub\\d.txt", "d");
  std::string bytes = BuildZlb({}, [&](ZlbWriter& w) {
    w.AddFolder(fs, "C:\\Mod\\", [](const std::string& name) {
      return MatchesGlob("*.bin", name) ? ZlbEntryMode{true, 0} : ZlbEntryMode{false, 1};
    });
  });
  Put("C:\\m.zlb", bytes);
  archive::TZLBArchive r(fs);
  r.OpenArchive("C:\\m.zlb");
  std::vector<std::string> listed;
  archive::TZLBEntry e;
  for (int i = 0; i < r.Count(); ++i) {
    r.GetEntry(i, e);
    listed.push_back(e.FilePath.str() + e.FileName.str() + (e.Stored ? " stored" : " level " + std::to_string(e.Level)));
  }
  EXPECT_THAT(listed, ElementsAre("a.bin stored", "b.txt level 1", "\\D5\\c.txt level 1",
                                  "\\D5\\Sub\\d.txt level 1"));
  archive::TestArchive(fs, "C:\\m.zlb");  // every CRC as written
}

TEST_F(WriterTest, RefusesWhatTheFormatCannotHold) {
  struct {
    const char* what;
    std::function<void(ZlbWriter&)> fill;
  } cases[] = {
      {"name of 256 characters", [](ZlbWriter& w) { w.AddBytes(std::string(256, 'n'), "", "", {}); }},
      {"folder of 256 characters", [](ZlbWriter& w) { w.AddBytes("n", std::string(256, 'p'), "", {}); }},
      {"level 10", [](ZlbWriter& w) { w.AddBytes("n", "", "", {false, 10}); }},
  };
  for (const auto& c : cases) EXPECT_THROW(BuildZlb({}, c.fill), platform::Exception) << c.what;
  // Both texts have the greatest accepted length, one below the refused 256. The directory is
  // plain, so the first record can be decoded straight from the bytes at DirectoryOffset, with
  // nothing to inflate.
  std::string at_limit = BuildZlb({false, 9, false, 9}, [](ZlbWriter& w) {
    w.AddBytes(std::string(255, 'n'), std::string(255, 'p'), "", {});
  });
  const auto* bytes = reinterpret_cast<const uint8_t*>(at_limit.data());
  archive::TZLBEntry e = archive::DecodeEntry(
      bytes + archive::DecodeTrailer(bytes + at_limit.size() - archive::kTrailerSize).DirectoryOffset);
  EXPECT_EQ(std::string(255, 'n'), e.FileName.str());
  EXPECT_EQ(std::string(255, 'p'), e.FilePath.str());
}

}  // namespace
}  // namespace archive
