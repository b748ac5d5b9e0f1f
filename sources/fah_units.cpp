/*
 * Turns a client's JSON tree into tasks, one for each object in "units" with an id. FahTasks first
 * learns from FahHoldOf whether all groups are paused, copies each unit's figures into a task,
 * then has Stand choose its state and reason. The end time and a success's full fraction are set
 * after Stand because they depend on that state. Values that are missing or cannot be read become
 * "?", zero or no value, and the unit is still listed. Nothing is kept between calls.
 */
#include "sources/fah_units.h"

#include <algorithm>
#include <cmath>

#include "core/clean_text.h"
#include "core/number_text.h"

namespace norvalume::sources {
namespace {

// A whole number of a unit's "wu" or "assignment", as text; "?" for none.
std::string WholeText(const JsonValue* parent, std::string_view key) {
  if (parent == nullptr) return "?";
  const std::optional<double> n = parent->NumberAt(key);
  // The bound keeps the cast within long long, and NaN fails the floor comparison. 18201 gives
  // "18201", while 1.5 gives "?".
  if (!n || *n != std::floor(*n) || std::fabs(*n) > 1e15) return "?";
  return std::to_string(static_cast<long long>(*n));
}

// "P18201 R1 C22 G333": a unit's project, run, clone and generation, as its users name it.
std::string UnitName(const std::string& project, const JsonValue* wu) {
  // A unit without a "wu" still gets a name of the same shape, such as "P18201 R? C? G?".
  std::string name(1, 'P');
  name += project;
  name += " R";
  name += WholeText(wu, "run");
  name += " C";
  name += WholeText(wu, "clone");
  name += " G";
  name += WholeText(wu, "gen");
  return name;
}

// How the unit stands. The client's states, in the order a unit goes through them: ASSIGN,
// DOWNLOAD, CORE (its folding core is fetched), RUN, UPLOAD, DUMP, DONE.
void Stand(const JsonValue& unit, bool groupPaused, Task& t) {
  const std::string_view state = unit.TextAt("state");
  const std::string_view result = unit.TextAt("result");
  const JsonValue* paused = unit.Find("paused");
  const bool isPaused =
      (paused != nullptr && paused->kind == JsonValue::Kind::kBool && paused->boolean) ||
      groupPaused;
  // A result settles the matter whatever the state says, so it is looked at first. Only "credited"
  // counts as finished; any other result is a failure with that result as its detail, and DONE
  // without a result fails with the detail "done".
  if (!result.empty() || state == "DONE") {
    if (result == "credited") {
      t.state = TaskState::kFinished;
    } else {
      t.state = TaskState::kFailed;
      t.reason = TaskReason::kResult;
      t.reasonDetail = ShowableText(result.empty() ? std::string_view("done") : result);
    }
    return;
  }
  if (state == "DUMP") {
    t.state = TaskState::kFailed;
    t.reason = TaskReason::kResult;
    t.reasonDetail = "dumped";
    return;
  }
  // Backing off after a failure: it waits to try again.
  const std::optional<double> wait = FahSeconds(unit.TextAt("wait"));
  // Both an error and a wait above zero are needed; an error with a wait of "0s" falls through to
  // the state below. This returns before the pause is applied, so a paused unit that is backing
  // off reads as retrying.
  if (!unit.TextAt("error").empty() && wait && *wait > 0) {
    t.state = TaskState::kWaiting;
    t.reason = TaskReason::kRetrying;
    t.reasonDetail = ShowableText(unit.TextAt("error"));
    return;
  }
  if (state == "UPLOAD") {
    t.state = TaskState::kUploading;
  } else if (state == "ASSIGN" || state == "DOWNLOAD" || state == "CORE") {
    t.state = TaskState::kDownloading;
  } else if (state == "RUN") {
    t.state = TaskState::kRunning;
  } else {
    t.state = TaskState::kWaiting;  // a state of a later client
  }
  // Applied last, so that a pause overrides running, downloading and waiting alike. An upload
  // keeps its own state even while paused.
  if (isPaused && t.state != TaskState::kUploading) {
    t.state = TaskState::kSuspended;
    t.reason = TaskReason::kUserRequest;
    t.reasonDetail = ShowableText(unit.TextAt("pause_reason"));
  }
}

}  // namespace

std::optional<double> FahSeconds(std::string_view text) {
  // Pieces of a number and a unit: d, h, m, s; white space between them.
  double total = 0;
  // Tells blank text, which gives nullopt, from a real "0s", which gives 0. "1h 2m" adds 3600 and
  // 120 to make 3720, and "1.5h" gives 5400.
  bool any = false;
  while (!text.empty()) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (text.empty()) break;
    std::size_t digits = 0;
    while (digits < text.size() &&
           ((text[digits] >= '0' && text[digits] <= '9') || text[digits] == '.'))
      ++digits;
    // Refuses a piece with no number, a number with no unit after it, or an overlong number.
    // Ruling out digits == text.size() is also what keeps text[digits] below within the text. One
    // bad piece refuses the whole text, not just that piece.
    if (digits == 0 || digits == text.size() || digits > 20) return std::nullopt;
    const std::optional<double> n = ReadDecimal(text.substr(0, digits));
    if (!n) return std::nullopt;
    const char unit = text[digits];
    const double scale = unit == 'd'   ? 86400
                         : unit == 'h' ? 3600
                         : unit == 'm' ? 60
                         : unit == 's' ? 1
                                       : -1;
    if (scale < 0) return std::nullopt;
    total += *n * scale;
    any = true;
    text.remove_prefix(digits + 1);
  }
  if (!any || !std::isfinite(total)) return std::nullopt;
  return std::min(total, 1e10);
}

