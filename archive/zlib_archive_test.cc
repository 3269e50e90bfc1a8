/*
 * Runs the reader on archives that ZlbWriter builds in memory and checks the files, event
 * sequences and exception texts that result. The usual path is to build, perhaps patch a field,
 * put the bytes at C:\arc.zlb in a temporary file system, open, extract and read the files back.
 * Patching an entry needs a plain directory, where fields sit at fixed offsets, and a fresh
 * archive CRC, or opening fails before the field matters. Wrappers around the file system make a
 * chosen open or write fail, and symbolic links made on the host test that entries stay below the
 * destination.
 */
#include "archive/zlib_archive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "archive/zlb_writer.h"
#include "platform/exception.h"
#include "platform/testing/file_contents.h"
#include "platform/testing/forwarding_file_system.h"
#include "platform/testing/read_recording_file.h"
#include "platform/testing/temp_prefix.h"

namespace archive {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

const ZlbEntryMode kDeflate{false, 9};
const ZlbEntryMode kStore{true, 0};
// The values follow ZlbLayout's field order: compress_directory, directory_level, empty_prefix,
// prefix_level. kPlain is the layout for tests that patch entry records.
const ZlbLayout kCompressed{true, 9, false, 9};
const ZlbLayout kPlain{false, 9, false, 9};
const char kArc[] = "C:\\arc.zlb";

// Steps by 7 a byte and by one more after each 251 bytes, so that blocks do not repeat and a
// misplaced or doubled one shows. Byte 251 is (1757 + 1) & 0xFF = 222. A byte differs from the one
// 4096 later by 16 or 17, and from the one 65536 later by 5 or 6.
std::string Pattern(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>((i * 7 + i / 251) & 0xFF));
  return s;
}

// Offsets into an archive held in memory.
size_t TrailerAt(const std::string& a) { return a.size() - kTrailerSize; }
// Needs at least kTrailerSize bytes: with fewer, the subtraction in TrailerAt would wrap around to
// a huge offset.
TZLBTrailer TrailerOf(const std::string& a) {
  return DecodeTrailer(reinterpret_cast<const uint8_t*>(a.data() + TrailerAt(a)));
}
// Overwrites four bytes in place, so `at` + 4 must not pass the end of the string. A change before
// the trailer also needs ResealZlb afterwards; one inside the trailer does not, as the CRC leaves
// the trailer out.
void PutU32At(std::string* a, size_t at, uint32_t v) {
  zlb_detail::PutU32(reinterpret_cast<uint8_t*>(&(*a)[at]), v);
}
// Field `field` of entry `i` of a plain directory.
size_t EntryField(const std::string& a, int i, size_t field) {
  // In a compressed directory this offset would hit zlib data instead of a field. For entry 1 and
  // field 512, its FileSize, the result is DirectoryOffset + 530 + 512.
  return static_cast<size_t>(TrailerOf(a).DirectoryOffset) + i * kEntrySize + field;
}

// Gives each test its own temporary file system and an event log. The log is shared by all readers
// of a test, so a test clears it, or attaches Record late, when only part of the events matter.
class ArchiveTest : public ::testing::Test {
 protected:
  platform::FileSystem& fs() { return prefix_.files(); }

  void Put(const std::string& path, const std::string& bytes) {
    platform::testing::WriteWholeFile(fs(), path, bytes);
  }
  std::string Get(const std::string& path) { return platform::testing::ReadWholeFile(fs(), path); }
  std::vector<std::string> Listing(const std::string& pattern) {
    std::vector<std::string> names;
    platform::FindData d;
    auto h = fs().FindFirst(pattern, platform::kAttrDirectory, &d);
    // FindFirst has already filled `d` with the first match, so the body runs before Next is
    // called; a null handle means that nothing matched.
    for (bool more = h != nullptr; more; more = h->Next(&d))
      if (d.name != "." && d.name != "..") names.push_back(d.name);
    return names;
  }
  // Records every event as one line.
  void Record(TZLBArchive& r) {
    // While no archive is open the text is the empty archive name, which gives the line "P  0"
    // with two spaces that marks a close in the expected logs.
    r.OnProgress = [this](const std::string& msg, int pct) {
      log_.push_back("P " + msg + " " + std::to_string(pct));
    };
    r.OnTotalProgress = [this](int pct) { log_.push_back("T " + std::to_string(pct)); };
    r.OnFileExtracted = [this](const std::string& f) { log_.push_back("F " + f); };
    // Asking for the count inside the handler also shows that the directory is already loaded when
    // the event fires.
    r.OnArchiveOpened = [this](TZLBArchive& s) {
      log_.push_back("O " + std::to_string(s.Count()));
    };
  }
  // Runs `f` and returns the text it raised ("" when it raised nothing).
  static std::string Failure(const std::function<void()>& f) {
    // Only platform::Exception is caught, so an exception of another kind escapes and fails the
    // test. A WriteFailure arrives here as well, but only its message is returned, not its reason.
    try {
      f();
    } catch (const platform::Exception& e) {
      return e.Message();
    }
    return "";
  }

  platform::testing::TempPrefix prefix_;
  std::vector<std::string> log_;
};

// --- Layouts ---------------------------------------------------------------

struct LayoutCase {
  const char* name;
  ZlbLayout layout;
  uint8_t directory_header;  // second byte of the directory stream; 0 for plain
  // Where the first entry's data must start: 0, or 41 when the empty archive's 8-byte stream and
  // 33-byte trailer stand in front.
  int32_t first_offset;
};

class LayoutTest : public ArchiveTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTest, EveryLayoutExtractsByteForByte) {
  const LayoutCase& c = GetParam();
  // 10000 bytes take three progress steps (4096, 4096, 1808) yet fit one output buffer; 9000 equal
  // bytes make a stored entry easy to find unchanged in the archive.
  const std::string big = Pattern(10000), text(9000, 'x');
  std::string a = BuildZlb(c.layout, [&](ZlbWriter& w) {
    w.AddBytes("big.bin", "\\D5\\", big, kDeflate);
    w.AddBytes("stored.txt", "", text, kStore);
    w.AddBytes("empty.txt", "\\Help\\Sub\\", "", {false, 1});
  });
  const TZLBTrailer t = TrailerOf(a);
  // A plain directory has no zlib header to look at, so its size is checked instead: three records
  // of 530 bytes are 1590.
  if (c.directory_header) {
    EXPECT_EQ(0x78, static_cast<uint8_t>(a[t.DirectoryOffset]));
    EXPECT_EQ(c.directory_header, static_cast<uint8_t>(a[t.DirectoryOffset + 1]));
  } else {
    EXPECT_EQ(3 * kEntrySize, t.DirectorySize);
  }
  Put(kArc, a);

