// norvalume-status: prints one refresh's texts for scripts and status bars.
#include <cstdio>
#include <string>

#include "app/status_command.h"
#include "platform/process.h"

namespace {

// Writes text whole; false when it could not (a closed pipe, a full disk).
bool WriteAll(std::FILE* stream, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
         std::fflush(stream) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  norvalume::platform::UseBinaryStandardStreams();
  const auto files = norvalume::platform::MakeSystemFileSystem();
  std::string out, err;
  const int status = norvalume::RunStatusCommand(norvalume::platform::ProgramArguments(argc, argv),
                                                 *files, out, err);
  WriteAll(stderr, err);
  const bool written = WriteAll(stdout, out);
  return status != 0 ? status : written ? 0 : 1;
}
