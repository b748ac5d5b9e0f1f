#include "app/status_command.h"

#include "core/number_text.h"
#include "core/state_file.h"
#include "core/status_texts.h"
#include "settings/settings.h"

namespace norvalume {
namespace {

constexpr const char* kUsage =
    "Usage: norvalume-status [--] [STATE_FILE]\n"
    "       norvalume-status --help\n"
    "Prints one refresh of the work-unit status: the percentage, the bar value, the tip text and\n"
    "the finish line, one per line. Without STATE_FILE the path comes from \"FILE\" in the\n"
    "settings file (Norvalume.ini beside this program; once installed, norvalume/Norvalume.ini in\n"
    "the user's config folder), else state.txt beside that file. Exit status 1 when the state\n"
    "file cannot be read (the lines still say what the gadget would show).\n";

// Why the state file at path gives the gadget nothing to show, or "" when it can be read.
std::string StateFileProblem(const std::string& path, platform::FileSystem& files) {
  switch (files.Examine(path)) {
    case platform::PathKind::kOrdinaryFile:
      return files.OpenForReading(path) ? "" : "it cannot be opened";
    case platform::PathKind::kNoOrdinaryFile:
      return files.IsDirectory(path) ? "it is a folder" : "there is no such file";
    case platform::PathKind::kUnexaminable:
      break;
  }
  return "the path cannot be examined";
}

}  // namespace

int RunStatusCommand(const std::vector<std::string>& args, platform::FileSystem& files,
                     std::string& out, std::string& err) {
  std::vector<std::string> operands;
  bool optionsDone = false;
  for (const std::string& arg : args) {
    if (!optionsDone && arg == "--help") {
      out += std::string(kUsage) + "Settings file: " + LocateSettings(files).path + "\n";
      return 0;
    }
    if (!optionsDone && arg == "--") {
      optionsDone = true;
    } else if (!optionsDone && arg.size() > 1 && arg.front() == '-') {
      err += "norvalume-status: unknown option " + arg + "\n" + kUsage;
      return 2;
    } else {
      operands.push_back(arg);
    }
  }
  if (operands.size() > 1) {
    err += std::string("norvalume-status: too many arguments\n") + kUsage;
    return 2;
  }

  std::string statePath;
  if (!operands.empty()) {
    statePath = operands.front();
  } else {
    const SettingsFile settings = LocateSettings(files);
    // Installed and never started: the package's default stands for the file not made yet.
    const std::string source =
        files.IsOrdinaryFile(settings.path) ? settings.path : settings.packageDefaults;
    if (source.empty() || !files.IsOrdinaryFile(source)) {
      err += MissingSettingsMessage("\n") + "\n" + "norvalume-status: no settings file at " +
             settings.path +
             "; give the state file as an argument (norvalume-status STATE_FILE), or make that "
             "file (an empty one will do)\n";
      return 1;
    }
    statePath = LoadStatePath(source, settings.defaultStatePath);
  }
  const WorkUnit unit = ReadStateFile(statePath, files, {});
  const StatusTexts texts =
      ComposeStatusTexts(unit.progress, FinishTimeText(unit, statePath, files));
  out += texts.label + "\n" + ShortestText(texts.bar) + "\n" + texts.tip + "\n" + texts.finishLine +
         "\n";
  // Scripts must tell "no state file" from "0 % done".
  const std::string problem = StateFileProblem(statePath, files);
  if (problem.empty()) return 0;
  err += "norvalume-status: cannot read the state file " + statePath + ": " + problem + "\n";
  return 1;
}

}  // namespace norvalume
