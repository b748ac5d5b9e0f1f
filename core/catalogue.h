#pragma once
// Every text the program shows or prints, in the user's language. Each language is one file of
// languages/ (built into the program); Japanese, the program's own, is the reference the others
// are held to, and stands in for a text a translation lacks. Numbers and dates are never
// translated: they keep their fixed formats in every language.
#include <array>
#include <cstddef>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norvalume {

enum class Text {
  kMenuAlwaysOnTop,
  kMenuMinimise,
  kMenuAbout,
  kMenuExit,
  kAboutWhat,
  kAboutCredit,
  kMessageTitle,
  kSettingsUnwritable,
  kSettingsMissing,
  kInvalidSkin,
  kStatusTip,
  kStatusFinishLine,
  kCannotCalculate,
  kStatusDescription,
  kWatchNoTask,
  kWatchPasswordRefused,
  kWatchNoHostAnswers,
  kWatchCountsOneHost,
  kWatchCountsHosts,
  kWatchTask,
  kWatchSuspendedTask,
  kNoticeOnThisComputer,
  kNoticeProjectOnHost,
  kNoticeOneMinute,
  kNoticeMinutes,
  kNoticeFinished,
  kNoticeFailed,
  kNoticeFailedBody,
  kNoticeMoving,
  kNoticeMovingBody,
  kNoticeStalled,
  kNoticeStalledBody,
  kNoticeLate,
  kNoticeLateBody,
  kNoticeAnswering,
  kNoticeAnsweringBody,
  kNoticeUnreachable,
  kNoticeUnreachableBody,
  kNoticeUnreachableReason,
  kGadgetUsage,
  kCommandUsage,
  kCommandSettingsFile,
  kCommandNeedsPath,
  kCommandUnknownOption,
  kCommandTooMany,
  kCommandNoSettings,
  kCommandBadHost,
  kCommandUnreadableState,
  kCommandHostProblem,
  kCommandCannotOpen,
  kCommandIsFolder,
  kCommandNoSuchFile,
  kCommandUnexaminable,
};
inline constexpr std::size_t kTextCount = static_cast<std::size_t>(Text::kCommandUnexaminable) + 1;

// The key of each text in the language files, in the order of Text.
extern const std::array<std::string_view, kTextCount> kTextKeys;

inline constexpr std::string_view kProgramLanguage = "ja";

using Filling = std::pair<std::string_view, std::string_view>;  // placeholder name, value

// text in the language in use, each {name} of fill replaced by its value (a placeholder the text
// lacks is ignored; one fill lacks stays as written).
std::string Say(Text text, std::initializer_list<Filling> fill = {});

// Makes code ("ja", "en", or another language with a file) the language of every text from now
// on; false, changing nothing, for a language without a file. Called before any thread that
// speaks starts.
bool UseLanguage(std::string_view code);
std::string_view LanguageInUse();

// The language for the LANGUAGE setting ("system", "", or a language's code, in any case) and the
// desktop's locale name ("ja_JP.UTF-8", "en-US", "C"): the setting's language when it has a file,
// else the desktop's; Japanese for a desktop without one set ("", "C", "POSIX"), English for any
// other language without a file.
std::string ChooseLanguage(std::string_view setting, std::string_view desktopLocale);

// What the checks of the language files need: the codes of the languages built in, the text of
// one's file (nullopt for an unknown code), a file's texts by key (problems says what in it is
// malformed), and the placeholder names of a text in order.
std::vector<std::string> BuiltInLanguages();
std::optional<std::string_view> LanguageFile(std::string_view code);
std::map<std::string, std::string> ParseLanguageFile(std::string_view file,
                                                     std::vector<std::string>* problems);
std::vector<std::string> Placeholders(std::string_view text);

}  // namespace norvalume
