// The archive reader against bare zlib, on an archive that bench/zlb_bench
// makes (run that script; it sets the variables below and compares with the
// other extractors):
//   ZLB_BENCH_ARCHIVE  host path of the .zlb archive
//   ZLB_BENCH_OUT      host folder to extract into (emptied before each run)
//
//   ExtractAll   the reader's ExtractAll through the posix file system
//   BareInflate  the same entries with a plain zlib loop and POSIX writes
//   OpenVerify   the reader's OpenArchive: CRC pass and directory
//   OpenCheck    the CRC pass alone (VerifyZlb)
//   Crc32Read    reading the archive with the reader's CRC-32 routine
//                (archive/crc32.h, the faster one built in) over it, in
//                128 KiB reads and in the reader's 10240-byte pieces
//   Directory    the directory as the reader holds it: counters of entries
//                and of bytes per entry beyond the names and folders

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "archive/crc32.h"
#include "archive/zlb_decoder.h"
#include "archive/zlb_format.h"
#include "archive/zlib_archive.h"
#include "platform/testing/temp_prefix.h"

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string OnDriveZ(std::string host) {
  for (char& c : host)
    if (c == '/') c = '\\';
  return "Z:" + host;
}

// Also flushes the last run's files, so no write-back overlaps the timing.
void Empty(const std::string& folder) {
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  sync();
}

void ExtractAll(benchmark::State& state) {
  platform::testing::TempPrefix prefix;
  const std::string archive = Env("ZLB_BENCH_ARCHIVE"), out = Env("ZLB_BENCH_OUT");
  archive::TZLBArchive reader(prefix.files());
  reader.ExtractWithPath = true;
  reader.OpenArchive(OnDriveZ(archive));
  for (auto _ : state) {
    state.PauseTiming();
    Empty(out);
    state.ResumeTiming();
    reader.ExtractAll(OnDriveZ(out));
  }
}

bool ReadAt(int fd, int64_t offset, void* buffer, size_t n) {
  return pread(fd, buffer, n, offset) == static_cast<ssize_t>(n);
}