  TZLBArchive r(fs());
  r.ExtractWithPath = true;
  r.CheckCRC = true;
  ASSERT_TRUE(r.OpenArchive(kArc));
  ASSERT_EQ(3, r.Count());
  TZLBEntry e;
  r.GetEntry(0, e);
  EXPECT_EQ(c.first_offset, e.DataOffset);
  EXPECT_EQ("big.bin", e.FileName.str());
  EXPECT_EQ("\\D5\\", e.FilePath.str());
  EXPECT_EQ(10000, e.FileSize);
  // The expected CRC comes from zlib itself, computed over the content before packing, so it does
  // not depend on the project's own CRC code.
  EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(big.data()), 10000), e.FileCRC);
  EXPECT_EQ(0, e.Stored);
  // Level holds TFileCompressionLevel values: zlib level 9 is recorded as fcMaximum, and the
  // stored entry below as fcNone.
  EXPECT_EQ(fcMaximum, e.Level);
  r.GetEntry(1, e);
  EXPECT_EQ(1, e.Stored);
  EXPECT_EQ(fcNone, e.Level);
  EXPECT_EQ(9000, e.PackedSize);
  // A stored entry is the bytes as they are, with no zlib header.
  EXPECT_EQ(text, a.substr(static_cast<size_t>(e.DataOffset), 9000));

  // Neither C:\Dest nor the folders below it exist yet; EntryFolder makes them when an entry first
  // needs them.
  r.ExtractAll("C:\\Dest");
  EXPECT_EQ(big, Get("C:\\Dest\\D5\\big.bin"));
  EXPECT_EQ(text, Get("C:\\Dest\\stored.txt"));
  // An entry of size 0 never enters the copying loop, but its file must still appear, because it
  // is created before the loop.
  EXPECT_EQ("", Get("C:\\Dest\\Help\\Sub\\empty.txt"));
}

// Both prefix cases expect 0xDA because prefix_level changes only the empty archive in front; the
// directory checked here is written at level 9 in each.
INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutTest,
    ::testing::Values(LayoutCase{"Dir78DA", {true, 9, false, 9}, 0xDA, 0},
                      LayoutCase{"Dir789C", {true, 6, false, 9}, 0x9C, 0},
                      LayoutCase{"PlainDir", {false, 9, false, 9}, 0, 0},
                      LayoutCase{"Prefix78DA", {true, 9, true, 9}, 0xDA, 41},
                      LayoutCase{"Prefix789C", {true, 9, true, 6}, 0xDA, 41}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ArchiveTest, TheEmptyPrefixIsItselfAValidArchive) {
  // With the prefix and no entries, the file is two empty archives in a row. Cutting it after 41
  // bytes leaves the first, complete with its own trailer.
  std::string a = BuildZlb({true, 9, true, 9}, [](ZlbWriter&) {});
  std::string prefix = a.substr(0, 41);
  // The explicit length 8 is needed because the literal contains zero bytes, where a conversion
  // from a plain character pointer would stop.
  EXPECT_EQ(std::string("\x78\xDA\x03\x00\x00\x00\x00\x01", 8), prefix.substr(0, 8));
  const TZLBTrailer t = TrailerOf(prefix);
  // The archive CRC covers everything before the trailer, here just the 8 bytes of the empty
  // stream.
  EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(prefix.data()), 8), t.ArchiveCRC);
  EXPECT_EQ(0, t.EntryCount);
  EXPECT_EQ(1u, t.FormatWord);
  EXPECT_EQ(8u, t.DirectorySize);
  EXPECT_EQ(0, t.DirectoryOffset);
  EXPECT_EQ(1, t.DirectoryCompressed);
  // With neither entries nor prefix the directory stands at the very start of the file, so its
  // zlib header can be read from the first two bytes.
  EXPECT_EQ(std::string("\x78\x9C", 2), BuildZlb({true, 6, false, 9}, [](ZlbWriter&) {}).substr(0, 2));

  Put(kArc, prefix);
  TZLBArchive r(fs());
  ASSERT_TRUE(r.OpenArchive(kArc));
  EXPECT_EQ(0, r.Count());
}

TEST_F(ArchiveTest, ShortFiles) {
  TZLBArchive r(fs());
  Put(kArc, "");  // no bytes: CRC 0 and an all-zero trailer, so no entries
  ASSERT_TRUE(r.OpenArchive(kArc));
  EXPECT_EQ(0, r.Count());
  // Too short for a trailer: refused as damaged.
  for (size_t n : {1u, 8u, 32u}) {
    // 32 bytes is one short of a trailer, the longest file that must be refused for its length
    // alone. The failed open also has to clear the file name, which OpenArchive sets before it
    // checks anything.
    Put(kArc, std::string(n, '\0'));
    EXPECT_EQ(kArchiveCorrupted, Failure([&] { r.OpenArchive(kArc); })) << n;
    EXPECT_EQ("", r.ArchiveFile());
  }
}

TEST_F(ArchiveTest, CountedStringsStopAtTheirLengthAndIgnoredFieldsChangeNothing) {
  // The patches below touch only bytes that extraction must not depend on, so the content must
  // still come out as "hello" with CheckCRC on, even though PackedSize then claims 12345 bytes.
  std::string a = BuildZlb(kPlain, [](ZlbWriter& w) { w.AddBytes("a.txt", "", "hello", kDeflate); });
  // The count byte at offset 0 says 5, so the characters fill offsets 1 to 5 and offset 6 is the
  // first byte past the name.
  a[EntryField(a, 0, 1 + 5)] = 'Z';  // leftovers after the name
  a[EntryField(a, 0, 256 + 1)] = 'Q';  // and after the empty folder
  PutU32At(&a, EntryField(a, 0, 516), 12345);  // PackedSize
  a[EntryField(a, 0, 529)] = 7;                 // Level
  PutU32At(&a, TrailerAt(a) + 8, 99);           // FormatWord
  PutU32At(&a, TrailerAt(a) + 12, 1);           // DirectorySize
  a[TrailerAt(a) + 25] = 'R';                   // Reserved
  // The patched record lies in the part the archive CRC covers. Without a new CRC, OpenArchive
  // would stop with kArchiveCorrupted and the ignored fields would never be put to the test.
  ResealZlb(&a);
  Put(kArc, a);

  TZLBArchive r(fs());
  r.ExtractWithPath = true;
  r.CheckCRC = true;
  ASSERT_TRUE(r.OpenArchive(kArc));
  TZLBEntry e;
  r.GetEntry(0, e);
  EXPECT_EQ("a.txt", e.FileName.str());
  // Only the text is kept: what follows it in the record never comes back.
  EXPECT_EQ('\0', e.FileName.Chars[5]);
  EXPECT_EQ("", e.FilePath.str());
  r.ExtractAll("C:\\D");
  EXPECT_EQ("hello", Get("C:\\D\\a.txt"));
}

// --- CRC -------------------------------------------------------------------


