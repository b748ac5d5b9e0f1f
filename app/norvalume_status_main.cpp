// norvalume-status: prints one refresh's texts for scripts and status bars.
#include <chrono>
#include <cstdio>
#include <string>

#include "app/status_command.h"
#include "system/process.h"
#include "system/threads.h"

namespace {

// Writes errors, then text, emptying both; why text could not be written, or "".
std::string WriteOut(std::string& text, std::string& errors) {
  // Errors are written and flushed first, so they stand before the text when both streams go to
  // one terminal.
  std::fwrite(errors.data(), 1, errors.size(), stderr);
  std::fflush(stderr);
  errors.clear();
  std::string failure = norvalume::system::WriteToTerminal(text);
  // RunStatusCommand appends to both strings, so without the clearing each --follow refresh would
  // print the earlier ones again.
  text.clear();
  return failure;
}

}  // namespace

int main(int argc, char** argv) {
  norvalume::system::UseBinaryStandardStreams();
  const auto files = norvalume::system::MakeSystemFileSystem();
  std::string out, err;
  // An empty failure becomes true and keeps the --follow loop going; a reason becomes false and
  // ends it.
  const norvalume::StatusFollower follower{
      [](std::string& text, std::string& errors) { return WriteOut(text, errors).empty(); },
      [](int minutes) { norvalume::system::SleepFor(std::chrono::minutes(minutes)); }};
  const int status =
      norvalume::RunStatusCommand(norvalume::system::ProgramArguments(argc, argv), *files, out, err,
                                  follower, norvalume::system::DesktopLocale());
  // A single run leaves its output for this call; after a follow loop both strings are already
  // empty.
  const std::string failure = WriteOut(out, err);
  if (failure.empty()) return status;
  std::fputs(("norvalume-status: cannot write the output: " + failure + "\n").c_str(), stderr);
  return 1;
}
