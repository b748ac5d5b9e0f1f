/*
 * Composes what the user reads of a refresh. ComposeWatchReading picks one task through ChosenTask
 * for the progress, finish text and summary class, then builds the tip in order: counts, held
 * hosts, a line per host, and a limited list of tasks. The counts per host come from TasksByState
 * and are worded by CountsText. Filtering by project and writing UTC times are separate helpers
 * that hold no state.
 */
#include "sources/watch_texts.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/byte_search.h"
#include "core/catalogue.h"
#include "core/date_time.h"
#include "core/number_text.h"

namespace norvalume::sources {
namespace {

// Now plus the client's estimate, in the classic finish format; nullopt where it cannot be shown.
std::optional<std::string> FinishText(const Task& task, const system::LocalDateTime& now) {
  // Rounded before the checks, so -0.4 still passes as zero.
  const double seconds = std::round(task.remainingSeconds);
  // The finite test also catches NaN, which both comparisons would let through to the cast. The
  // upper limit is 2147483647 seconds, some 68 years.
  if (!std::isfinite(seconds) || seconds < 0 || seconds > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return FormatFinishTime(AddSeconds(now, static_cast<std::int64_t>(seconds)));
}

// At most this many task lines in the tip; the rest are counted.
constexpr std::size_t kTipTasks = 12;

// "3 running, 2 waiting", in the order of the states; "no task" for none.
std::string CountsText(const TaskCounts& counts) {
  std::string text;
  // The index is the state's own value, as TasksByState counted it, so the order of the
  // enumerators is the order of the text.
  for (std::size_t i = 0; i < counts.size(); ++i) {
    if (counts[i] == 0) continue;
    if (!text.empty()) text += ", ";
    text += Say(Text::kWatchCount, {{"count", std::to_string(counts[i])},
                                    {"state", TaskStateText(static_cast<TaskState>(i))}});
  }
  return text.empty() ? Say(Text::kWatchNoTask) : text;
}

}  // namespace

TaskCounts TasksByState(const std::vector<Task>& tasks, const HostCondition& host) {
  // Tasks are matched by host and port together, so two clients on one machine are counted apart.
  TaskCounts counts{};
  for (const Task& t : tasks)
    if (t.host == host.host && t.port == host.port) ++counts[static_cast<std::size_t>(t.state)];
  return counts;
}

std::string HostName(const HostCondition& host) {
  std::string label = HostLabel(host.host, host.port);
  // A name equal to the address would only say the same thing twice.
  if (host.name.empty() || host.name == host.host) return label;
  return Say(Text::kWatchHostNamed, {{"name", host.name}, {"host", label}});
}

std::optional<std::size_t> ChosenTask(const std::vector<Task>& tasks) {
  std::optional<std::size_t> best;
  // Only running and suspended tasks get here, so differing states mean that one of them runs.
  // Among running tasks the one with the least time left wins, even with less done: 600 s left at
  // 20% goes before 900 s left at 90%. Then the larger fraction decides, then the name.
  const auto better = [&](const Task& a, const Task& b) {  // a shown rather than b
    if (a.state != b.state) return a.state == TaskState::kRunning;
    if (a.state == TaskState::kRunning && a.remainingSeconds != b.remainingSeconds)
      return a.remainingSeconds < b.remainingSeconds;
    if (a.fractionDone != b.fractionDone) return a.fractionDone > b.fractionDone;
    return a.name < b.name;
  };
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    const TaskState s = tasks[i].state;
    if (s != TaskState::kRunning && s != TaskState::kSuspended) continue;
    // On a full tie the earlier task stays, as better is false both ways.
    if (!best || better(tasks[i], tasks[*best])) best = i;
  }
  return best;
}

std::vector<Task> TasksOfProject(std::vector<Task> tasks, std::string_view filter) {
  if (filter.empty()) return tasks;
  std::string lower;  // the state file's case-blind search takes its word in lower case
  for (const char c : filter) lower += byte_search::Fold(c);
  // A task stays if either its project's URL or its name holds the word.
  std::erase_if(tasks, [&](const Task& t) {
    return !byte_search::ContainsWord(t.projectUrl, lower) &&
           !byte_search::ContainsWord(t.project, lower);
  });
  return tasks;
}

Reading ComposeWatchReading(WatchStatus status, const system::LocalDateTime& now,
                            std::int64_t utcNow) {
  Reading r;
  std::size_t answered = 0, unauthorized = 0;
  // Hosts with kError count towards neither number, so on their own they end up as "unreachable"
  // below.
  for (const HostCondition& h : status.hosts) {
    if (h.status == HostStatus::kOk) ++answered;
    if (h.status == HostStatus::kUnauthorized) ++unauthorized;
  }
  r.answered = answered > 0;
  const std::optional<std::size_t> chosen = ChosenTask(status.tasks);
  std::string finish;
  Progress progress = 0.0;
  // The order of these cases ranks the outcomes. A running or suspended task decides first; "idle"
  // also covers hosts whose tasks all wait; and one refused password outranks hosts that are
  // merely unreachable.
  if (chosen) {
    const Task& t = status.tasks[*chosen];
    progress = t.fractionDone;
    finish = FinishText(t, now).value_or(Say(Text::kCannotCalculate));
    r.summaryClass = t.state == TaskState::kRunning ? "running" : "suspended";
  } else if (r.answered) {
    finish = Say(Text::kWatchNoTask);
    r.summaryClass = "idle";
  } else if (unauthorized > 0) {
    finish = Say(Text::kWatchPasswordRefused);
    r.summaryClass = "unauthorized";
  } else {
    finish = Say(Text::kWatchNoHostAnswers);
    r.summaryClass = "unreachable";
  }
  r.texts = ComposeStatusTexts(progress, finish);
  const std::size_t running = static_cast<std::size_t>(
      std::count_if(status.tasks.begin(), status.tasks.end(),
                    [](const Task& t) { return t.state == TaskState::kRunning; }));
  // Short: a tip of 63 characters must still hold it after the classic part.
  // Appended piece by piece: a literal + a string here makes GCC 12 at -O3 warn falsely.
  r.texts.tip += ' ';
  // The host count takes in those that did not answer too.
  r.texts.tip +=
      Say(status.hosts.size() == 1 ? Text::kWatchCountsOneHost : Text::kWatchCountsHosts,
          {{"running", std::to_string(running)}, {"hosts", std::to_string(status.hosts.size())}});
  // Why a host holds its tasks, right after the counts.
  for (const HostCondition& h : status.hosts) {
    // A host that does not answer gets its reason in the host lines below instead.
    if (h.status != HostStatus::kOk || !h.suspended) continue;
    r.texts.tip += '\n';
    const std::string host = HostLabel(h.host, h.port);
    // Minutes are rounded up, so 61 s left shows 2 and a snooze in its last seconds still shows 1.
    r.texts.tip += h.snoozeSecondsLeft
                       ? Say(Text::kWatchHostSnoozed,
                             {{"host", host},
                              {"minutes", std::to_string(static_cast<long long>(
                                              std::ceil(*h.snoozeSecondsLeft / 60.0)))}})
                       : Say(Text::kWatchHostSuspended,
                             {{"host", host}, {"reason", SuspendReasonText(h.suspendReason)}});
  }
  // A line per host: its name and counts, or why it does not answer and what it last said.
  for (const HostCondition& h : status.hosts) {
    r.texts.tip += '\n';
    r.texts.tip += HostName(h);
    r.texts.tip += ": ";
    if (h.status != HostStatus::kOk) {
      r.texts.tip.append(HostStatusName(h.status)).append(" (");
      r.texts.tip.append(h.message).append(")");
      // A utcNow of 0 stands for no time given; the age of the answer cannot be told then, and the
      // line ends after the message.
      if (!h.lastAnswered || utcNow == 0) continue;
      // now is local and lastAnswered is UTC, so only their distance is used: an answer 120 s ago
      // is now minus 120 s. The limit of 0 keeps a clock that was set back from showing a time in
      // the future.
      const std::optional<std::string> when =
          FormatFinishTime(AddSeconds(now, std::min<std::int64_t>(*h.lastAnswered - utcNow, 0)));
      r.texts.tip += ", ";
      r.texts.tip += Say(Text::kWatchLastAnswered,
                         {{"time", when.value_or("?")},
                          {"counts", CountsText(TasksByState(status.lastKnown, h))}});
      continue;
    }
    r.texts.tip += CountsText(TasksByState(status.tasks, h));
  }
  // The tasks worth a line: those that run, are held, move files or failed. Waiting and
  // reported ones are counted above (a host may queue a thousand).
  std::size_t shown = 0, more = 0;
  for (const Task& t : status.tasks) {
    if (t.state == TaskState::kWaiting || Succeeded(t.state)) continue;
    // Tested after the skip above, so the remainder counts only tasks that would have had a line:
    // 15 such tasks give 12 lines and a count of 3.
    if (shown == kTipTasks) {
      ++more;
      continue;
    }
    ++shown;
    r.texts.tip += '\n';
    const std::string percent = t.fractionKnown
                                    ? FormatPercent(t.fractionDone, PercentPattern::kFixed3)
                                    : std::string("--.---%");
    // Only a running task without a GPU shows its finish time. A running GPU task takes the other
    // form, whose standing carries the GPU note.
    if (t.state == TaskState::kRunning && !t.usesGpu)
      r.texts.tip += Say(Text::kWatchTask,
                         {{"name", t.name},
                          {"percent", percent},
                          {"finish", FinishText(t, now).value_or(Say(Text::kCannotCalculate))},
                          {"host", HostLabel(t.host, t.port)}});
    else
      r.texts.tip += Say(Text::kWatchOtherTask, {{"name", t.name},
                                                 {"percent", percent},
                                                 {"host", HostLabel(t.host, t.port)},
                                                 {"standing", TaskStandingText(t)}});
  }
  if (more > 0) {
    r.texts.tip += '\n';
    r.texts.tip += Say(Text::kWatchMoreTasks, {{"count", std::to_string(more)}});
  }
  // Moved last, as everything above still reads status.
  r.status = std::move(status);
  return r;
}

std::string IsoUtc(std::int64_t seconds) {
  // Days to a civil date (the proleptic Gregorian calendar).
  const std::int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  const std::int64_t rest = seconds - days * 86400;
  // Counts from 1 March of year 0, so that a leap day ends its year. Day 0 gives z 719468, era 4,
  // doe 135080, yoe 369 and doy 306; mp is then 10, which makes 1 January, and the year 369 + 1600
  // + 1 = 1970.
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  // mp counts months from March as 0, so 10 and 11 are January and February, which belong to the
  // next calendar year.
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  return ZeroPadded(year, 4) + "-" + ZeroPadded(month, 2) + "-" + ZeroPadded(day, 2) + "T" +
         ZeroPadded(rest / 3600, 2) + ":" + ZeroPadded(rest / 60 % 60, 2) + ":" +
         ZeroPadded(rest % 60, 2) + "Z";
}

}  // namespace norvalume::sources
