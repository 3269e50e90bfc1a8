#include "archive/zlb_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/zlb_format.h"
#include "archive/zlb_messages.h"
#include "archive/zlb_writer.h"
#include "archive/zlib_archive.h"
#include "platform/exception.h"
#include "platform/testing/temp_prefix.h"

namespace archive {
namespace {

std::string Failure(platform::FileSystem& fs, const std::string& path) {
  try {
    TestArchive(fs, path);
  } catch (const platform::Exception& e) {
    return e.Message();
  }
  return "";
}

TEST(TestArchiveTest, ChecksEveryContentAndWritesNothing) {
  platform::testing::TempPrefix prefix;
  auto& fs = prefix.files();
  auto archive = [](uint32_t second_crc_xor, const std::string& second_path) {
    std::string a = BuildZlb({false, 9, false, 9}, [&](ZlbWriter& w) {
      w.AddBytes("a.txt", "\\D5\\", "first", {false, 9});
      w.AddBytes("b.txt", second_path, "second", {true, 0});
    });
    size_t crc_at = a.size() - kTrailerSize - kEntrySize + 524;
    auto* p = reinterpret_cast<uint8_t*>(&a[crc_at]);
    zlb_detail::PutU32(p, zlb_detail::GetU32(p) ^ second_crc_xor);
    ResealZlb(&a);
    return a;
  };
  struct {
    const char* what;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"good", archive(0, "\\Help\\"), ""},
      {"content differs from its CRC", archive(1, "\\Help\\"), FileIsCorrupt(1)},
      {"folder leaves the destination", archive(0, "\\..\\"), FileIsCorrupt(1)},
      {"damaged archive", archive(0, "\\Help\\").substr(1), kArchiveCorrupted},
  };
  for (const auto& c : cases) {
    fs.CreateFile("C:\\t.zlb")->Write(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(c.expected, Failure(fs, "C:\\t.zlb")) << c.what;
    EXPECT_FALSE(fs.FolderExists("C:\\D5")) << c.what;
    EXPECT_FALSE(fs.FolderExists("C:\\Help")) << c.what;
  }
  EXPECT_EQ(kArchiveNotFound, Failure(fs, "C:\\missing.zlb"));
}

// Whatever the check refuses, extraction refuses, at the same entry, and the
// reverse: an archive that passes the check extracts.
TEST(TestArchiveTest, OneRuleForCheckAndExtraction) {
  platform::testing::TempPrefix prefix;
  auto& fs = prefix.files();
  struct Entry {
    std::string name, path;
  };
  struct {
    std::vector<Entry> entries;  // after a good first entry
    int refused;                 // index of the entry refused, -1 for none
  } cases[] = {
      {{{"a\x01b", ""}}, 1},
      {{{"a<b", ""}}, 1},
      {{{"a>b", ""}}, 1},
      {{{"a:b", ""}}, 1},
      {{{"a\"b", ""}}, 1},
      {{{"a|b", ""}}, 1},
      {{{"a?b", ""}}, 1},
      {{{"a*b", ""}}, 1},
      {{{"a/b", ""}}, 1},
      {{{"", ""}}, 1},
      {{{".", ""}}, 1},
      {{{"...", ""}}, 1},
      {{{" ", ""}}, 1},
      {{{"name.", ""}}, 1},  // Windows would drop the period
      {{{"name ", ""}}, 1},
      {{{"x", "\\C:\\x\\"}}, 1},  // a drive inside a folder
      {{{"x", "\\a\tb\\"}}, 1},
      {{{"x", "\\...\\"}}, 1},
      {{{"x", "\\ \\"}}, 1},
      {{{"x", "\\a*\\"}}, 1},
      {{{"x", "\\..\\"}}, 1},
      {{{"x", "D5\\"}}, 1},
      // Device names, which Windows opens as the device in any folder, with
      // any extension, in any letter case.
      {{{"CON", ""}}, 1},
      {{{"con.txt", "\\D5\\"}}, 1},
      {{{"Nul", ""}}, 1},
      {{{"aux.tar.gz", ""}}, 1},
      {{{"PRN .log", ""}}, 1},
      {{{"COM1", ""}}, 1},
      {{{"lpt9.txt", ""}}, 1},
      {{{"COM\xB9", ""}}, 1},  // a superscript one counts as a digit
      {{{"x", "\\D5\\Con\\"}}, 1},
      {{{"x", "\\LPT1.dir\\Sub\\"}}, 1},
      // A file and a folder of one name, in either order, in any letter case.
      {{{"Docs", "\\D5\\"}, {"x", "\\d5\\DOCS\\"}}, 2},
      {{{"x", "\\D5\\Sub\\"}, {"sub", "\\D5\\"}}, 2},
      {{{"E5", ""}, {"x", "\\E5\\"}}, 2},
      // What Windows holds as given passes both.
      {{{"x..y", "\\a..b\\"}, {" lead", ""}, {"a b.txt", "\\\\Help\\\\Sub\\"}}, -1},
      {{{"\xC4\xD6.txt", "/D5/"}, {"first.txt", "\\D5\\"}}, -1},  // and one file twice
      // Names that only begin like a device's.
      {{{"CONSOLE.txt", "\\COM10\\"}, {"com", "\\Nul-x\\"}, {"xnul.txt", "\\LPT\\"}}, -1},
  };
  for (const auto& c : cases) {
    std::string bytes = BuildZlb({true, 9, false, 9}, [&](ZlbWriter& w) {
      w.AddBytes("first.txt", "\\D5\\", "first", {false, 9});
      for (const Entry& e : c.entries) w.AddBytes(e.name, e.path, "content", {false, 9});
    });
    const std::string what = c.entries.back().name + " in " + c.entries.back().path;
    fs.CreateFile("C:\\t.zlb")->Write(bytes.data(), bytes.size());
    const std::string expected = c.refused < 0 ? "" : FileIsCorrupt(c.refused);
    EXPECT_EQ(expected, Failure(fs, "C:\\t.zlb")) << what;
    TZLBArchive reader(fs);
    reader.ExtractWithPath = true;
    reader.OpenArchive("C:\\t.zlb");
    std::string extracted;
    try {
      reader.ExtractAll("C:\\Dest" + std::to_string(&c - cases));
    } catch (const platform::Exception& e) {
      extracted = e.Message();
    }
    EXPECT_EQ(expected, extracted) << what;
  }
}

}  // namespace
}  // namespace archive
