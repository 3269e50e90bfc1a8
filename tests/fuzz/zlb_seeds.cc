// Writes the fuzzer's seed corpus: small archives of every layout the
// writer makes, into the folder named on the command line.

#include <fstream>
#include <iostream>
#include <string>

#include "archive/zlb_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: zlb_seeds FOLDER\n";
    return 2;
  }
  // 46 bytes with its CR LF, so the 200 copies below make big.txt 9200 bytes long.
  const std::string text = "The quick brown fox jumps over the lazy dog.\r\n";
  std::string repeated;
  for (int i = 0; i < 200; ++i) repeated += text;
  struct Seed {
    const char* name;
    archive::ZlbLayout layout;
  } seeds[] = {
      {"deflated_78da", {true, 9, false, 9}},
      {"deflated_789c", {true, 6, false, 9}},
      {"plain_directory", {false, 9, false, 9}},
      {"prefix_78da", {true, 9, true, 9}},
      {"prefix_789c", {true, 9, true, 6}},
  };
  // The same four entries go into each layout: a file with no folder, a stored one, one with no
  // bytes and a long repetitive one. Differences between these seeds therefore come from the
  // layout alone.
  for (const Seed& seed : seeds) {
    std::string bytes = archive::BuildZlb(seed.layout, [&](archive::ZlbWriter& w) {
      w.AddBytes("readme.txt", "", text, {false, 9});
      w.AddBytes("stored.bin", "\\D5\\", "stored bytes", {true, 0});
      w.AddBytes("empty.txt", "\\D5\\Sub\\", "", {false, 9});
      w.AddBytes("big.txt", "\\Help\\", repeated, {false, 1});
    });
    // Binary mode keeps the archive bytes as built. The folder must exist already, since ofstream
    // makes none.
    std::ofstream(std::string(argv[1]) + "/" + seed.name, std::ios::binary) << bytes;
  }
  std::ofstream(std::string(argv[1]) + "/empty_archive", std::ios::binary)
      << archive::BuildZlb({true, 9, false, 9}, [](archive::ZlbWriter&) {});
  return 0;
}
