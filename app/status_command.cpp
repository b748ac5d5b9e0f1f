#include "app/status_command.h"

#include "core/number_text.h"
#include "core/state_file.h"
#include "core/status_texts.h"
#include "settings/settings.h"

namespace norvalume {
namespace {

constexpr const char* kUsage =
    "Usage: norvalume-status [STATE_FILE]\n"
    "Prints one refresh of the work-unit status: the percentage, the bar value, the tip text and\n"
    "the finish line, one per line. Without STATE_FILE the path comes from \"FILE\" in the\n"
    "settings file (Norvalume.ini beside this program; once installed, norvalume/Norvalume.ini in\n"
    "the user's config folder), else state.txt beside that file.\n";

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
      err += MissingSettingsMessage("\n") + "\n";
      return 1;
    }
    statePath = LoadStatePath(source, settings.defaultStatePath);
  }
  const WorkUnit unit = ReadStateFile(statePath, files, {});
  const StatusTexts texts =
      ComposeStatusTexts(unit.progress, FinishTimeText(unit, statePath, files));
  out += texts.label + "\n" + ShortestText(texts.bar) + "\n" + texts.tip + "\n" + texts.finishLine +
         "\n";
  return 0;
}

}  // namespace norvalume
