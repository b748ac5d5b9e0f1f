/*
 * Runs the status command: sets the language, reads the options, picks a source, then reads and
 * prints it once or in a loop. Nothing is written to a stream here: text gathers in out and errors
 * in err, and the caller writes them, through follower.flush while following. The exit status is 0
 * for a good reading, 1 when the settings are missing, the reading fails or the output is gone,
 * and 2 for wrong use.
 */
#include "app/status_command.h"

#include <memory>

#include "app/gadget_options.h"
#include "app/status_json.h"
#include "core/catalogue.h"
#include "core/number_text.h"
#include "settings/settings.h"
#include "sources/classic_source.h"
#include "sources/source_choice.h"
#include "system/profile.h"

namespace norvalume {
namespace {

// Why the state file gives the gadget nothing to show, or "" when it could be read.
std::string StateFileProblem(StateFileFailure failure) {
  // kUnexaminable leaves the switch for the return below it, which also gives a text to a value
  // outside the enum.
  switch (failure) {
    case StateFileFailure::kNone:
      return "";
    case StateFileFailure::kNoSuchFile:
      return Say(Text::kCommandNoSuchFile);
    case StateFileFailure::kFolder:
      return Say(Text::kCommandIsFolder);
    case StateFileFailure::kCannotOpen:
      return Say(Text::kCommandCannotOpen);
    case StateFileFailure::kUnexaminable:
      break;
  }
  return Say(Text::kCommandUnexaminable);
}

struct Options {
  bool json = false;
  bool follow = false;
  std::string settingsPath;  // "" to locate it
  std::vector<std::string> operands;
};

// The options, or the exit status of a run that ends here (help, or wrong use).
std::optional<int> ReadOptions(const std::vector<std::string>& args, Options& options,
                               system::FileSystem& files, std::string& out, std::string& err) {
  bool optionsDone = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An empty argument or a lone - is too short to be an option and counts as an operand, as does
    // everything after --.
    if (optionsDone || arg.size() < 2 || arg.front() != '-') {
      options.operands.push_back(arg);
    } else if (arg == "--") {
      optionsDone = true;
    } else if (arg == "--help") {
      // Help ends the run at once: arguments after it are not checked, and no source is read.
      out += Say(Text::kCommandUsage) +
             Say(Text::kCommandSettingsFile, {{"path", LocateSettings(files).path}});
      return 0;
    } else if (arg == "--json") {
      options.json = true;
    } else if (arg == "--follow") {
      options.follow = true;
    } else if (arg == "--settings" && i + 1 < args.size()) {
      // The extra step skips the path, which would otherwise be read again as an operand or an
      // option.
      options.settingsPath = args[++i];
    } else if (arg.starts_with("--settings=")) {
      options.settingsPath = arg.substr(11);
    } else {
      // A bare --settings that gets this far was the last argument, since the branch above takes
      // it whenever another follows.
      err += (arg == "--settings" ? Say(Text::kCommandNeedsPath)
                                  : Say(Text::kCommandUnknownOption, {{"option", arg}})) +
             Say(Text::kCommandUsage);
      return 2;
    }
  }
  // Counted only after all arguments are read, so --help still answers when two operands stand
  // before it.
  if (options.operands.size() > 1) {
    err += Say(Text::kCommandTooMany) + Say(Text::kCommandUsage);
    return 2;
  }
  return std::nullopt;
}

void Print(const sources::Reading& reading, bool json, std::string& out) {
  if (json) {
    out += ReadingAsJson(reading);
    return;
  }
  const StatusTexts& texts = reading.texts;
  // Only the first line of the tip is printed. When it has no line break, find returns npos and
  // substr keeps the whole tip.
  out += texts.label + "\n" + ShortestText(texts.bar) + "\n" +
         texts.tip.substr(0, texts.tip.find('\n')) + "\n" + texts.finishLine + "\n";
}

}  // namespace

int RunStatusCommand(const std::vector<std::string>& args, system::FileSystem& files,
                     std::string& out, std::string& err, const StatusFollower& follower,
                     std::string_view desktopLocale) {
  // The language first: even the help is said in it.
  const std::string named = SettingsOption(args);
  // SettingsOption looks ahead for the path because ReadOptions may already have help or an error
  // to say.
  UseLanguage(LoadLanguage(named.empty() ? LocateSettings(files).path : NamedSettings(named).path,
                           desktopLocale));
  Options options;
  if (const std::optional<int> status = ReadOptions(args, options, files, out, err)) return *status;

  sources::ChosenSource watched;
  std::string statePath;  // the classic state file, when that is what is watched
  // Stays at 10 when a state file is given as operand, since no settings are then read for an
  // interval.
  std::int32_t minutes = 10;
  if (!options.operands.empty()) {
    statePath = options.operands.front();
    watched.source = std::make_unique<sources::ClassicSource>(statePath, files);
    watched.stateFile = true;
  } else {
    const SettingsFile settings =
        options.settingsPath.empty() ? LocateSettings(files) : NamedSettings(options.settingsPath);
    // Installed and never started: the package's default stands for the file not made yet.
    const std::string source =
        files.IsOrdinaryFile(settings.path) ? settings.path : settings.packageDefaults;
    if (source.empty() || !files.IsOrdinaryFile(source)) {
      err += MissingSettingsMessage("\n") + "\n" +
             Say(Text::kCommandNoSettings, {{"path", settings.path}});
      return 1;
    }
    minutes = LoadRefreshInterval(source);
    statePath = LoadStatePath(source, settings.defaultStatePath);
    // Rejected host entries and an overlong host list are reported once, before the loop, and do
    // not end the run.
    watched = sources::ChooseSource(source, statePath, files);
    for (const std::string& entry : watched.rejectedHosts)
      err += Say(Text::kCommandBadHost, {{"entry", entry}});
    if (watched.hostsTooLong)
      err +=
          Say(Text::kCommandHostsTooLong, {{"limit", std::to_string(system::kLongestWholeValue)}});
  }

  for (;;) {
    const sources::Reading reading = watched.source->Read();
    Print(reading, options.json, out);
    int status = 0;
    if (watched.stateFile) {
      // Scripts must tell "no state file" from "0 % done".
      const std::string problem = StateFileProblem(reading.stateFileFailure);
      if (!problem.empty()) {
        err += Say(Text::kCommandUnreadableState, {{"path", statePath}, {"problem", problem}});
        status = 1;
      }
    } else {
      for (const sources::HostCondition& h : reading.status.hosts)
        if (h.status != sources::HostStatus::kOk)
          err += Say(Text::kCommandHostProblem, {{"host", h.host},
                                                 {"port", std::to_string(h.port)},
                                                 {"status", sources::HostStatusName(h.status)},
                                                 {"message", h.message}});
      // A host's problem is reported above but does not by itself change the status; only
      // reading.answered decides it.
      status = reading.answered ? 0 : 1;
    }
    if (!options.follow || !follower.flush) return status;
    // Following: each refresh is written as it comes; the loop ends when no one reads any more.
    if (!follower.flush(out, err)) return 1;
    // An interval of zero or less becomes 10 minutes, so the loop does not spin without a pause.
    follower.wait(minutes > 0 ? minutes : 10);
  }
}

}  // namespace norvalume
