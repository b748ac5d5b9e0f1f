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
  return finishLine.starts_with("Fin: ") ? finishLine.substr(5) : finishLine;
}

}  // namespace

std::string ReadingAsJson(const sources::Reading& r) {
  const std::optional<std::size_t> chosen = sources::ChosenTask(r.status.tasks);
  double fraction = 0.0;
  if (chosen)
    fraction = r.status.tasks[*chosen].fractionDone;
  else if (r.status.hosts.empty() && !r.status.tasks.empty())
    fraction = r.status.tasks[0].fractionDone;
  const double whole = std::floor(fraction * 100.0);
  std::string json = "{\"text\": " + Quoted(r.texts.label) +
                     ", \"tooltip\": " + Quoted(r.texts.tip) +
                     ", \"percentage\": " + (std::isfinite(whole) ? ShortestText(whole) : "0") +
                     ", \"class\": " + Quoted(r.summaryClass) +
                     ", \"finish\": " + Quoted(FinishOf(r.texts.finishLine)) + ", \"tasks\": [";
  for (std::size_t i = 0; i < r.status.tasks.size(); ++i) {
    const sources::Task& t = r.status.tasks[i];
    json += (i ? ", " : "") + std::string("{\"host\": ") + Quoted(t.host) +
            ", \"port\": " + std::to_string(t.port) + ", \"project\": " + Quoted(t.project) +
            ", \"name\": " + Quoted(t.name) +
            ", \"fraction_done\": " + (t.fractionKnown ? Number(t.fractionDone) : "null") +
            ", \"state\": " + Quoted(sources::TaskStateName(t.state)) +
            ", \"elapsed_seconds\": " + Number(t.elapsedSeconds) +
            ", \"remaining_seconds\": " + Number(t.remainingSeconds) +
            ", \"deadline\": " + (t.deadline ? Quoted(sources::IsoUtc(*t.deadline)) : "null") + "}";
  }
  json += "], \"hosts\": [";
  for (std::size_t i = 0; i < r.status.hosts.size(); ++i) {
    const sources::HostCondition& h = r.status.hosts[i];
    json +=
        (i ? ", " : "") + std::string("{\"host\": ") + Quoted(h.host) +
        ", \"port\": " + std::to_string(h.port) +
        ", \"status\": " + Quoted(sources::HostStatusName(h.status)) +
        ", \"message\": " + Quoted(h.message) + ", \"suspend_reason\": " +
        (h.suspended && h.suspendReason != 0 ? Quoted(sources::SuspendReasonToken(h.suspendReason))
                                             : std::string(h.suspended ? "\"never\"" : "null")) +
        ", \"snooze_seconds_left\": " +
        (h.snoozeSecondsLeft ? Number(*h.snoozeSecondsLeft) : std::string("null")) + "}";
  }
  return json + "]}\n";
}

}  // namespace norvalume
