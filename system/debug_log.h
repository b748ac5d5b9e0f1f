#pragma once
// The program's debug log, for failures the user is not shown: stderr on Linux, the debugger's
// output (OutputDebugStringW) on Windows, where a GUI program has no stderr.
#include <string_view>

namespace norvalume::system {

// Writes one line, "norvalume: " and message.
void LogDebug(std::string_view message);

// message, ": " and the text of the last error of the operating system (errno, GetLastError).
void LogSystemError(std::string_view message);

}  // namespace norvalume::system
