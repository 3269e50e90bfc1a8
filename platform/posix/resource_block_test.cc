/*
 * Tests resource blocks from both ends. Blocks that AttachResources writes into a temporary folder
 * are loaded into memory and handed to ReadResourceBlock, as they are or with bytes changed or cut
 * off. Craft and Entry instead build a block by hand, with a correct checksum around numbers that
 * do not fit, to reach the directory tests behind the checksum. WatchedSource records which bytes
 * were read, which shows what the layout check leaves alone.
 */
#include "platform/posix/resource_block.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "platform/exception.h"
#include "platform/testing/temp_folder.h"

namespace platform {
namespace posix {
namespace {

// The bytes of a file in memory, so a test can damage them at will.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string bytes) : bytes_(std::move(bytes)) {}
  uint64_t Size() override { return bytes_.size(); }
  void ReadAt(uint64_t offset, void* buffer, size_t n) override {
    if (offset > bytes_.size() || n > bytes_.size() - offset) throw Exception("read beyond the end");
    std::memcpy(buffer, bytes_.data() + offset, n);
  }

 private:
  std::string bytes_;
};

class ResourceBlockTest : public ::testing::Test {
 protected:
  std::string Put(const std::string& name, const std::string& bytes) {
    // The stream is a temporary that closes at the end of the statement, so the bytes are written
    // out before the path is returned.
    std::ofstream(dir_ + name, std::ios::binary) << bytes;
    return dir_ + name;
  }
  std::string Get(const std::string& name) {
    return testing::ReadHostFile(dir_ + name);
  }
  std::vector<std::string> Listing() {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir_.c_str());
    while (dirent* e = ::readdir(d)) {
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Resource(const ResourceBlock& block, const std::string& bytes, size_t i) {
    return bytes.substr(block.entries[i].offset, block.entries[i].size);
  }

  // Must stay above `dir_`, whose initializer uses it: members are initialized in the order they
  // are declared.
  testing::TempFolder temp_;
  const std::string dir_ = temp_.path() + "/";
  // The length is given because the text holds a null. It counts 21 characters and the literal's
  // own terminating null. The literal is split after \x7F because the E would be read as another
  // hex digit.
  const std::string program_ = std::string("\x7F" "ELF program bytes\0\1\2", 22);
};

TEST_F(ResourceBlockTest, RoundTrip) {
  // More than one 64 KiB chunk: copying and checksumming take a piece of 65536 bytes and one of
  // 34464. The pattern repeats after 251 bytes, which does not divide 65536, so a piece read from
  // the wrong chunk would differ.
  std::string big(100000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 % 251);
  const std::string exe = Put("setup", program_);
  AttachResources(exe,
                  {{"SETUP", "GLOBAL", Put("setup.inf", "[General]\r\n")},
                   {"D5", "GLOBAL", Put("d5.zlb", big)},
                   {"EMPTY", "GLOBAL", Put("empty", "")},
                   {"caf\xE9", "Other", Put("x", "x")}},
                  dir_ + "out");
  const std::string bytes = Get("out");
  ASSERT_EQ(bytes.compare(0, program_.size(), program_), 0);
  MemorySource source(bytes);
  ResourceBlock block = ReadResourceBlock(source, "out");
  ASSERT_TRUE(block.present);
  EXPECT_EQ(block.start, program_.size());
  ASSERT_EQ(block.entries.size(), 4u);
  EXPECT_EQ(block.entries[0].name, "SETUP");
  EXPECT_EQ(block.entries[0].type, "GLOBAL");
  EXPECT_EQ(Resource(block, bytes, 0), "[General]\r\n");
  EXPECT_EQ(Resource(block, bytes, 1), big);
  EXPECT_EQ(Resource(block, bytes, 2), "");
  EXPECT_EQ(block.entries[3].name, "caf\xE9");
  EXPECT_EQ(Resource(block, bytes, 3), "x");
}

TEST_F(ResourceBlockTest, ReplacesAnExistingBlockAndKeepsThePermissions) {
  const std::string exe = Put("setup", program_);
  // An unusual mode, so that bits kept from the input are told from those a new file would get.
  ASSERT_EQ(::chmod(exe.c_str(), 0751), 0);
  AttachResources(exe, {{"OLD", "GLOBAL", Put("old", "old bytes")}}, exe);  // in place
  // The input now carries a block already. Copying it along would move the new block's start
  // beyond the 22 program bytes.
  AttachResources(exe, {{"NEW", "GLOBAL", Put("new", "new")}}, dir_ + "out");

  const std::string bytes = Get("out");
  MemorySource source(bytes);
  ResourceBlock block = ReadResourceBlock(source, "out");
  EXPECT_EQ(bytes.substr(0, block.start), program_);
  ASSERT_EQ(block.entries.size(), 1u);
  EXPECT_EQ(block.entries[0].name, "NEW");
  struct stat st;
  ASSERT_EQ(::stat((dir_ + "out").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0751u);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"new", "old", "out", "setup"}));  // no temporary left
}

TEST_F(ResourceBlockTest, AttachFailuresLeaveNoOutput) {
  const std::string exe = Put("setup", program_);
  const std::string a = Put("a", "a");
  // The first and third cases fail before the output is begun. The second fails midway, with the
  // program and resource A already written, so it shows that an unfinished output is dropped.
  struct Case {
    std::vector<ResourceInput> resources;
    const char* message;
  } cases[] = {
      {{{"Setup", "GLOBAL", a}, {"SETUP", "global", a}}, "The resource \"SETUP\" of type \"global\" is given twice."},
      {{{"A", "GLOBAL", a}, {"B", "GLOBAL", dir_ + "missing"}}, "Cannot open file \""},
      {{{std::string(70000, 'n'), "GLOBAL", a}}, "The resource name \""},
  };
  for (const Case& c : cases) {
    try {
      AttachResources(exe, c.resources, dir_ + "out");
      ADD_FAILURE() << "no exception for " << c.message;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message().rfind(c.message, 0), 0u) << e.Message();
    }
    EXPECT_EQ(Listing(), (std::vector<std::string>{"a", "setup"}));
  }
}

