// Reading generated state files of 1 KB, 1 MB and 100 MB through the real file system.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/state_file.h"

namespace {

std::string StateFile(long bytes) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("norvalume-bench-" + std::to_string(bytes) + ".txt"))
                               .string();
  if (!std::filesystem::exists(path)) {
    const std::string command =
        "bash " BENCH_DIR "/make_state_file.sh " + std::to_string(bytes) + " " + path;
    if (std::system(command.c_str()) != 0) std::abort();
  }
  return path;
}

void BM_ReadStateFile(benchmark::State& state) {
  const auto files = norvalume::platform::MakeSystemFileSystem();
  const std::string path = StateFile(state.range(0));
  norvalume::WorkUnit unit;
  for (auto _ : state) {
    unit = norvalume::ReadStateFile(path, *files, unit);
    benchmark::DoNotOptimize(unit.cpuSeconds);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ReadStateFile)
    ->Arg(1 << 10)
    ->Arg(1 << 20)
    ->Arg(100 << 20)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
