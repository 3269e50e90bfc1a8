// libFuzzer entry: arbitrary bytes as an archive file, through open, list,
// test and extract (with and without paths and the CRC check). Each input
// runs twice: as given, and with its trailer CRC made to match, so that
// mutations get past the validity test into the directory and the entries.
// The archive is read and extracted through the real file system on a
// throw-away prefix, so the fuzzer meets what the program ships: its path
// rules, its refusals, its errors (a double would let the reader pass
// against behaviour the real layer does not have).

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "archive/zlb_check.h"
#include "archive/zlb_writer.h"
#include "archive/zlib_archive.h"
#include "platform/exception.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/temp_prefix.h"

namespace {

const char kArchive[] = "C:\\in.zlb";

platform::testing::TempPrefix& Prefix() {
  static platform::testing::TempPrefix prefix;
  return prefix;
}

void Exercise(const std::string& bytes) {
  // Each input starts from an empty drive C:.
  const std::string drive = Prefix().folder() + "/drive_c";
  platform::testing::RemoveTree(drive);
  mkdir(drive.c_str(), 0755);
  platform::FileSystem& files = Prefix().files();
  files.CreateFile(kArchive)->Write(bytes.data(), bytes.size());
  try {
    archive::TestArchive(files, kArchive);
  } catch (const platform::Exception&) {
  }
  for (bool with_path : {false, true}) {
    archive::TZLBArchive reader(files);
    reader.ExtractWithPath = with_path;
    reader.CheckCRC = with_path;
    try {
      reader.OpenArchive(kArchive);
      archive::TZLBEntry entry;
      for (int i = 0; i < reader.Count(); ++i) reader.GetEntry(i, entry);
      reader.ExtractAll(with_path ? "C:\\out\\" : "C:\\flat");
    } catch (const platform::Exception&) {
    }
  }
}

}  // namespace

// A file larger than 1 MiB fails to write (EFBIG) instead of filling the
// disk with what a small inflating input can expand to; the failure takes
// the reader's write-error path.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit;
  limit.rlim_cur = limit.rlim_max = 1 << 20;
  setrlimit(RLIMIT_FSIZE, &limit);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  Exercise(bytes);
  archive::ResealZlb(&bytes);
  Exercise(bytes);
  return 0;
}
