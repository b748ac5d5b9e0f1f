// Reading generated state files of 1 KB, 1 MB and 100 MB through the real file system.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/state_file.h"
#include "sources/classic_source.h"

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
  const auto files = norvalume::system::MakeSystemFileSystem();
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

// The least a refresh can cost: open, fstat, a read of the last 4 KiB, close.
void BM_Floor(benchmark::State& state) {
  const std::string path = StateFile(state.range(0));
  char buffer[4096];
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    ::fstat(fd, &st);
    const off_t from = st.st_size > 4096 ? st.st_size - 4096 : 0;
    benchmark::DoNotOptimize(::pread(fd, buffer, sizeof buffer, from));
    ::close(fd);
  }
}
BENCHMARK(BM_Floor)->Arg(1 << 10)->Arg(100 << 20)->Unit(benchmark::kMicrosecond);

// One whole refresh of the classic source: the file read, the finish time and the texts.
void BM_ClassicRefresh(benchmark::State& state) {
  const auto files = norvalume::system::MakeSystemFileSystem();
  norvalume::sources::ClassicSource source(StateFile(state.range(0)), *files);
  for (auto _ : state) benchmark::DoNotOptimize(source.Read());
}
BENCHMARK(BM_ClassicRefresh)->Arg(1 << 10)->Arg(100 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