TEST_F(ArchiveTest, CRCTableAndStreamCRCGiveTheStandardCRC32) {
  TZLBArchive r(fs());
  const z_crc_t* zlib_table = get_crc_table();
  // zlib's own table is the reference for all 256 values that BuildCRCTable computes.
  for (int n = 0; n < 256; ++n) ASSERT_EQ(zlib_table[n], r.CRCTable()[n]) << n;

  const std::string data = Pattern(25000);
  // Computes the CRC one byte at a time from the reader's table, starting from all ones and
  // inverting at the end. StreamCRC does not use that table, so the comparison below ties the two
  // together.
  uint32_t bytewise = 0xFFFFFFFF;
  for (unsigned char b : data) bytewise = r.CRCTable()[(bytewise ^ b) & 0xFF] ^ (bytewise >> 8);
  Put("C:\\d.bin", data);
  std::vector<size_t> asks;
  platform::testing::ReadRecordingFile f(fs().OpenFile("C:\\d.bin", platform::ShareMode::kDenyNone), &asks);
  // A position other than 0 shows that StreamCRC still starts at the beginning of the file and
  // then puts the position back.
  f.Seek(123);
  EXPECT_EQ(bytewise ^ 0xFFFFFFFF, r.StreamCRC(f, 0));
  EXPECT_EQ(123, f.Position());
  // 25000 bytes are two full pieces of 10240 and a rest of 4520; the last request is cut to what
  // remains, so no read goes past the end.
  EXPECT_THAT(asks, ElementsAre(10240u, 10240u, 4520u));

  asks.clear();
  // Leaving out a tail of 33 bytes gives the CRC of the first 25000 - 33 = 24967, the way an
  // archive is summed without its trailer.
  EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(data.data()), 24967), r.StreamCRC(f, 33));
  // The remaining length starts at 25000 - 25001 = -1, so the loop never runs and the CRC keeps
  // its initial 0.
  EXPECT_EQ(0u, r.StreamCRC(f, 25001));  // shorter than the tail: nothing processed

  Put("C:\\check.txt", "123456789");
  // 0xCBF43926 is the well-known check value of CRC-32 for the text 123456789.
  EXPECT_EQ(0xCBF43926u, r.StreamCRC(*fs().OpenFile("C:\\check.txt", platform::ShareMode::kDenyNone), 0));
}

// --- Percentages -----------------------------------------------------------

std::vector<int> TotalFigures(int n) {
  // Repeats the expression ExtractAll uses after each entry. The divisor is n - 1, so that the
  // first of several entries reports 0 and the last 100; a single entry would divide by zero and
  // therefore reports 100 directly.
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(n == 1 ? 100 : TruncatedPercentage(i, n - 1));
  return out;
}

TEST(PercentageTest, TotalProgressTruncatesInExtendedPrecision) {
  EXPECT_THAT(TotalFigures(1), ElementsAre(100));
  EXPECT_THAT(TotalFigures(2), ElementsAre(0, 100));
  // With 18 entries the divisor is 17. Entry 9 gives 900 / 17 = 52.94, which is cut to 52;
  // rounding to nearest would show 53 here.
  EXPECT_THAT(TotalFigures(18), ElementsAreArray({0, 5, 11, 17, 23, 29, 35, 41, 47, 52, 58, 64, 70,
                                                  76, 82, 88, 94, 100}));
  EXPECT_THAT(TotalFigures(31),
              ElementsAreArray({0,  3,  6,  10, 13, 16, 20, 23, 26, 30, 33, 36, 40, 43, 46, 50,
                                53, 56, 60, 63, 66, 70, 73, 76, 80, 83, 86, 90, 93, 96, 100}));
  // 53 / 100 * 100 lands just below 53 with a 64-bit mantissa.
  EXPECT_EQ(52, TotalFigures(101)[53]);
  // The neighbouring 54 comes back whole, so the loss at 53 comes from how that one quotient is
  // rounded and is not an offset shared by the whole series.
  EXPECT_EQ(54, TotalFigures(101)[54]);
}

TEST(PercentageTest, ProgressRoundsHalfToEven) {
  // The eighths fall exactly halfway: 12.5 goes down to 12 and 37.5 up to 38, each time to the
  // even neighbour. 4096 of 10000 is 40.96 and gives 41. The last case is the largest signed
  // 32-bit size.
  struct {
    int64_t done, total;
    int expected;
  } cases[] = {{1, 8, 12},         {3, 8, 38},         {5, 8, 62},  {7, 8, 88},
               {4096, 10000, 41},  {8192, 10000, 82},  {1, 128, 1}, {0, 5, 0},
               {4096, 4096, 100},  {2147483647, 2147483647, 100}};
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, RoundedPercentage(c.done, c.total)) << c.done << "/" << c.total;
}

// --- Events ----------------------------------------------------------------

TEST_F(ArchiveTest, EventsOfOpenExtractAndClose) {
  // 5000 bytes take two steps: 4096 / 5000 is 81.92 percent, reported as 82, and then 100. The
  // empty b.txt takes no step, so only its F and T lines appear.
  Put(kArc, BuildZlb(kCompressed, [](ZlbWriter& w) {
    w.AddBytes("a.txt", "\\D5\\", Pattern(5000), kDeflate);
    w.AddBytes("b.txt", "", "", kStore);
  }));
  TZLBArchive r(fs());
  // Settings and handlers are in place before the open, so the log starts with the close that
  // OpenArchive performs first.
  r.ExtractWithPath = true;
  Record(r);
  EXPECT_TRUE(r.OpenArchive(kArc));
  // The trailing backslash must not be doubled in the reported paths.
  r.ExtractAll("C:\\Dest\\");
  r.CloseArchive();
  // The order is part of the contract: the directory's progress, then the opened event, then the
  // idle report with the archive's name. During extraction an entry's file event comes before its
  // total. Both records, 1060 bytes, fit one step, so the directory reports 100 at once.
  EXPECT_THAT(log_, ElementsAre("P  0", "P Extracting archive registry 100", "O 2",
                                "P C:\\arc.zlb 0",
                                "P Extracting a.txt 82", "P Extracting a.txt 100",
                                "F C:\\Dest\\D5\\a.txt", "T 0",  //
                                "F C:\\Dest\\b.txt", "T 100",    //
                                "P C:\\arc.zlb 0", "P  0"));
  EXPECT_EQ(psIdle, r.ProgressState());
}

TEST_F(ArchiveTest, ThirtyOneEntriesReportTheirTotalsAndAnEmptyArchiveNone) {
  Put(kArc, BuildZlb(kCompressed, [](ZlbWriter& w) {
    for (int i = 0; i < 31; ++i) w.AddBytes("f" + std::to_string(i), "", "", kDeflate);
  }));
  TZLBArchive r(fs());
  std::vector<int> totals;
  r.OnTotalProgress = [&](int p) { totals.push_back(p); };
  r.OpenArchive(kArc);
  r.ExtractAll("C:\\D");
  EXPECT_THAT(totals, ElementsAreArray(TotalFigures(31)));

  Put(kArc, BuildZlb(kCompressed, [](ZlbWriter&) {}));
  r.OpenArchive(kArc);
  // Attached after the open, so that the log holds nothing but what ExtractAll reports.
  Record(r);
  totals.clear();
  r.ExtractAll("C:\\D");
  EXPECT_THAT(totals, ElementsAre());
  // Without entries the loop in ExtractAll never runs and no total is sent; the idle report at its
  // end still comes.
  EXPECT_THAT(log_, ElementsAre("P C:\\arc.zlb 0"));
}

TEST_F(ArchiveTest, DirectoryProgressPerStepOfFourKilobytes) {
  Put(kArc, BuildZlb(kCompressed, [](ZlbWriter& w) {
    for (int i = 0; i < 10; ++i) w.AddBytes("f" + std::to_string(i), "", "", kDeflate);
  }));
  TZLBArchive r(fs());
  Record(r);
  // Ten records of 530 bytes need two steps, and 4096 / 5300 is 77.28 percent.
  r.OpenArchive(kArc);
  // 5300 bytes of records: 4096, then 1204.
  EXPECT_THAT(log_, ElementsAre("P  0", "P Extracting archive registry 77",
                                "P Extracting archive registry 100", "O 10", "P C:\\arc.zlb 0"));
}

