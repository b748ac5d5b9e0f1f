#pragma once
// norvalume-status: one refresh's texts for scripts and status bars.
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace norvalume {

// Runs the command with its arguments (without the program name); the exit status, and what is
// for standard output and standard error. No streams: a run is over before they could start.
int RunStatusCommand(const std::vector<std::string>& args, platform::FileSystem& files,
                     std::string& out, std::string& err);

}  // namespace norvalume
