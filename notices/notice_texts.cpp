#include "notices/notice_texts.h"

#include "core/number_text.h"

namespace norvalume::notices {
namespace {

// Where the task runs: its project on its host; the classic client's file has neither.
std::string Where(const sources::Task& task) {
  if (task.host.empty()) return "the work unit on this computer";
  return (task.project.empty() ? std::string() : task.project + " on ") + task.host;
}

std::string Minutes(std::int64_t seconds) {
  const std::int64_t minutes = seconds / 60;
  return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
}

std::string Percent(const sources::Task& task) {
  return FormatPercent(task.fractionDone, PercentPattern::kFixed3);
}

}  // namespace

NoticeText ComposeNoticeText(const Notice& notice, std::int64_t now) {
  const sources::Task& t = notice.task;
  switch (notice.kind) {
    case EventKind::kFinished:
      return {"Finished: " + t.name, Where(t)};
    case EventKind::kFailed:
      return {"Failed: " + t.name, Where(t) + ": a compute error, or aborted"};
    case EventKind::kStalled:
      if (notice.cleared) return {"Moving again: " + t.name, Where(t) + ": at " + Percent(t)};
      return {"Stalled: " + t.name,
              Where(t) + ": at " + Percent(t) + " for " + Minutes(now - notice.since)};
    case EventKind::kLate:
      return {"Late: " + t.name, Where(t) + ": its estimated finish is after its report deadline"};
    case EventKind::kUnreachable:
      if (notice.cleared) return {"Answering again: " + t.host, "port " + std::to_string(t.port)};
      return {"Unreachable: " + t.host,
              "no answer for " + Minutes(now - notice.since) +
                  (notice.reason.empty() ? std::string() : " (" + notice.reason + ")")};
  }
  return {};
}

}  // namespace norvalume::notices