TEST_F(ArchiveTest, ReplaceDecision) {
  Put(kArc, BuildZlb(kCompressed, [](ZlbWriter& w) { w.AddBytes("a.txt", "", "new", kDeflate); }));
  TZLBArchive r(fs());
  r.OpenArchive(kArc);
  fs().CreateFolder("C:\\D");

  Put("C:\\D\\a.txt", "old");
  r.ExtractAll("C:\\D");  // no handler: overwritten
  EXPECT_EQ("new", Get("C:\\D\\a.txt"));

  struct {
    bool answer;
    const char* content;
    // A refused replacement skips the file event but still counts as a finished entry, so the
    // total is reported either way.
    std::vector<std::string> events;
  } cases[] = {
      {false, "old", {"R C:\\D\\a.txt", "T 100"}},
      {true, "new", {"R C:\\D\\a.txt", "F C:\\D\\a.txt", "T 100"}},
  };
  for (const auto& c : cases) {
    // Puts the old content back, since earlier extractions in this test overwrite the file.
    Put("C:\\D\\a.txt", "old");
    std::vector<std::string> events;
    // The handlers refer to locals of this pass, so all three are set anew before ExtractAll can
    // call them.
    r.OnReplaceFile = [&](const std::string& f, bool& replace) {
      // The reader passes false in, so a handler that leaves the flag alone keeps the existing
      // file.
      EXPECT_FALSE(replace);
      events.push_back("R " + f);
      replace = c.answer;
    };
    r.OnFileExtracted = [&](const std::string& f) { events.push_back("F " + f); };
    r.OnTotalProgress = [&](int p) { events.push_back("T " + std::to_string(p)); };
    r.ExtractAll("C:\\D");
    EXPECT_EQ(c.content, Get("C:\\D\\a.txt"));
    EXPECT_EQ(c.events, events);
  }
}

TEST_F(ArchiveTest, DestinationJoiningRules) {
  Put(kArc, BuildZlb(kCompressed, [](ZlbWriter& w) {
    w.AddBytes("a.txt", "\\D5\\", "a", kDeflate);
    w.AddBytes("b.txt", "\\\\Help\\\\Sub\\", "b", kDeflate);  // doubled backslashes collapse
    w.AddBytes("c..d.txt", "\\x..y\\", "c", kDeflate);         // dots inside names are fine
  }));
  TZLBArchive r(fs());
  std::vector<std::string> files;
  r.OnFileExtracted = [&](const std::string& f) { files.push_back(f); };
  r.OpenArchive(kArc);
  // The setting is read when an entry is extracted, so changing it after the open takes effect,
  // and the same open archive can serve both halves of this test.
  r.ExtractWithPath = true;
  r.ExtractAll("C:\\Dest\\");
  EXPECT_THAT(files, ElementsAre("C:\\Dest\\D5\\a.txt", "C:\\Dest\\Help\\Sub\\b.txt",
                                 "C:\\Dest\\x..y\\c..d.txt"));
  EXPECT_EQ("b", Get("C:\\Dest\\Help\\Sub\\b.txt"));

  files.clear();
  r.ExtractWithPath = false;
  // Doubled backslashes in the destination collapse too. With ExtractWithPath off, each entry goes
  // straight into C:\Flat and its own folder is ignored.
  r.ExtractAll("C:\\\\Flat\\\\");
  EXPECT_THAT(files, ElementsAre("C:\\Flat\\a.txt", "C:\\Flat\\b.txt", "C:\\Flat\\c..d.txt"));
}

TEST_F(ArchiveTest, OpenCloseAndDestroy) {
  Put("C:\\one.zlb", BuildZlb(kCompressed, [](ZlbWriter& w) { w.AddBytes("a", "", "1", kDeflate); }));
  Put("C:\\two.zlb", BuildZlb(kPlain, [](ZlbWriter& w) {
    w.AddBytes("a", "", "1", kDeflate);
    w.AddBytes("b", "", "2", kDeflate);
  }));
  {
    TZLBArchive r(fs());
    EXPECT_EQ(fcDefault, r.CompressionLevel);
    EXPECT_FALSE(r.ExtractWithPath || r.CheckCRC || r.SavePaths || r.RecursePaths);
    // An empty name is no error: nothing is raised, no archive is open afterwards, and so Count
    // still refuses.
    EXPECT_FALSE(r.OpenArchive(""));
    EXPECT_EQ("", r.ArchiveFile());
    EXPECT_EQ(kNoArchiveOpen, Failure([&] { r.Count(); }));

    ASSERT_TRUE(r.OpenArchive("C:\\one.zlb"));
    Record(r);
    ASSERT_TRUE(r.OpenArchive("C:\\two.zlb"));  // closes the first
    EXPECT_EQ(2, r.Count());
    // The trailer must be the second archive's, which shows that nothing of the first one stays
    // behind.
    EXPECT_EQ(TrailerOf(Get("C:\\two.zlb")).ArchiveCRC, r.Trailer().ArchiveCRC);
    // The file is closed between operations: it may go while the reader is open.
    EXPECT_TRUE(fs().DeleteFile("C:\\two.zlb"));
    // From here to the end of the block only the destructor can add lines. The log belongs to the
    // fixture and outlives the reader, so it can be looked at afterwards.
    log_.clear();
  }
  EXPECT_THAT(log_, ElementsAre());  // destruction reports nothing
}

// --- Failures --------------------------------------------------------------

// Fails opening `path` for reading from the `fail_from`-th call on.
class FailingOpen : public platform::testing::ForwardingFileSystem {
 public:
  FailingOpen(platform::FileSystem& fs, int fail_from)
      : ForwardingFileSystem(fs), fail_from_(fail_from) {}
  std::unique_ptr<platform::File> OpenFile(const std::string& p, platform::ShareMode s) override {
    // The call is counted before the comparison, so 1 refuses the very first open, while 2 lets
    // OpenArchive through and refuses the open in ExtractAll. Later calls fail as well.
    if (++calls_ >= fail_from_) throw platform::Exception("Cannot open file \"" + p + "\". denied");
    return ForwardingFileSystem::OpenFile(p, s);
  }

 private:
  int fail_from_, calls_ = 0;
};