TEST_F(ResourceBlockTest, FileWithoutBlockHasNone) {
  for (const std::string& bytes : {std::string(), std::string("short"), program_ + std::string(64, 'x')}) {
    MemorySource source(bytes);
    ResourceBlock block = ReadResourceBlock(source, "p");
    EXPECT_FALSE(block.present);
    EXPECT_EQ(block.start, bytes.size());
    EXPECT_TRUE(block.entries.empty());
  }
}

TEST_F(ResourceBlockTest, EveryDamagedByteIsDetected) {
  const std::string exe = Put("setup", program_);
  AttachResources(exe, {{"SETUP", "GLOBAL", Put("s", "[General]")}, {"D5", "GLOBAL", Put("d", "archive")}},
                  dir_ + "out");
  const std::string good = Get("out");
  const size_t magic = good.size() - kResourceFooterSize;
  // Starts behind the program, whose bytes the checksum does not cover.
  for (size_t i = program_.size(); i < good.size(); ++i) {
    std::string bad = good;
    // One flipped bit: a CRC-32 catches any such change, and a bad size or offset may fail even
    // sooner.
    bad[i] ^= 0x10;
    MemorySource source(bad);
    if (i >= magic && i < magic + 8) {
      EXPECT_FALSE(ReadResourceBlock(source, "out").present) << "byte " << i;  // no longer a block at all
    } else {
      EXPECT_THROW(ReadResourceBlock(source, "out"), Exception) << "byte " << i;
    }
  }
  // A cut file never reads as a block, whatever its length.
  for (size_t n = 0; n < good.size(); ++n) {
    MemorySource source(good.substr(0, n));
    // Either outcome will do: no magic where the footer should be, or an exception.
    try {
      EXPECT_FALSE(ReadResourceBlock(source, "out").present) << "length " << n;
    } catch (const Exception&) {
    }
  }
}

// The bytes of a file, noting which of them are read.
class WatchedSource : public MemorySource {
 public:
  explicit WatchedSource(const std::string& bytes) : MemorySource(bytes), read_(bytes.size()) {}
  void ReadAt(uint64_t offset, void* buffer, size_t n) override {
    // Reads first, so a range beyond the end throws before the fill could run past `read_`.
    MemorySource::ReadAt(offset, buffer, n);
    std::fill(read_.begin() + offset, read_.begin() + offset + n, true);
  }
  bool Read(size_t at) const { return read_[at]; }

 private:
  std::vector<bool> read_;
};

// The layout check reads the footer and the directory and no byte of the
// resources, so a changed one goes unseen until a reader of it looks; the
// whole check sees it.
TEST_F(ResourceBlockTest, TheLayoutCheckReadsNoResourceByte) {
  const std::string exe = Put("setup", program_);
  AttachResources(exe, {{"SETUP", "GLOBAL", Put("s", "[General]")}, {"D5", "GLOBAL", Put("d", "archive")}},
                  dir_ + "out");
  const std::string good = Get("out");
  WatchedSource watched(good);
  const ResourceBlock block = ReadResourceBlock(watched, "out", BlockCheck::kLayout);
  ASSERT_EQ(block.entries.size(), 2u);
  EXPECT_EQ(Resource(block, good, 1), "archive");
  // The resources are stored in the order given, so the end of the second is where the directory
  // begins. The loop wants each byte from there on read, and none before it, the program's
  // included.
  const size_t data_end = block.entries[1].offset + block.entries[1].size;
  for (size_t i = 0; i < good.size(); ++i) {
    EXPECT_EQ(watched.Read(i), i >= data_end) << "byte " << i;
  }

  std::string changed = good;
  // Turns 'a' (0x61) into 'q' (0x71).
  changed[block.entries[1].offset] ^= 0x10;
  MemorySource layout(changed), whole(changed);
  EXPECT_EQ(Resource(ReadResourceBlock(layout, "out", BlockCheck::kLayout), changed, 1), "qrchive");
  EXPECT_THROW(ReadResourceBlock(whole, "out", BlockCheck::kWhole), Exception);
}

