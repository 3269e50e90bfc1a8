/*
 * Checks the checksum against a fixed value and against zlib called directly, including when two
 * calls share the data.
 */
#include "archive/crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace archive {
namespace {

TEST(Crc32, TheStandardCheckValue) {
  EXPECT_EQ(0xCBF43926u, Crc32(0, "123456789", 9));
  EXPECT_EQ(0u, Crc32(0, "", 0));
}

// Any split of the bytes gives zlib's CRC of the whole, at every alignment.
TEST(Crc32, PiecesContinueAsZlibDoes) {
  // The fixed seed gives the same bytes on every run, so a failing cut can be reproduced.
  std::mt19937 random(7);
  std::vector<unsigned char> bytes(70000);
  for (unsigned char& b : bytes) b = static_cast<unsigned char>(random());
  const uint32_t whole =
      static_cast<uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
  // Cuts 0 and 70000 leave one call empty, which must pass the running value through; 1, 3 and 15
  // start the second call at an odd offset.
  for (size_t cut : {size_t{0}, size_t{1}, size_t{3}, size_t{15}, size_t{64}, size_t{4097},
                     size_t{69999}, bytes.size()}) {
    const uint32_t first = Crc32(0, bytes.data(), cut);
    EXPECT_EQ(whole, Crc32(first, bytes.data() + cut, bytes.size() - cut)) << cut;
  }
}

}  // namespace
}  // namespace archive
