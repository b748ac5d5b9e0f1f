// norvalume-status: prints one refresh's texts for scripts and status bars.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "app/status_command.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  norvalume::platform::UseBinaryStandardStreams();
  const auto files = norvalume::platform::MakeSystemFileSystem();
  std::string out, err;
  const norvalume::StatusFollower follower{
      [](std::string& text, std::string& errors) {
        std::fwrite(errors.data(), 1, errors.size(), stderr);
        std::fflush(stderr);
        errors.clear();
        const bool written = norvalume::platform::WriteToTerminal(text).empty();
        text.clear();
        return written;
      },
      [](int minutes) { std::this_thread::sleep_for(std::chrono::minutes(minutes)); }};
  const int status = norvalume::RunStatusCommand(norvalume::platform::ProgramArguments(argc, argv),
                                                 *files, out, err, follower);
  std::fwrite(err.data(), 1, err.size(), stderr);
  std::fflush(stderr);
  const std::string failure = norvalume::platform::WriteToTerminal(out);
  if (failure.empty()) return status;
  std::fprintf(stderr, "norvalume-status: cannot write the output: %s\n", failure.c_str());
  return 1;
}
