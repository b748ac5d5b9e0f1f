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
    "the finish line, one per line. Without STATE_FILE the path comes from \"FILE\" in\n"
    "Norvalume.ini beside this program, else state.txt beside it.\n";

}  // namespace

int RunStatusCommand(const std::vector<std::string>& args, platform::FileSystem& files,
                     std::ostream& out, std::ostream& err) {
  std::vector<std::string> operands;
  bool optionsDone = false;
  for (const std::string& arg : args) {
    if (!optionsDone && arg == "--help") {
      out << kUsage;
      return 0;
    }
    if (!optionsDone && arg == "--") {
      optionsDone = true;
    } else if (!optionsDone && arg.size() > 1 && arg.front() == '-') {
      err << "norvalume-status: unknown option " << arg << "\n" << kUsage;
      return 2;
    } else {
      operands.push_back(arg);
    }
  }
  if (operands.size() > 1) {
    err << "norvalume-status: too many arguments\n" << kUsage;
    return 2;
  }

  std::string statePath;
  if (!operands.empty()) {
    statePath = operands.front();
  } else {
    const std::string settings = SettingsFilePath(files);
    if (!files.IsOrdinaryFile(settings)) {
      err << MissingSettingsMessage("\n") << "\n";
      return 1;
    }
    statePath = LoadStatePath(settings, files);
  }
  const WorkUnit unit = ReadStateFile(statePath, files, {});
  const StatusTexts texts =
      ComposeStatusTexts(unit.progress, FinishTimeText(unit, statePath, files));
  out << texts.label << "\n"
      << ShortestText(texts.bar) << "\n"
      << texts.tip << "\n"
      << texts.finishLine << "\n";
  out.flush();
  return out ? 0 : 1;
}

}  // namespace norvalume
