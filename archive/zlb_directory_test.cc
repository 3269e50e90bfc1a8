#include "archive/zlb_directory.h"

#include <gtest/gtest.h>

#include <string>

#include "archive/zlb_decoder.h"
#include "archive/zlb_writer.h"
#include "platform/memory_file.h"

namespace archive {
namespace {

// The directory's memory follows what the archive names: with 100,000
// entries, a few numbers per entry beside the names and folders, and a
// folder shared by a run of entries is kept once.
TEST(ZlbDirectoryTest, HoldsAHundredThousandEntriesInLittleMoreThanTheirNames) {
  const int n = 100000;
  std::string names;
  const std::string bytes = BuildZlb({true, 1, false, 9}, [&](ZlbWriter& w) {
    for (int i = 0; i < n; ++i) {
      std::string name = "file" + std::to_string(i) + ".txt";
      std::string folder = "\\Folder" + std::to_string(i / 1000) + "\\";
      if (i % 1000 == 0) names += folder;
      names += name;
      w.AddBytes(name, folder, "", {true, 0});
    }
  });
  platform::MemoryFile file(bytes);
  const ZlbDirectory directory = OpenZlb(file);
  ASSERT_EQ(static_cast<size_t>(n), directory.size());
  EXPECT_EQ("file54321.txt", directory[54321].name);
  EXPECT_EQ("\\Folder54\\", directory[54321].path);
  EXPECT_EQ("file54321.txt", directory.Record(54321).FileName.str());
  // 28 bytes of numbers and offsets per entry, measured in the archive
  // benchmark; 530-byte records would take nineteen times that.
  EXPECT_LE(directory.MemoryBytes(), names.size() + 28u * n);
}

}  // namespace
}  // namespace archive
