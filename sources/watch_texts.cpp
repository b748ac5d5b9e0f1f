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
  const double seconds = std::round(task.remainingSeconds);
  if (!std::isfinite(seconds) || seconds < 0 || seconds > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return FormatFinishTime(AddSeconds(now, static_cast<std::int64_t>(seconds)));
}

}  // namespace

std::optional<std::size_t> ChosenTask(const std::vector<Task>& tasks) {
  std::optional<std::size_t> best;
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
    if (!best || better(tasks[i], tasks[*best])) best = i;
  }
  return best;
}

std::vector<Task> TasksOfProject(std::vector<Task> tasks, std::string_view filter) {
  if (filter.empty()) return tasks;
  std::string lower;  // the state file's case-blind search takes its word in lower case
  for (const char c : filter) lower += byte_search::Fold(c);
  std::erase_if(tasks, [&](const Task& t) {
    return !byte_search::ContainsWord(t.projectUrl, lower) &&
           !byte_search::ContainsWord(t.project, lower);
  });
  return tasks;
}

Reading ComposeWatchReading(WatchStatus status, const system::LocalDateTime& now) {
  Reading r;
  std::size_t answered = 0, unauthorized = 0;
  for (const HostCondition& h : status.hosts) {
    if (h.status == HostStatus::kOk) ++answered;
    if (h.status == HostStatus::kUnauthorized) ++unauthorized;
  }
  r.answered = answered > 0;
  const std::optional<std::size_t> chosen = ChosenTask(status.tasks);
  std::string finish;
  Progress progress = 0.0;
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
  r.texts.tip +=
      Say(status.hosts.size() == 1 ? Text::kWatchCountsOneHost : Text::kWatchCountsHosts,
          {{"running", std::to_string(running)}, {"hosts", std::to_string(status.hosts.size())}});
  // Why a host holds its tasks, right after the counts.
  for (const HostCondition& h : status.hosts) {
    if (h.status != HostStatus::kOk || !h.suspended) continue;
    r.texts.tip += '\n';
    const std::string host = HostLabel(h.host, h.port);
    r.texts.tip += h.snoozeSecondsLeft
                       ? Say(Text::kWatchHostSnoozed,
                             {{"host", host},
                              {"minutes", std::to_string(static_cast<long long>(
                                              std::ceil(*h.snoozeSecondsLeft / 60.0)))}})
                       : Say(Text::kWatchHostSuspended,
                             {{"host", host}, {"reason", SuspendReasonText(h.suspendReason)}});
  }
  for (const Task& t : status.tasks) {
    if (t.state != TaskState::kRunning && t.state != TaskState::kSuspended) continue;
    r.texts.tip += '\n';
    r.texts.tip +=
        Say(t.state == TaskState::kSuspended ? Text::kWatchSuspendedTask : Text::kWatchTask,
            {{"name", t.name},
             {"percent", FormatPercent(t.fractionDone, PercentPattern::kFixed3)},
             {"finish", FinishText(t, now).value_or(Say(Text::kCannotCalculate))},
             {"host", HostLabel(t.host, t.port)}});
  }
  for (const HostCondition& h : status.hosts) {
    if (h.status == HostStatus::kOk) continue;
    r.texts.tip += '\n';
    r.texts.tip += HostLabel(h.host, h.port);
    r.texts.tip.append(": ").append(HostStatusName(h.status)).append(" (");
    r.texts.tip.append(h.message).append(")");
  }
  r.status = std::move(status);
  return r;
}

std::string IsoUtc(std::int64_t seconds) {
  // Days to a civil date (the proleptic Gregorian calendar).
  const std::int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  const std::int64_t rest = seconds - days * 86400;
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  return ZeroPadded(year, 4) + "-" + ZeroPadded(month, 2) + "-" + ZeroPadded(day, 2) + "T" +
         ZeroPadded(rest / 3600, 2) + ":" + ZeroPadded(rest / 60 % 60, 2) + ":" +
         ZeroPadded(rest % 60, 2) + "Z";
}

}  // namespace norvalume::sources