TEST_F(ArchiveTest, OpenFailuresLeaveTheReaderClosed) {
  const std::string good =
      BuildZlb(kCompressed, [](ZlbWriter& w) { w.AddBytes("a.txt", "\\P\\", Pattern(300), kDeflate); });
  // Makes an archive of one entry whose trailer claims `count` entries, with the directory
  // compressed or plain as `layout` says.
  auto with_count = [&](int32_t count, const ZlbLayout& layout) {
    std::string a = BuildZlb(layout, [](ZlbWriter& w) { w.AddBytes("a.txt", "", "x", kDeflate); });
    PutU32At(&a, TrailerAt(a) + 4, static_cast<uint32_t>(count));
    return a;  // the trailer is not covered by the CRC
  };
  // Works on a copy of `good` and moves only the directory offset in its trailer, so the archive
  // CRC still matches and the failure comes from loading the directory.
  auto offset = [&](int32_t off) {
    std::string a = good;
    PutU32At(&a, TrailerAt(a) + 16, static_cast<uint32_t>(off));
    return a;
  };
  // The one record has 530 bytes; taking 40 away just before the trailer leaves 490 while the
  // count still says 1. The removed bytes belong to the checked part, hence the new CRC.
  std::string cut_plain = with_count(1, kPlain);
  cut_plain.erase(TrailerAt(cut_plain) - 40, 40);  // records end early, trailer included
  ResealZlb(&cut_plain);

  struct {
    const char* what;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"count beyond the compressed stream", with_count(2, kCompressed), kUnableToReadFileList},
      {"count of two thousand million", with_count(2000000000, kCompressed), kUnableToReadFileList},
      {"negative count, compressed", with_count(-1, kCompressed), kUnableToReadFileList},
      {"plain records cut short", cut_plain, kUnableToReadFileList},
      {"plain count beyond the file", with_count(3, kPlain), kUnableToReadFileList},
      {"directory offset negative", offset(-5), kUnableToReadFileList},
      {"directory offset past the end", offset(1 << 30), kUnableToReadFileList},
      {"directory offset on entry data", offset(0), kUnableToReadFileList},
  };
  for (const auto& c : cases) {
    Put(kArc, c.bytes);
    // A fresh reader for each case, so that no state from the case before can hide a missing
    // reset.
    TZLBArchive r(fs());
    Record(r);
    log_.clear();
    EXPECT_EQ(c.expected, Failure([&] { r.OpenArchive(kArc); })) << c.what;
    EXPECT_EQ(kNoArchiveOpen, Failure([&] { r.Count(); })) << c.what;
    EXPECT_EQ("", r.ArchiveFile());
    // The trailer had been read before loading failed, so finding 0 here shows that the close
    // after the failure cleared it.
    EXPECT_EQ(0u, r.Trailer().ArchiveCRC);
    // Refused before anything is inflated, or after the stream ran out.
    EXPECT_EQ("P  0", log_.back()) << c.what;
    if (TrailerOf(c.bytes).EntryCount == 2000000000) {
      // The two lines are the close at the start of OpenArchive and the close after the failure. A
      // directory step between them would mean that records were inflated before the count was
      // refused.
      EXPECT_EQ(2u, log_.size()) << "inflated before refusing";
    }
  }

  // A negative count in a plain directory loads nothing.
  Put(kArc, with_count(-1, kPlain));
  TZLBArchive r(fs());
  ASSERT_TRUE(r.OpenArchive(kArc));
  EXPECT_EQ(0, r.Count());

  // `r` still holds the archive opened just before. A failed open does not bring it back but
  // leaves no archive open.
  EXPECT_EQ(kArchiveNotFound, Failure([&] { r.OpenArchive("C:\\missing.zlb"); }));
  EXPECT_EQ("", r.ArchiveFile());

  Put(kArc, good);
  FailingOpen denied(fs(), 1);
  TZLBArchive d(denied);
  // The caller gets the reader's text with the path; the word "denied" from the file system does
  // not reach the message.
  EXPECT_EQ("Unable to open file (C:\\arc.zlb)", Failure([&] { d.OpenArchive(kArc); }));
  EXPECT_EQ("", d.ArchiveFile());

  // Handlers that fail while the directory is loaded.
  for (int which = 0; which < 2; ++which) {
    // The first pass raises after the directory has been loaded, the second during its progress
    // reports. Both must end with the same text and a closed reader.
    TZLBArchive h(fs());
    log_.clear();
    if (which == 0)
      h.OnArchiveOpened = [](TZLBArchive&) { throw platform::Exception("handler"); };
    else
      h.OnProgress = [](const std::string& m, int) {
        // The reports of the closes carry an empty text and must pass. Raising in the first would
        // leave OpenArchive before its try block, and raising in the one after the failure would
        // replace the expected text.
        if (!m.empty()) throw platform::Exception("handler");
      };
    EXPECT_EQ(kUnableToReadFileList, Failure([&] { h.OpenArchive(kArc); }));
    EXPECT_EQ(kNoArchiveOpen, Failure([&] { h.Count(); }));
  }
}

TEST_F(ArchiveTest, EveryChangedByteBeforeTheTrailerIsCaught) {
  // The empty archive in front is included so that its stream and its trailer are among the
  // changed bytes: for the whole file they are ordinary checked content.
  const std::string good = BuildZlb({true, 9, true, 9}, [](ZlbWriter& w) {
    w.AddBytes("a.txt", "\\D5\\", "some content", kDeflate);
    w.AddBytes("b.txt", "", "stored", kStore);
  });
  TZLBArchive r(fs());
  for (size_t i = 0; i < TrailerAt(good); ++i) {
    std::string a = good;
    // Flips a single bit. CRC-32 detects each single-bit change, so none of the altered archives
    // can pass by chance.
    a[i] = static_cast<char>(a[i] ^ 0x01);
    Put(kArc, a);
    ASSERT_EQ(kArchiveCorrupted, Failure([&] { r.OpenArchive(kArc); })) << i;
    ASSERT_EQ("", r.ArchiveFile());
  }
}

TEST_F(ArchiveTest, AnArchiveCutAtEveryLength) {
  const std::string good = BuildZlb({true, 9, true, 9}, [](ZlbWriter& w) {
    w.AddBytes("a.txt", "\\D5\\", Pattern(700), kDeflate);
    w.AddBytes("b.txt", "", "stored", kStore);
  });
  TZLBArchive r(fs());
  r.ExtractWithPath = true;
  for (size_t n = 0; n < good.size(); ++n) {
    Put(kArc, good.substr(0, n));
    std::string failure = Failure([&] {
      // Extraction is part of the attempt, so a cut archive that got through the open would still
      // have to fail here with the expected text.
      if (r.OpenArchive(kArc)) r.ExtractAll("C:\\Cut");
    });
    // At 41 bytes the file ends with the trailer of the empty archive in front, so it is valid by
    // itself. At the other lengths the last 33 bytes are not the trailer of what precedes them, or
    // there are too few bytes for one.
    if (n == 0 || n == 41) {
      EXPECT_EQ("", failure) << n;  // nothing, or the empty prefix alone
      EXPECT_EQ(0, r.Count());
    } else {
      EXPECT_EQ(kArchiveCorrupted, failure) << n;
    }
  }
}

// Raises on the `fail_at`-th write to a created file.
class FailingWrite : public platform::testing::ForwardingFileSystem {
 public:
  // The counter belongs to the file system and not to a file, so writes are counted across all the
  // files an extraction creates.
  FailingWrite(platform::FileSystem& fs, int fail_at) : ForwardingFileSystem(fs), left_(fail_at) {}

 protected:
  std::unique_ptr<platform::File> Created(const std::string&,
                                          std::unique_ptr<platform::File> f) override {
    class File : public platform::testing::ForwardingFile {
     public:
      File(std::unique_ptr<platform::File> f, int* left) : ForwardingFile(std::move(f)), left_(left) {}
      void Write(const void* b, size_t n) override {
        // Only the write that brings the counter to 0 fails, and nothing of it reaches the file;
        // later writes would pass again.
        if (--*left_ == 0) throw platform::DiskFull("disk full");
        ForwardingFile::Write(b, n);
      }

     private:
      // Points into the FailingWrite that made the file, which must therefore outlive it.
      int* left_;
    };
    return std::make_unique<File>(std::move(f), &left_);
  }