// What a program that only wants the files would write: the directory,
// then each entry inflated with 64 KiB buffers straight into its file.
void BareInflate(benchmark::State& state) {
  const std::string archive = Env("ZLB_BENCH_ARCHIVE"), out = Env("ZLB_BENCH_OUT");
  std::vector<uint8_t> in(64 * 1024), buf(64 * 1024);
  for (auto _ : state) {
    state.PauseTiming();
    Empty(out);
    state.ResumeTiming();
    int fd = open(archive.c_str(), O_RDONLY);
    int64_t size = lseek(fd, 0, SEEK_END);
    uint8_t tb[archive::kTrailerSize];
    ReadAt(fd, size - archive::kTrailerSize, tb, sizeof tb);
    archive::TZLBTrailer t = archive::DecodeTrailer(tb);
    std::vector<uint8_t> packed(static_cast<size_t>(size - archive::kTrailerSize - t.DirectoryOffset));
    ReadAt(fd, t.DirectoryOffset, packed.data(), packed.size());
    std::vector<uint8_t> records(static_cast<size_t>(t.EntryCount) * archive::kEntrySize);
    uLongf len = records.size();
    uncompress(records.data(), &len, packed.data(), packed.size());
    for (int i = 0; i < t.EntryCount; ++i) {
      archive::TZLBEntry e = archive::DecodeEntry(records.data() + i * archive::kEntrySize);
      std::string folder = e.FilePath.str();
      for (char& c : folder)
        if (c == '\\') c = '/';
      std::filesystem::create_directories(out + folder);
      int w = open((out + folder + "/" + e.FileName.str()).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      z_stream z{};
      inflateInit(&z);
      int64_t pos = e.DataOffset;
      int ret = Z_OK;
      while (ret != Z_STREAM_END) {
        if (z.avail_in == 0) {
          ssize_t got = pread(fd, in.data(), in.size(), pos);
          if (got <= 0) break;
          pos += got;
          z.next_in = in.data();
          z.avail_in = static_cast<uInt>(got);
        }
        z.next_out = buf.data();
        z.avail_out = static_cast<uInt>(buf.size());
        ret = inflate(&z, Z_NO_FLUSH);
        if (ret != Z_OK && ret != Z_STREAM_END) break;
        if (write(w, buf.data(), buf.size() - z.avail_out) < 0) break;
      }
      inflateEnd(&z);
      close(w);
    }
    close(fd);
  }
}

void OpenVerify(benchmark::State& state) {
  platform::testing::TempPrefix prefix;
  archive::TZLBArchive reader(prefix.files());
  const std::string archive = OnDriveZ(Env("ZLB_BENCH_ARCHIVE"));
  for (auto _ : state) reader.OpenArchive(archive);
}

// The open-time check alone (VerifyZlb: the CRC-32 of every byte before the
// trailer), the file opened as the reader opens it, so that it pairs with
// Crc32Read over the same bytes.
void OpenCheck(benchmark::State& state) {
  platform::testing::TempPrefix prefix;
  const std::string archive = OnDriveZ(Env("ZLB_BENCH_ARCHIVE"));
  for (auto _ : state) {
    const std::unique_ptr<platform::File> file = archive::OpenZlbFile(prefix.files(), archive);
    benchmark::DoNotOptimize(archive::VerifyZlb(*file));
  }
}

// Reads of range(0) bytes: 128 KiB, and the reader's own 10240.
void Crc32Read(benchmark::State& state) {
  const std::string archive = Env("ZLB_BENCH_ARCHIVE");
  std::vector<uint8_t> buf(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    int fd = open(archive.c_str(), O_RDONLY);
    uint32_t crc = 0;
    ssize_t got;
    while ((got = read(fd, buf.data(), buf.size())) > 0)
      crc = archive::Crc32(crc, buf.data(), static_cast<size_t>(got));
    close(fd);
    benchmark::DoNotOptimize(crc);
  }
}

// Not timed: what matters is the memory the directory holds per entry.
void Directory(benchmark::State& state) {
  platform::testing::TempPrefix prefix;
  auto file = archive::OpenZlbFile(prefix.files(), OnDriveZ(Env("ZLB_BENCH_ARCHIVE")));
  for (auto _ : state) {
    const archive::ZlbDirectory directory = archive::OpenZlb(*file);
    std::string texts;  // each folder once per run of entries in it, as the directory keeps them
    for (size_t i = 0; i < directory.size(); ++i) {
      const archive::ZlbEntryInfo e = directory[i];
      if (i == 0 || directory[i - 1].path != e.path) texts += e.path;
      texts += e.name;
    }
    const double n = static_cast<double>(directory.size());
    state.counters["entries"] = n;
    state.counters["bytes_per_entry"] = static_cast<double>(directory.MemoryBytes()) / n;
    state.counters["beyond_names_per_entry"] =
        static_cast<double>(directory.MemoryBytes() - texts.size()) / n;
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (Env("ZLB_BENCH_ARCHIVE").empty() || Env("ZLB_BENCH_OUT").empty()) {
    std::fprintf(stderr, "Set ZLB_BENCH_ARCHIVE and ZLB_BENCH_OUT, or run bench/zlb_bench.\n");
    return 2;
  }
  for (auto* b : {benchmark::RegisterBenchmark("ExtractAll", ExtractAll),
                  benchmark::RegisterBenchmark("BareInflate", BareInflate),
                  benchmark::RegisterBenchmark("OpenVerify", OpenVerify),
                  benchmark::RegisterBenchmark("OpenCheck", OpenCheck),
                  benchmark::RegisterBenchmark("Crc32Read", Crc32Read)->Arg(128 * 1024),
                  benchmark::RegisterBenchmark("Crc32Read10240", Crc32Read)->Arg(10240),
                  benchmark::RegisterBenchmark("Directory", Directory)})
    b->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
