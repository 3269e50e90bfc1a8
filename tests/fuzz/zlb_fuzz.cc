// libFuzzer entry: arbitrary bytes as an archive file, through open, list,
// test and extract (with and without paths and the CRC check). Each input
// runs twice: as given, and with its trailer CRC made to match, so that
// mutations get past the validity test into the directory and the entries.

#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/zlb_check.h"
#include "archive/zlib_archive.h"
#include "platform/exception.h"
#include "tests/fuzz/memory_file_system.h"
#include "tools/zlb_writer.h"

namespace {

void Exercise(const std::string& bytes) {
  fuzz::MemoryFileSystem files;
  files.Put("C:\\in.zlb", bytes);
  try {
    archive::TestArchive(files, "C:\\in.zlb");
  } catch (const platform::Exception&) {
  }
  for (bool with_path : {false, true}) {
    archive::TZLBArchive reader(files);
    reader.ExtractWithPath = with_path;
    reader.CheckCRC = with_path;
    try {
      reader.OpenArchive("C:\\in.zlb");
      archive::TZLBEntry entry;
      for (int i = 0; i < reader.Count(); ++i) reader.GetEntry(i, entry);
      reader.ExtractAll(with_path ? "C:\\out\\" : "C:\\flat");
    } catch (const platform::Exception&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  Exercise(bytes);
  tools::ResealZlb(&bytes);
  Exercise(bytes);
  return 0;
}