 private:
  int left_;
};

TEST_F(ArchiveTest, ExtractionFailures) {
  const std::string content = Pattern(100000);
  // Builds both entries, lets `damage` change the bytes and then stores a new CRC, so that the
  // archive opens normally and the damage is met only during extraction.
  auto archive = [&](const std::function<void(std::string*)>& damage) {
    std::string a = BuildZlb(kPlain, [&](ZlbWriter& w) {
      w.AddBytes("first.txt", "", "first", kDeflate);
      w.AddBytes("second.txt", "", content, kDeflate);
    });
    damage(&a);
    ResealZlb(&a);
    return a;
  };
  const size_t second_data = 0x0D;  // the first entry's stream is 13 bytes
  // Sizes are chosen to fail late: with FileSize 100001 the stream is one byte short and only the
  // last step is not covered. The altered FileCRC is the one case that needs check_crc, as without
  // it the content is written and accepted.
  struct {
    const char* what;
    std::string bytes;
    bool check_crc;
    std::string expected;
  } cases[] = {
      {"damaged stream", archive([&](std::string* a) { (*a)[second_data + 40] ^= 0x55; }), false,
       FileIsCorrupt(1)},
      {"stream ends before FileSize",
       archive([&](std::string* a) { PutU32At(a, EntryField(*a, 1, 512), 100001); }), false,
       FileIsCorrupt(1)},
      {"content differs from FileCRC",
       archive([&](std::string* a) { PutU32At(a, EntryField(*a, 1, 524), 1); }), true,
       FileIsCorrupt(1)},
      {"negative data offset",
       archive([&](std::string* a) { PutU32At(a, EntryField(*a, 1, 520), 0xFFFFFFF0); }), false,
       FileIsCorrupt(1)},
      {"data offset past the end",
       archive([&](std::string* a) { PutU32At(a, EntryField(*a, 1, 520), 1 << 30); }), false,
       FileIsCorrupt(1)},
  };
  // Confirms that the second entry's stream begins at offset 13, since 0x78 is the first byte of
  // its zlib header. Otherwise the first case would damage something else.
  ASSERT_EQ(0x78, static_cast<uint8_t>(archive([](std::string*) {})[second_data]));
  for (const auto& c : cases) {
    Put(kArc, c.bytes);
    TZLBArchive r(fs());
    r.CheckCRC = c.check_crc;
    Record(r);
    r.OpenArchive(kArc);
    log_.clear();
    EXPECT_EQ(c.expected, Failure([&] { r.ExtractAll("C:\\Out"); })) << c.what;
    // Unlike a failed open, a failed extraction keeps the archive open, so the caller can try
    // again.
    EXPECT_EQ(kArc, r.ArchiveFile()) << "still open";
    EXPECT_EQ("first", Get("C:\\Out\\first.txt")) << "files before stay";
    // The file is created before the content is looked up, so it exists even when the data offset
    // is useless.
    EXPECT_TRUE(fs().FileExists("C:\\Out\\second.txt"));  // left as far as written
    EXPECT_EQ("P C:\\arc.zlb 0", log_.back()) << c.what;
    EXPECT_THAT(log_, ::testing::Not(::testing::Contains("F C:\\Out\\second.txt")));
    // With two entries, "T 100" belongs to the second and must not appear when that one fails.
    EXPECT_THAT(log_, ::testing::Not(::testing::Contains("T 100")));
  }

  // A failing write or progress handler inside a step is a corrupt entry.
  Put(kArc, archive([](std::string*) {}));
  // Output goes out in 64 KiB writes: first.txt, then 65536 bytes of
  // second.txt, then its last 34464 bytes, which fail.
  // The reader's text stays; the file system's reason goes beside it, as a
  // full disk is no damage of the archive.
  FailingWrite full(fs(), 3);
  TZLBArchive r(full);
  r.OpenArchive(kArc);
  try {
    // Called directly and not through Failure, because the reason and the disk-full flag exist
    // only on WriteFailure.
    r.ExtractAll("C:\\Full");
    ADD_FAILURE() << "no failure";
  } catch (const WriteFailure& failure) {
    EXPECT_EQ(FileIsCorrupt(1), failure.Message());
    EXPECT_EQ("disk full", failure.Reason());
    EXPECT_TRUE(failure.DiskFull());
  }
  // Compared with == inside EXPECT_TRUE so that a failure does not print 64 KiB of content.
  EXPECT_TRUE(content.substr(0, 65536) == Get("C:\\Full\\second.txt"));

  TZLBArchive p(fs());
  p.OpenArchive(kArc);
  p.OnProgress = [](const std::string& m, int) {
    // Other reports pass, so the first entry comes out normally. The second entry's reports are
    // sent from inside the step's try block, which turns the handler's exception into the
    // damaged-entry text.
    if (m == "Extracting second.txt") throw platform::Exception("handler");
  };
  EXPECT_EQ(FileIsCorrupt(1), Failure([&] { p.ExtractAll("C:\\Prog"); }));

  // Failures outside the steps pass through unchanged.
  TZLBArchive t(fs());
  t.OpenArchive(kArc);
  // The total is sent by ExtractAll after ExtractEntry has returned, outside the try block of the
  // steps, so the handler's own text survives.
  t.OnTotalProgress = [](int) { throw platform::Exception("total handler"); };
  EXPECT_EQ("total handler", Failure([&] { t.ExtractAll("C:\\Tot"); }));
  t.OnTotalProgress = nullptr;
  Put("C:\\Blocker", "a file where a folder should be");
  // C:\Blocker is a file, so no folder can be made below it. The empty destination on the next
  // line gives the same text, but EntryFolder refuses it before it tries to open or make anything.
  EXPECT_EQ(kUnableToCreatePath, Failure([&] { t.ExtractAll("C:\\Blocker\\Sub"); }));
  EXPECT_EQ(kUnableToCreatePath, Failure([&] { t.ExtractAll(""); }));
  EXPECT_EQ(kArc, t.ArchiveFile());

  // The first open serves OpenArchive and succeeds; the second is the one in ExtractAll.
  FailingOpen denied(fs(), 2);
  TZLBArchive d(denied);
  d.OpenArchive(kArc);
  EXPECT_EQ("Unable to open file (C:\\arc.zlb)", Failure([&] { d.ExtractAll("C:\\Den"); }));
  EXPECT_EQ(kArc, d.ArchiveFile());

  TZLBArchive closed(fs());
  EXPECT_EQ(kNoArchiveOpen, Failure([&] { closed.ExtractAll("C:\\X"); }));
  TZLBEntry e;
  // GetEntry checks only the range. A closed reader has an empty directory, so index 0 is already
  // out of bounds and kNoArchiveOpen is not the answer here.
  EXPECT_EQ(kIndexOutOfBounds, Failure([&] { closed.GetEntry(0, e); }));
  EXPECT_EQ(kIndexOutOfBounds, Failure([&] { t.GetEntry(-1, e); }));
  // The archive has two entries, so 2 is the first index past the end.
  EXPECT_EQ(kIndexOutOfBounds, Failure([&] { t.GetEntry(2, e); }));
}

