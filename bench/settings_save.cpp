// One exit save of the settings file given, as the gadget makes it: for measuring its cost on
// large files (bench/settings_memory.sh).
#include <cstdio>

#include "settings/settings.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: settings_save SETTINGS_FILE\n");
    return 2;
  }
  const norvalume::SavedSettings values{norvalume::StartPosition{1500, 4500}, 5,
                                        std::string("/data/state.txt")};
  return norvalume::SaveSettings(argv[1], values) ? 0 : 1;
}
