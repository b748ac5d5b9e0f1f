// The process's edges on POSIX: the arguments as they come (UTF-8), streams as they are.
#include "platform/process.h"

namespace norvalume::platform {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

void UseBinaryStandardStreams() {}

}  // namespace norvalume::platform