TEST_F(ArchiveTest, AStreamThatEndsEarlyFailsInTheStepItEndsIn) {
  // The directory says 100000 bytes; the stream holds fewer. Each step the
  // stream covers is reported and each full 64 KiB written before the entry
  // fails, wherever the stream ends against steps and writes.
  struct {
    // With 10000 bytes two steps are covered (8192) but the third would need 12288, and as the
    // buffer never fills, nothing is written. With 70000 the first 16 steps go out as 65536 bytes;
    // the second read brings 4464, enough for one more step, which is reported at 69632 / 100000 =
    // 70 percent but never written.
    size_t holds;
    size_t steps;  // reported before the failure
    const char* last_step;
    size_t written;
  } cases[] = {
      {10000, 2, "P Extracting a 8", 0},
      {65536, 16, "P Extracting a 66", 65536},  // ends with a write
      {70000, 17, "P Extracting a 70", 65536},
  };
  for (const auto& c : cases) {
    const std::string content = Pattern(c.holds);
    std::string a = BuildZlb(kPlain, [&](ZlbWriter& w) { w.AddBytes("a", "", content, kDeflate); });
    // Only FileSize is raised; the stream stays as built and runs out before it.
    PutU32At(&a, EntryField(a, 0, 512), 100000);
    ResealZlb(&a);
    Put(kArc, a);
    TZLBArchive r(fs());
    r.OpenArchive(kArc);
    log_.clear();
    Record(r);
    EXPECT_EQ(FileIsCorrupt(0), Failure([&] { r.ExtractAll("C:\\Short"); })) << c.holds;
    std::vector<std::string> steps;
    for (const std::string& line : log_)
      if (line.rfind("P Extracting a ", 0) == 0) steps.push_back(line);
    // Stops the test on a mismatch, because back() on an empty list below would be undefined.
    ASSERT_EQ(c.steps, steps.size()) << c.holds;
    EXPECT_EQ(c.last_step, steps.back()) << c.holds;
    EXPECT_TRUE(content.substr(0, c.written) == Get("C:\\Short\\a")) << c.holds;
  }
}

TEST_F(ArchiveTest, OutputIsCappedAtFileSizeAndDataPastTheEndIsDamage) {
  const std::string content = Pattern(100000);
  struct {
    const char* what;
    ZlbEntryMode mode;
    // The archive is 100000 bytes of content, a 530-byte record and a 33-byte trailer, 100563 in
    // all. The entry starts at 0, so 100001 + 530 + 33 asks for exactly one byte more than the
    // file has.
    int32_t file_size;
    std::string failure;  // without the CRC check
    size_t written;
  } cases[] = {
      // The stream would give far more than the directory says.
      {"deflated", kDeflate, 10, "", 10},
      // Stored data running past the end of the file is a damaged entry,
      // not a shorter file; the whole 64 KiB buffers before it are written.
      {"stored past the end", kStore, 200000, FileIsCorrupt(0), 65536},
      {"stored, one byte short", kStore, 100001 + 530 + 33, FileIsCorrupt(0), 65536},
  };
  for (const auto& c : cases) {
    std::string a = BuildZlb(kPlain, [&](ZlbWriter& w) { w.AddBytes("a", "", content, c.mode); });
    PutU32At(&a, EntryField(a, 0, 512), static_cast<uint32_t>(c.file_size));
    ResealZlb(&a);
    Put(kArc, a);
    TZLBArchive r(fs());
    r.OpenArchive(kArc);
    log_.clear();
    Record(r);
    EXPECT_EQ(c.failure, Failure([&] { r.ExtractAll("C:\\Cap"); })) << c.what;
    // The file event must come exactly when the extraction succeeds.
    EXPECT_EQ(c.failure.empty(), std::find(log_.begin(), log_.end(), "F C:\\Cap\\a") != log_.end())
        << c.what;
    std::string got = Get("C:\\Cap\\a");
    // The stored cases also copy the directory and trailer that follow.
    EXPECT_EQ(c.written, got.size()) << c.what;
    EXPECT_TRUE((c.mode.stored ? a : content).substr(0, c.written) == got) << c.what;
    // The second run adds the CRC check. Now the deflated case fails too: 10 bytes were written,
    // but the recorded CRC is that of all 100000.
    r.CheckCRC = true;
    EXPECT_EQ(FileIsCorrupt(0), Failure([&] { r.ExtractAll("C:\\Cap"); })) << c.what;
  }
}

// --- Entries that would leave the destination ------------------------------

TEST_F(ArchiveTest, UnsafeNamesAndFoldersAreNeverWritten) {
  struct {
    // Texts with a zero byte inside are built with an explicit length, as a plain literal would be
    // cut at the zero and test a harmless name.
    std::string name, path;
  } cases[] = {
      {"..\\evil", ""},  {"..", ""},         {".", ""},          {"", ""},
      {"a\\b", ""},      {"a/b", ""},        {"c:evil", ""},     {std::string("ev\0il", 5), ""},
      {"x", "\\..\\x\\"}, {"x", "\\s\\..\\..\\"}, {"x", "/../"}, {"x", "\\..\\"},
      {"x", ".."},       {"x", std::string("\\a\0\\", 4)}, {"x", "Dest2\\"},
  };
  for (const auto& c : cases) {
    Put(kArc, BuildZlb(kCompressed, [&](ZlbWriter& w) {
      // A good entry comes first, so the failure must name entry 1 and the destination exists by
      // then.
      w.AddBytes("ok.txt", "\\D5\\", "fine", kDeflate);
      w.AddBytes(c.name, c.path, "evil", kDeflate);
    }));
    TZLBArchive r(fs());
    r.ExtractWithPath = true;
    r.OpenArchive(kArc);
    // The destination lies one level down, so an entry that climbs out by one folder would land in
    // C:\Box, where the listing below shows it.
    EXPECT_EQ(FileIsCorrupt(1), Failure([&] { r.ExtractAll("C:\\Box\\Dest"); }))
        << c.name << " in " << c.path;
    // Nothing but the good entry's folder appears anywhere below C:\Box.
    EXPECT_THAT(Listing("C:\\Box\\*"), ElementsAre("Dest")) << c.name << " in " << c.path;
    EXPECT_FALSE(fs().FileExists("C:\\Box\\x")) << c.path;
    // Covers names such as "c:evil" that might be taken as a path on the drive.
    EXPECT_FALSE(fs().FileExists("C:\\evil")) << c.name;
  }

  // Without paths an entry's folder is never used, so only its name counts.
  Put(kArc, BuildZlb(kCompressed, [](ZlbWriter& w) { w.AddBytes("x", "\\..\\..\\", "ok", kDeflate); }));
  TZLBArchive r(fs());
  r.OpenArchive(kArc);
  // ExtractWithPath is false by default, so the same kind of folder that was refused above plays
  // no part and the file lands directly in C:\Flat.
  r.ExtractAll("C:\\Flat");
  EXPECT_EQ("ok", Get("C:\\Flat\\x"));
}

