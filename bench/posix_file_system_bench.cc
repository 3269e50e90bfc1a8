// What the Windows path lookup costs on the host: a name not found as given
// is searched for among its folder's entries regardless of case. The file
// system remembers the names of the last folders it listed, so creating many
// new files in one folder lists it once, not once per file.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/testing/temp_prefix.h"

namespace {

using platform::testing::TempPrefix;

// Creates `state.range(0)` new files in one folder (the install of a large
// module), timing only the creates.
void BM_CreateNewFilesInOneFolder(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::unique_ptr<TempPrefix> prefix;
  for (auto _ : state) {
    state.PauseTiming();
    prefix.reset();
    prefix = std::make_unique<TempPrefix>();
    prefix->files().CreateFolder("C:\\target");
    state.ResumeTiming();
    for (int i = 0; i < count; ++i) {
      prefix->files().CreateFile("C:\\target\\File" + std::to_string(i) + ".dat");
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CreateNewFilesInOneFolder)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond);

// Opens an existing file through a path written in other letter case at
// every level, in a folder of `state.range(0)` entries.
void BM_OpenInOtherCase(benchmark::State& state) {
  TempPrefix prefix;
  prefix.files().CreateFolder("C:\\Target");
  for (int i = 0; i < state.range(0); ++i) {
    prefix.files().CreateFile("C:\\Target\\File" + std::to_string(i) + ".dat");
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        prefix.files().OpenFile("c:\\TARGET\\FILE7.DAT", platform::ShareMode::kDenyWrite));
  }
}
BENCHMARK(BM_OpenInOtherCase)->Arg(100)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