// A block whose checksum is right but whose directory lies: the checks behind
// the checksum must still hold.
std::string Craft(const std::string& body, uint64_t directory, uint32_t count, uint64_t size_delta = 0) {
  std::string footer(kResourceFooterSize, '\0');
  auto put = [&](size_t at, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) footer[at + i] = static_cast<char>(v >> (8 * i));
  };
  std::memcpy(&footer[0], "RSRCBLK1", 8);
  put(8, 4, 8);  // four program bytes come first
  // A `size_delta` of 1 makes the size disagree with the start: in an 80-byte file, 37 bytes
  // before the footer would begin at 3, not 4.
  put(16, body.size() + size_delta, 8);
  put(24, directory, 8);
  put(32, count, 4);
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  // Must follow the fields above, as it covers them. A wrong checksum would end the whole check
  // before the directory is read.
  crc = crc32(crc, reinterpret_cast<const Bytef*>(footer.data()), kResourceFooterSize - 4);
  put(36, crc, 4);
  return "prog" + body + footer;
}

// The lengths are passed apart from `texts`, so they can claim more than is there. `texts` holds
// the type and then the name: "TN" is type T and name N.
std::string Entry(uint32_t type_length, uint32_t name_length, uint64_t offset, uint64_t size,
                  const std::string& texts) {
  std::string e(24, '\0');
  for (int i = 0; i < 4; ++i) e[i] = static_cast<char>(type_length >> (8 * i));
  for (int i = 0; i < 4; ++i) e[4 + i] = static_cast<char>(name_length >> (8 * i));
  for (int i = 0; i < 8; ++i) e[8 + i] = static_cast<char>(offset >> (8 * i));
  for (int i = 0; i < 8; ++i) e[16 + i] = static_cast<char>(size >> (8 * i));
  return e + texts;
}

TEST_F(ResourceBlockTest, LyingDirectoriesAreRejected) {
  const std::string data = "0123456789";
  // The base block has 10 data bytes and a 26-byte directory. With 23 spare bytes and a count of
  // 2, 49 / 24 = 2 passes the count test, and the loop then finds 23 bytes left where 24 are
  // needed. An offset of 5 with 6 bytes passes the data's end by one. The largest values would
  // wrap if simply added: 1 + 0xFFFFFFFF gives 0 in 32 bits.
  struct Case {
    std::string file;
    const char* message;
  } cases[] = {
      {Craft(data + Entry(1, 1, 0, 10, "TN"), 10, 1, 1), "its size does not match the file"},
      {Craft(data + Entry(1, 1, 0, 10, "TN"), 99, 1), "its directory lies outside it"},
      {Craft(data + Entry(1, 1, 0, 10, "TN"), 10, 0xFFFFFFFF), "its directory is too short"},
      {Craft(data + Entry(1, 1, 0, 10, "TN") + std::string(23, '\0'), 10, 2), "its directory is too short"},
      {Craft(data + Entry(1, 1, 0, 10, "TN") + Entry(1, 1, 0, 1, "T"), 10, 2), "a name in its directory is too long"},
      {Craft(data + Entry(1, 0xFFFFFFFF, 0, 10, "TN"), 10, 1), "a name in its directory is too long"},
      {Craft(data + Entry(1, 60000, 0, 10, "TN"), 10, 1), "a name in its directory is too long"},
      {Craft(data + Entry(1, 1, 5, 6, "TN"), 10, 1), "a resource lies outside its data"},
      {Craft(data + Entry(1, 1, 11, 0, "TN"), 10, 1), "a resource lies outside its data"},
      {Craft(data + Entry(1, 1, 1, 0xFFFFFFFFFFFFFFFF, "TN"), 10, 1), "a resource lies outside its data"},
      {Craft(data + Entry(1, 1, 0, 10, "TN") + "x", 10, 1), "its directory has bytes to spare"},
  };
  for (const Case& c : cases) {
    // Both checks must give the same message: the checksum is right, so the whole check gets as
    // far as the layout check does.
    for (BlockCheck check : {BlockCheck::kWhole, BlockCheck::kLayout}) {
      MemorySource source(c.file);
      try {
        ReadResourceBlock(source, "setup", check);
        ADD_FAILURE() << "accepted: " << c.message;
      } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), std::string("The resource block of \"setup\" is damaged: ") + c.message + ".");
      }
    }
  }
  // The same tools make a sound block, so the table fails for its own reasons.
  MemorySource sound(Craft(data + Entry(1, 1, 0, 10, "TN"), 10, 1));
  ResourceBlock block = ReadResourceBlock(sound, "setup");
  ASSERT_EQ(block.entries.size(), 1u);
  EXPECT_EQ(block.entries[0].name, "N");
  // Offset 0 in the block, behind the four bytes of "prog".
  EXPECT_EQ(block.entries[0].offset, 4u);
}

}  // namespace
}  // namespace posix
}  // namespace platform
