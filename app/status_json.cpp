/*
 * Turns one reading into the JSON object for --json by appending to a single string in a fixed key
 * order. Texts from the reading pass through Quoted, which escapes them, and doubles are checked
 * for being finite, because JSON has no infinity or NaN. Live tasks and last known ones share one
 * array, told apart by their live flag, and each host then gets its own counts by state.
 */
#include "app/status_json.h"

#include <cmath>

#include "core/clean_text.h"
#include "core/number_text.h"
#include "sources/watch_texts.h"

namespace norvalume {
namespace {

std::string Quoted(std::string_view raw) {
  std::string out = "\"";
  for (const char c : ValidUtf8(raw)) {
    // Where char is signed, bytes from 0x80 up are negative; unconverted, they would pass for
    // control characters in the test against 0x20.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (u < 0x20) {
      out += "\\u00";
      out += "0123456789abcdef"[u >> 4];
      out += "0123456789abcdef"[u & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// A finite number as JSON takes it; null otherwise.
std::string Number(double value) {
  return std::isfinite(value) ? ShortestText(value) : "null";
}

// The text after the pattern's "Fin: ".
std::string FinishOf(const std::string& finishLine) {
  // The prefix is five characters long, so "Fin: 12:30" gives "12:30"; a line without it is
  // returned whole.
  return finishLine.starts_with("Fin: ") ? finishLine.substr(5) : finishLine;
}

}  // namespace

std::string ReadingAsJson(const sources::Reading& r) {
  const std::optional<std::size_t> chosen = sources::ChosenTask(r.status.tasks);
  // The chosen task sets the percentage. Without one, the first task does, but only when no hosts
  // are listed; otherwise it stays 0.
  double fraction = 0.0;
  if (chosen)
    fraction = r.status.tasks[*chosen].fractionDone;
  else if (r.status.hosts.empty() && !r.status.tasks.empty())
    fraction = r.status.tasks[0].fractionDone;
  // Rounded down, so 0.999 gives 99, not 100. A fraction that is not finite is written as 0, which
  // keeps the percentage a number.
  const double whole = std::floor(fraction * 100.0);
  std::string json = "{\"text\": " + Quoted(r.texts.label) +
                     ", \"tooltip\": " + Quoted(r.texts.tip) +
                     ", \"percentage\": " + (std::isfinite(whole) ? ShortestText(whole) : "0") +
                     ", \"class\": " + Quoted(r.summaryClass) +
                     ", \"finish\": " + Quoted(FinishOf(r.texts.finishLine)) + ", \"tasks\": [";
  const auto task = [&](const sources::Task& t, bool live) {
    // A null token is written as JSON null, so the reason key is present for each task, while
    // reason_detail is left out when empty.
    const char* reason = sources::TaskReasonToken(t);
    std::string one = "{\"host\": " + Quoted(t.host);
    one += ", \"port\": " + std::to_string(t.port) + ", \"project\": " + Quoted(t.project);
    one += ", \"name\": " + Quoted(t.name);
    one += ", \"fraction_done\": " + (t.fractionKnown ? Number(t.fractionDone) : "null");
    one += ", \"state\": " + Quoted(sources::TaskStateName(t.state));
    one += ", \"reason\": " + (reason != nullptr ? Quoted(reason) : "null");
    if (!t.reasonDetail.empty()) one += ", \"reason_detail\": " + Quoted(t.reasonDetail);
    one += ", \"gpu\": " + std::string(t.usesGpu ? "true" : "false");
    one += ", \"live\": " + std::string(live ? "true" : "false");
    one += ", \"elapsed_seconds\": " + Number(t.elapsedSeconds);
    one += ", \"remaining_seconds\": " + Number(t.remainingSeconds);
    one += ", \"deadline\": " + (t.deadline ? Quoted(sources::IsoUtc(*t.deadline)) : "null");
    return one + "}";
  };
  // Shared by both loops below, so the commas come out right even when either list is empty.
  bool first = true;
  for (const sources::Task& t : r.status.tasks) {
    json += (first ? "" : ", ") + task(t, true);
    first = false;
  }
  // The tasks of hosts that do not answer, as they last stood.
  for (const sources::Task& t : r.status.lastKnown) {
    json += (first ? "" : ", ") + task(t, false);
    first = false;
  }
  json += "], \"hosts\": [";
  for (std::size_t i = 0; i < r.status.hosts.size(); ++i) {
    const sources::HostCondition& h = r.status.hosts[i];
    const bool live = h.status == sources::HostStatus::kOk;
    // A host that does not answer is counted from lastKnown, the list its tasks are written from
    // above.
    const sources::TaskCounts counts =
        sources::TasksByState(live ? r.status.tasks : r.status.lastKnown, h);
    std::string byState;
    // The index into counts doubles as the TaskState value. Zero counts are written too.
    for (std::size_t s = 0; s < counts.size(); ++s) {
      byState += s ? ", " : "";
      byState += Quoted(sources::TaskStateName(static_cast<sources::TaskState>(s)));
      byState += ": " + std::to_string(counts[s]);
    }
    json += i ? ", " : "";
    json += "{\"name\": " + (h.name.empty() ? std::string("null") : Quoted(h.name));
    json += ", \"host\": " + Quoted(h.host) + ", \"port\": " + std::to_string(h.port);
    json += ", \"status\": " + Quoted(sources::HostStatusName(h.status));
    json += ", \"message\": " + Quoted(h.message);
    json += ", \"tasks_by_state\": {" + byState + "}";
    json += ", \"suspend_reason\": ";
    json += h.suspended ? Quoted(sources::SuspendReasonToken(h.suspendReason)) : "null";
    json += ", \"snooze_seconds_left\": ";
    json += h.snoozeSecondsLeft ? Number(*h.snoozeSecondsLeft) : std::string("null");
    json += ", \"has_gpu\": " + std::string(h.hasGpu ? "true" : "false");
    json += ", \"last_answered\": ";
    json += h.lastAnswered ? Quoted(sources::IsoUtc(*h.lastAnswered)) : std::string("null");
    json += "}";
  }
  return json + "]}\n";
}

}  // namespace norvalume
