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

// Every text: its name in the code and its key in the language files, in one list.
#define NORVALUME_TEXTS(X)                                        \
  X(kMenuAlwaysOnTop, "menu.always_on_top")                       \
  X(kMenuMinimise, "menu.minimise")                               \
  X(kMenuAbout, "menu.about")                                     \
  X(kMenuExit, "menu.exit")                                       \
  X(kMenuSnooze, "menu.snooze")                                   \
  X(kMenuSnoozeGpu, "menu.snooze_gpu")                            \
  X(kMenuResume, "menu.resume")                                   \
  X(kHoldRefused, "message.hold_refused")                         \
  X(kAboutWhat, "about.what")                                     \
  X(kAboutCredit, "about.credit")                                 \
  X(kMessageTitle, "message.title")                               \
  X(kSettingsUnwritable, "message.settings_unwritable")           \
  X(kSettingsMissing, "message.settings_missing")                 \
  X(kInvalidSkin, "message.invalid_skin")                         \
  X(kStatusTip, "status.tip")                                     \
  X(kStatusFinishLine, "status.finish_line")                      \
  X(kCannotCalculate, "status.cannot_calculate")                  \
  X(kStatusDescription, "status.description")                     \
  X(kStatusReading, "status.reading")                             \
  X(kStatusReadingPercent, "status.reading_percent")              \
  X(kWatchNoTask, "watch.no_task")                                \
  X(kWatchPasswordRefused, "watch.password_refused")              \
  X(kWatchNoHostAnswers, "watch.no_host_answers")                 \
  X(kWatchCountsOneHost, "watch.counts.one_host")                 \
  X(kWatchCountsHosts, "watch.counts.hosts")                      \
  X(kWatchTask, "watch.task")                                     \
  X(kWatchSuspendedTask, "watch.suspended_task")                  \
  X(kReasonBatteries, "reason.batteries")                         \
  X(kReasonUserActive, "reason.user_active")                      \
  X(kReasonUserRequest, "reason.user_request")                    \
  X(kReasonTimeOfDay, "reason.time_of_day")                       \
  X(kReasonBenchmarks, "reason.benchmarks")                       \
  X(kReasonDiskSpace, "reason.disk_space")                        \
  X(kReasonCpuThrottle, "reason.cpu_throttle")                    \
  X(kReasonNoRecentInput, "reason.no_recent_input")               \
  X(kReasonInitialDelay, "reason.initial_delay")                  \
  X(kReasonExclusiveApp, "reason.exclusive_app")                  \
  X(kReasonCpuUsage, "reason.cpu_usage")                          \
  X(kReasonNetworkQuota, "reason.network_quota")                  \
  X(kReasonOs, "reason.os")                                       \
  X(kReasonWifi, "reason.wifi")                                   \
  X(kReasonBatteryCharging, "reason.battery_charging")            \
  X(kReasonBatteryOverheated, "reason.battery_overheated")        \
  X(kReasonNoGuiKeepalive, "reason.no_gui_keepalive")             \
  X(kReasonOther, "reason.other")                                 \
  X(kWatchHostSuspended, "watch.host_suspended")                  \
  X(kWatchHostSnoozed, "watch.host_snoozed")                      \
  X(kStateRunning, "state.running")                               \
  X(kStateSuspended, "state.suspended")                           \
  X(kStateWaiting, "state.waiting")                               \
  X(kStateDownloading, "state.downloading")                       \
  X(kStateUploading, "state.uploading")                           \
  X(kStateReadyToReport, "state.ready_to_report")                 \
  X(kStateFinished, "state.finished")                             \
  X(kStateFailed, "state.failed")                                 \
  X(kTaskReasonComputation, "task_reason.computation")            \
  X(kTaskReasonDownload, "task_reason.download")                  \
  X(kTaskReasonUpload, "task_reason.upload")                      \
  X(kTaskReasonAborted, "task_reason.aborted")                    \
  X(kTaskReasonUserRequest, "task_reason.user_request")           \
  X(kTaskReasonProjectSuspended, "task_reason.project_suspended") \
  X(kTaskReasonSnoozed, "task_reason.snoozed")                    \
  X(kTaskReasonPreempted, "task_reason.preempted")                \
  X(kTaskReasonToStart, "task_reason.to_start")                   \
  X(kTaskReasonMemory, "task_reason.memory")                      \
  X(kTaskReasonSharedMemory, "task_reason.shared_memory")         \
  X(kTaskReasonPostponed, "task_reason.postponed")                \
  X(kTaskReasonPostponedBecause, "task_reason.postponed_because") \
  X(kTaskReasonNetwork, "task_reason.network")                    \
  X(kTaskReasonGpuMissing, "task_reason.gpu_missing")             \
  X(kTaskReasonResult, "task_reason.result")                      \
  X(kTaskReasonRetrying, "task_reason.retrying")                  \
  X(kWatchStanding, "watch.standing")                             \
  X(kWatchStandingGpu, "watch.standing_gpu")                      \
  X(kWatchOtherTask, "watch.other_task")                          \
  X(kWatchHostNamed, "watch.host_named")                          \
  X(kWatchCount, "watch.count")                                   \
  X(kWatchLastAnswered, "watch.last_answered")                    \
  X(kWatchMoreTasks, "watch.more_tasks")                          \
  X(kNoticeOnThisComputer, "notice.on_this_computer")             \
  X(kNoticeProjectOnHost, "notice.project_on_host")               \
  X(kNoticeOneMinute, "notice.one_minute")                        \
  X(kNoticeMinutes, "notice.minutes")                             \
  X(kNoticeFinished, "notice.finished")                           \
  X(kNoticeFailed, "notice.failed")                               \
  X(kNoticeFailedBody, "notice.failed_body")                      \
  X(kNoticeMoving, "notice.moving")                               \
  X(kNoticeMovingBody, "notice.moving_body")                      \
  X(kNoticeStalled, "notice.stalled")                             \
  X(kNoticeStalledBody, "notice.stalled_body")                    \
  X(kNoticeLate, "notice.late")                                   \
  X(kNoticeLateBody, "notice.late_body")                          \
  X(kNoticeAnswering, "notice.answering")                         \
  X(kNoticeAnsweringBody, "notice.answering_body")                \
  X(kNoticeUnreachable, "notice.unreachable")                     \
  X(kNoticeUnreachableBody, "notice.unreachable_body")            \
  X(kNoticeUnreachableReason, "notice.unreachable_reason")        \
  X(kNoticeEmptied, "notice.emptied")                             \
  X(kNoticeEmptiedBody, "notice.emptied_body")                    \
  X(kNoticeWorking, "notice.working")                             \
  X(kNoticeWorkingBody, "notice.working_body")                    \
  X(kNoticeFrom, "notice.from")                                   \
  X(kNoticeGroupNotices, "notice.group_notices")                  \
  X(kNoticeGroupFinished, "notice.group_finished")                \
  X(kNoticeGroupFailed, "notice.group_failed")                    \
  X(kNoticeGroupMoving, "notice.group_moving")                    \
  X(kNoticeGroupStalled, "notice.group_stalled")                  \
  X(kNoticeGroupLate, "notice.group_late")                        \
  X(kNoticeGroupMore, "notice.group_more")                        \
  X(kGadgetUsage, "gadget.usage")                                 \
  X(kCommandUsage, "command.usage")                               \
  X(kCommandSettingsFile, "command.settings_file")                \
  X(kCommandNeedsPath, "command.needs_path")                      \
  X(kCommandUnknownOption, "command.unknown_option")              \
  X(kCommandTooMany, "command.too_many")                          \
  X(kCommandNoSettings, "command.no_settings")                    \
  X(kCommandBadHost, "command.bad_host")                          \
  X(kCommandHostsTooLong, "command.hosts_too_long")               \
  X(kCommandUnreadableState, "command.unreadable_state")          \
  X(kCommandHostProblem, "command.host_problem")                  \
  X(kCommandCannotOpen, "command.cannot_open")                    \
  X(kCommandIsFolder, "command.is_folder")                        \
  X(kCommandNoSuchFile, "command.no_such_file")                   \
  X(kCommandUnexaminable, "command.unexaminable")

enum class Text {
#define NORVALUME_TEXT_NAME(name, key) name,
  NORVALUME_TEXTS(NORVALUME_TEXT_NAME)
#undef NORVALUME_TEXT_NAME
};
#define NORVALUME_TEXT_ONE(name, key) +1
inline constexpr std::size_t kTextCount = 0 NORVALUME_TEXTS(NORVALUME_TEXT_ONE);
#undef NORVALUME_TEXT_ONE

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
