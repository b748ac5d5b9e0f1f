// norvalume-status: prints one refresh's texts for scripts and status bars.
#include <iostream>

#include "app/status_command.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  norvalume::platform::UseBinaryStandardStreams();
  const auto files = norvalume::platform::MakeSystemFileSystem();
  return norvalume::RunStatusCommand(norvalume::platform::ProgramArguments(argc, argv), *files,
                                     std::cout, std::cerr);
}
