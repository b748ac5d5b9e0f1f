#pragma once
// The process's edges: its arguments as UTF-8, and standard output that writes bytes as given.
#include <string>
#include <vector>

namespace norvalume::platform {

// The command-line arguments after the program name, as UTF-8 texts.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Standard output and error write LF as LF (no CR LF translation).
void UseBinaryStandardStreams();

}  // namespace norvalume::platform
