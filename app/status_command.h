#pragma once
// norvalume-status: one refresh's texts for scripts and status bars.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "system/file_system.h"

namespace norvalume {

// What --follow needs of the program: flush writes out and err and empties them (false once
// the output is gone); wait sleeps that many minutes. Without them --follow reads once.
struct StatusFollower {
  std::function<bool(std::string& out, std::string& err)> flush;
  std::function<void(int minutes)> wait;
};

// Runs the command with its arguments (without the program name), its texts in the language of
// the settings file's LANGUAGE, else of desktopLocale (see ChooseLanguage); the exit status, and
// what is for standard output and standard error still to be written.
int RunStatusCommand(const std::vector<std::string>& args, system::FileSystem& files,
                     std::string& out, std::string& err, const StatusFollower& follower = {},
                     std::string_view desktopLocale = {});

}  // namespace norvalume
