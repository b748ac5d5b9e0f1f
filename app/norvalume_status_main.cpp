// norvalume-status: prints one refresh's texts for scripts and status bars.
#include <cstdio>
#include <string>

#include "app/status_command.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  norvalume::platform::UseBinaryStandardStreams();
  const auto files = norvalume::platform::MakeSystemFileSystem();
  std::string out, err;
  const int status = norvalume::RunStatusCommand(norvalume::platform::ProgramArguments(argc, argv),
                                                 *files, out, err);
  std::fwrite(err.data(), 1, err.size(), stderr);
  std::fflush(stderr);
  const std::string failure = norvalume::platform::WriteToTerminal(out);
  if (failure.empty()) return status;
  std::fprintf(stderr, "norvalume-status: cannot write the output: %s\n", failure.c_str());
  return 1;
}