// Links planted below the destination never carry an entry out of it, by
// whatever way they lead there; the folder is refused before anything is
// made through it, and nothing appears where the link leads. Links whose
// end lies inside the destination, and a destination that is itself reached
// through a link (as Wine's shell folders are), work as plain folders do.
TEST_F(ArchiveTest, LinksInTheDestinationNeverLeadEntriesOutOfIt) {
  namespace stdfs = std::filesystem;
  // The host folder behind C:. Links are made with host calls on these paths, while the reader
  // sees the same places through Windows paths.
  const std::string c = prefix_.folder() + "/drive_c";
  const std::string outside = prefix_.folder() + "/outside";
  const std::string hops = prefix_.folder() + "/hops";
  Put(kArc, BuildZlb(kCompressed, [](ZlbWriter& w) {
    // Two entries, one folder deep and two, so that a link can stand at either level and the first
    // can succeed before the second is refused.
    w.AddBytes("a.pas", "\\D5\\", "unit a;", kDeflate);
    w.AddBytes("b.pas", "\\D5\\Sub\\", "unit b;", kDeflate);
  }));
  // This text comes from CreateFile and not from the reader: the call stands outside the try block
  // of the steps, so its exception passes through unchanged.
  const std::string file_link_refused =
      "Cannot create file \"C:\\Dest\\D5\\a.pas\". The name of the file cannot be resolved by the "
      "system.";
  struct Link {
    std::string at, to;  // host paths; "@c", "@out" and "@hops" stand for the folders above
  };
  const struct {
    const char* what;
    std::vector<std::string> folders;  // made below drive_c first
    // Made in the order given. A link may be created before its target exists, which the chains
    // and the dangling links rely on.
    std::vector<Link> links;
    std::string failure;
    std::string a_at, b_at;  // where a.pas and b.pas land, below C:\Dest ("" for nowhere)
  } cases[] = {
      {"a folder link out", {}, {{"@c/Dest/D5", "@out"}}, kUnableToCreatePath, "", ""},
      {"a deeper folder link out", {"Dest/D5"}, {{"@c/Dest/D5/Sub", "@out"}},
       kUnableToCreatePath, "D5\\a.pas", ""},
      {"a chain of links out", {}, {{"@c/Dest/D5", "@hops/one"}, {"@hops/one", "@hops/two"},
                                    {"@hops/two", "@out"}},
       kUnableToCreatePath, "", ""},
      {"'..' in the target", {}, {{"@c/Dest/D5", "../../outside"}}, kUnableToCreatePath, "", ""},
      {"'..' in a missing part of the target", {}, {{"@c/Dest/D5", "@c/Dest/none/../../../outside"}},
       kUnableToCreatePath, "", ""},
      {"a dangling link out", {}, {{"@c/Dest/D5", "@out/new"}}, kUnableToCreatePath, "", ""},
      {"a link at the file's name", {"Dest/D5"}, {{"@c/Dest/D5/a.pas", "@out/a.pas"}},
       file_link_refused, "", ""},
      {"a dangling link at the file's name", {"Dest/D5"}, {{"@c/Dest/D5/a.pas", "@out/new.pas"}},
       file_link_refused, "", ""},
      {"out and back in", {"Dest/Real"}, {{"@c/Dest/D5", "@hops/back"}, {"@hops/back", "@c/Dest/Real"}},
       "", "Real\\a.pas", "Real\\Sub\\b.pas"},
      {"a link that stays inside", {"Dest/Real", "Dest/D5"}, {{"@c/Dest/D5/Sub", "../Real"}},
       "", "D5\\a.pas", "Real\\b.pas"},
      {"'..' in a target that stays inside", {"Dest/Real"}, {{"@c/Dest/D5", "../Dest/./Real"}},
       "", "Real\\a.pas", "Real\\Sub\\b.pas"},
      {"no links", {}, {}, "", "D5\\a.pas", "D5\\Sub\\b.pas"},
  };
  const auto host = [&](std::string path) {
    // A mark counts only at the start of the text and as a whole path part. A relative target such
    // as ../../outside stays as it is and is resolved from the folder holding the link: from
    // drive_c/Dest it leads to the outside folder.
    for (const auto& [mark, folder] : {std::pair<std::string, std::string>{"@c", c},
                                       {"@out", outside}, {"@hops", hops}})
      if (path.rfind(mark + "/", 0) == 0 || path == mark) return folder + path.substr(mark.size());
    return path;
  };
  const auto everything_outside = [&] {
    // Lists everything below the outside folder at any depth, so a folder made through a link is
    // noticed as well as a file.
    std::vector<std::string> names;
    for (const auto& e : stdfs::recursive_directory_iterator(outside))
      names.push_back(e.path().lexically_relative(outside).string());
    return names;
  };
  for (const auto& k : cases) {
    // Clears the leavings of the case before. remove_all deletes a link itself and does not follow
    // it, so removing Via or a planted link leaves the target alone.
    for (const std::string& folder : {c + "/Dest", c + "/Via", outside, hops}) stdfs::remove_all(folder);
    ASSERT_TRUE(stdfs::create_directory(outside));
    ASSERT_TRUE(stdfs::create_directory(hops));
    ASSERT_TRUE(stdfs::create_directory(c + "/Dest"));
    // Has the name of the first entry, so an overwrite through a link would keep the listing the
    // same but change this text.
    std::ofstream(outside + "/a.pas") << "precious";
    for (const std::string& folder : k.folders) ASSERT_TRUE(stdfs::create_directories(c + "/" + folder));
    for (const Link& link : k.links)
      ASSERT_EQ(0, symlink(host(link.to).c_str(), host(link.at).c_str())) << k.what;
    // A destination reached through a link (above it) changes nothing.
    ASSERT_EQ(0, symlink((c + "/Dest").c_str(), (c + "/Via").c_str()));
    // The second pass extracts over the files of the first. No replace handler is set, so they are
    // simply overwritten.
    for (const char* destination : {"C:\\Dest", "C:\\Via"}) {
      TZLBArchive r(fs());
      r.ExtractWithPath = true;
      r.OpenArchive(kArc);
      std::string expected = k.failure;
      // CreateFile's message contains the path as the caller gave it, so the 7 characters of
      // C:\Dest are exchanged for the destination in use.
      if (destination != std::string("C:\\Dest") && expected == file_link_refused)
        expected.replace(expected.find("C:\\Dest"), 7, destination);
      EXPECT_EQ(expected, Failure([&] { r.ExtractAll(destination); })) << k.what << " via " << destination;
      // Checked even when the extraction succeeds: a link that goes out and comes back in must
      // leave nothing on its way.
      EXPECT_THAT(everything_outside(), ElementsAre("a.pas")) << k.what;
      std::ifstream kept(outside + "/a.pas");
      EXPECT_EQ("precious", std::string(std::istreambuf_iterator<char>(kept), {})) << k.what;
      // Read through C:\Dest for both destinations, since C:\Via leads to the same folder. When a
      // case expects a later entry to be refused, the earlier file must still be there.
      if (!k.a_at.empty()) {
        EXPECT_EQ("unit a;", Get("C:\\Dest\\" + k.a_at)) << k.what;
      }
      if (!k.b_at.empty()) {
        EXPECT_EQ("unit b;", Get("C:\\Dest\\" + k.b_at)) << k.what;
      }
    }
  }
}

}  // namespace
}  // namespace archive
