// One forward pass over a state file, as when it must be read whole, and its two values: for
// whole-process comparisons with wc -l. Usage: forward_pass STATE_FILE
#include <cstdio>
#include <variant>

#include "core/state_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: forward_pass STATE_FILE\n", stderr);
    return 2;
  }
  const auto files = norvalume::system::MakeSystemFileSystem();
  const norvalume::WorkUnit unit = norvalume::ReadStateFileForwards(argv[1], *files, {});
  std::printf("%g %g\n", norvalume::ProgressValue(unit.progress), unit.cpuSeconds);
  return 0;
}
