#pragma once
// The process's edges: its arguments as UTF-8, standard output that writes bytes as given, and
// memory given back.
#include <string>
#include <vector>

namespace norvalume::platform {

// The command-line arguments after the program name, as UTF-8 texts.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Standard output and error write LF as LF (no CR LF translation).
void UseBinaryStandardStreams();

// Large blocks, once freed, go back to the system at once: a refresh of a file with a huge line
// must not leave the program that much bigger for good.
void ReturnFreedLargeBlocks();

}  // namespace norvalume::platform
