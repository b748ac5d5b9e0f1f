#pragma once
// norvalume-status: one refresh's texts for scripts and status bars.
#include <ostream>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace norvalume {

// Runs the command with its arguments (without the program name); the exit status.
int RunStatusCommand(const std::vector<std::string>& args, platform::FileSystem& files,
                     std::ostream& out, std::ostream& err);

}  // namespace norvalume
