#pragma once
// The process's edges: its arguments as UTF-8, standard output that writes bytes as given, and
// memory given back.
#include <string>
#include <string_view>
#include <vector>

namespace norvalume::system {

// The command-line arguments after the program name, as UTF-8 texts.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Standard output and error write LF as LF (no CR LF translation).
void UseBinaryStandardStreams();

// Writes text (UTF-8) whole to standard output, which for a Windows program without a console of
// its own is the console it was started from; the reason it could not, or "" once written.
std::string WriteToTerminal(std::string_view text);

// Large blocks, once freed, go back to the system at once: a refresh of a file with a huge line
// must not leave the program that much bigger for good.
void ReturnFreedLargeBlocks();

// The desktop's language as a locale name ("ja_JP.UTF-8", "en-US"), "" when none is set: on Linux
// the first of LC_ALL, LC_MESSAGES and LANG that is set (as gettext looks), on Windows the user's
// UI language.
std::string DesktopLocale();

}  // namespace norvalume::system