std::optional<std::int64_t> IsoUtcSeconds(std::string_view text) {
  // YYYY-MM-DDTHH:MM:SS, then fractions, then Z.
  if (text.size() < 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':' || text.back() != 'Z')
    return std::nullopt;
  // Reads fixed columns without a bounds check of its own: the length of at least 20 tested above
  // covers each call below.
  const auto number = [&](std::size_t at, std::size_t length) -> std::optional<int> {
    int n = 0;
    for (std::size_t i = at; i < at + length; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      n = n * 10 + (text[i] - '0');
    }
    return n;
  };
  const auto year = number(0, 4), month = number(5, 2), day = number(8, 2), hour = number(11, 2),
             minute = number(14, 2), second = number(17, 2);
  // A second of 60 is let through for leap seconds.
  if (!year || !month || !day || !hour || !minute || !second || *month < 1 || *month > 12 ||
      *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 60)
    return std::nullopt;
  // Days from a civil date (the proleptic Gregorian calendar).
  const int y = *year - (*month <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int mp = (*month + 9) % 12;
  // The day within that March-based year, from 0. mp is 0 for March and 1 for April, where (153 +
  // 2) / 5 gives the 31 days of March.
  const int doy = (153 * mp + 2) / 5 + *day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days, and 719468 moves day 0 to 1970-01-01. That date gives era
  // 4 and doe 135080, so 584388 + 135080 - 719468 = 0.
  const std::int64_t days = std::int64_t{era} * 146097 + doe - 719468;
  return days * 86400 + *hour * 3600 + *minute * 60 + *second;
}

std::string FahMachineName(const JsonValue& root) {
  const JsonValue* info = root.Find("info");
  return info != nullptr ? ShowableText(info->TextAt("mach_name")) : std::string();
}

FahHold FahHoldOf(const JsonValue& root) {
  FahHold hold;
  const JsonValue* groups = root.Find("groups");
  if (groups == nullptr || groups->kind != JsonValue::Kind::kObject || groups->items.empty())
    return hold;
  // Starts true and is narrowed by each group, so a hold means that all groups have it: one paused
  // group of two gives false. The early return above is needed, as an empty set of groups would
  // otherwise read as paused.
  hold.paused = hold.finishing = true;
  for (const JsonValue& group : groups->items) {
    const JsonValue* config = group.Find("config");
    const auto flag = [&](std::string_view key) {
      // A missing config, a missing key or a value that is not a boolean counts as not set.
      const JsonValue* v = config != nullptr ? config->Find(key) : nullptr;
      return v != nullptr && v->kind == JsonValue::Kind::kBool && v->boolean;
    };
    hold.paused = hold.paused && flag("paused");
    hold.finishing = hold.finishing && flag("finish");
  }
  return hold;
}

std::vector<Task> FahTasks(const JsonValue& root, const std::string& host, int port) {
  std::vector<Task> tasks;
  const JsonValue* units = root.Find("units");
  if (units == nullptr || units->kind != JsonValue::Kind::kArray) return tasks;
  const bool paused = FahHoldOf(root).paused;
  for (const JsonValue& unit : units->items) {
    if (unit.kind != JsonValue::Kind::kObject || unit.TextAt("id").empty()) continue;
    Task t;
    t.host = host;
    t.port = port;
    const JsonValue* assignment = unit.Find("assignment");
    const JsonValue* wu = unit.Find("wu");
    const std::string project = WholeText(assignment, "project");
    // Appended piece by piece: a literal + a string makes GCC 12 at -O3 warn falsely.
    t.project = "Folding@home ";
    t.project += project;
    // Known by its id, named as its users name it.
    t.projectUrl = "fah:";
    t.projectUrl += ShowableText(unit.TextAt("id"));
    t.name = UnitName(project, wu);
    const std::optional<double> progress = unit.NumberAt("wu_progress");
    // Progress that is missing and progress of 0 both leave fractionDone at 0; this flag tells
    // them apart.
    t.fractionKnown = progress.has_value();
    t.fractionDone = std::clamp(progress.value_or(0.0), 0.0, 1.0);
    // An eta that is missing or unreadable becomes 0, so 0 here does not prove that the unit is
    // done.
    t.remainingSeconds = FahSeconds(unit.TextAt("eta")).value_or(0.0);
    t.elapsedSeconds = std::clamp(unit.NumberAt("run_time").value_or(0.0), 0.0, 1e10);
    // A figure outside this range is dropped, not clamped, and pointsPerDay keeps its default.
    if (const std::optional<double> ppd = unit.NumberAt("ppd"); ppd && *ppd >= 0 && *ppd < 1e15)
      t.pointsPerDay = *ppd;
    if (assignment != nullptr) t.deadline = IsoUtcSeconds(assignment->TextAt("deadline"));
    if (const JsonValue* gpus = unit.Find("gpus"))
      t.usesGpu = gpus->kind == JsonValue::Kind::kArray && !gpus->items.empty();
    Stand(unit, paused, t);
    // Must follow Stand, which sets the state, and the clamp above, which would otherwise
    // overwrite the 1.0.
    if (Succeeded(t.state)) t.fractionDone = 1.0;
    // Set only for units that are over; 0 stands for an end time that is missing or unreadable.
    if (t.state == TaskState::kFinished || t.state == TaskState::kFailed)
      t.endedAt = IsoUtcSeconds(unit.TextAt("end_time")).value_or(0);
    tasks.push_back(std::move(t));
  }
  return tasks;
}

}  // namespace norvalume::sources
