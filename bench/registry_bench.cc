// Loading and saving a machine hive of the size a new 64-bit Wine prefix has
// (about 3 MB, 70,000 lines). Goal: a few tens of milliseconds each.

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/posix/hive.h"
#include "platform/posix/posix_registry.h"
#include "platform/testing/temp_folder.h"

namespace {

using platform::posix::Hive;

// Keys of a few values each, with the value forms Wine writes; ~70,000 lines.
const std::string& BigHive() {
  static const std::string text = [] {
    std::string t = Hive::EmptyText("REGISTRY\\\\Machine", "win64");
    for (int i = 0; i < 10000; ++i) {
      std::string n = std::to_string(100000 + i);
      t += "\n[Software\\\\Classes\\\\CLSID\\\\{" + n + "-0000-0000-C000-000000000046}\\\\InprocServer32] 1797225449\n"
           "#time=1dd8b8a6a123b30\n"
           "@=\"C:\\\\windows\\\\system32\\\\ole32.dll\"\n"
           "\"ThreadingModel\"=\"Both\"\n"
           "\"Flags\"=dword:0000" + n.substr(2) + "\n"
           "\"Data\"=hex:01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,\\\n"
           "  18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,2f,30,31\n";
    }
    return t;
  }();
  return text;
}

void BM_LoadHive(benchmark::State& state) {
  const std::string& text = BigHive();
  for (auto _ : state) {
    Hive hive(text, "system.reg");
    benchmark::DoNotOptimize(hive);
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_LoadHive)->Unit(benchmark::kMillisecond);

void BM_ChangeAndSerialiseHive(benchmark::State& state) {
  Hive hive(BigHive(), "system.reg");
  platform::posix::KeyPath key = {u"Software", u"Wow6432Node", u"Help"};
  uint64_t now = 133444736000000000ull;
  for (auto _ : state) {
    hive.SetString(key, u"Suite.hlp", 1, u"C:\\Program Files (x86)\\Suite", ++now);
    std::string out = hive.Serialize();
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_ChangeAndSerialiseHive)->Unit(benchmark::kMillisecond);

// One registry write as the program makes it: lock, read the file again,
// parse, change, write a new file, fsync, rename, fsync the folder.
void BM_RegistryWrite(benchmark::State& state) {
  platform::testing::TempFolder folder;
  std::ofstream(folder.path() + "/system.reg", std::ios::binary) << BigHive();
  platform::posix::PosixRegistry reg(folder.path());
  std::unique_ptr<platform::RegistryKey> key;
  if (!reg.CreateKey(platform::RootKey::kLocalMachine, "Software\\Help", &key)) {
    state.SkipWithError("cannot create the key");
    return;
  }
  int i = 0;
  for (auto _ : state) key->SetStringValue("Suite.hlp", "C:\\Suite\\" + std::to_string(++i));
  state.counters["lines"] = 70004;
}
BENCHMARK(BM_RegistryWrite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
