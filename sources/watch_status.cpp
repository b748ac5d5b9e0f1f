/*
 * Turns the codes of a refresh into words: a fixed token for programs and a catalogue text for the
 * user. Constant tables pair each code with both, and Find looks them up. A task's reason leans on
 * the suspend reasons where its client holds it, and TaskStandingText joins state, reason and GPU
 * into one phrase. Hosts and tasks get their labels and identities here too.
 */
#include "sources/watch_status.h"

#include <iterator>

#include "core/catalogue.h"

namespace norvalume::sources {
namespace {

// A value's word in --json and its text for the user.
template <typename Key>
struct Words {
  Key key;
  const char* token;
  Text text;
};

// A plain scan for an equal key. A key without a row gives nullptr, so each caller brings its own
// fallback.
template <typename Key, std::size_t N>
const Words<Key>* Find(const Words<Key> (&table)[N], Key key) {
  for (const Words<Key>& w : table)
    if (w.key == key) return &w;
  return nullptr;
}

// By the client's own numbers.
constexpr Words<int> kSuspendReasons[] = {
    {1, "batteries", Text::kReasonBatteries},
    {2, "user_active", Text::kReasonUserActive},
    {4, "user_request", Text::kReasonUserRequest},
    {8, "time_of_day", Text::kReasonTimeOfDay},
    {16, "benchmarks", Text::kReasonBenchmarks},
    {32, "disk_space", Text::kReasonDiskSpace},
    {64, "cpu_throttle", Text::kReasonCpuThrottle},
    {128, "no_recent_input", Text::kReasonNoRecentInput},
    {256, "initial_delay", Text::kReasonInitialDelay},
    {512, "exclusive_app", Text::kReasonExclusiveApp},
    {1024, "cpu_usage", Text::kReasonCpuUsage},
    {2048, "network_quota", Text::kReasonNetworkQuota},
    {4096, "os", Text::kReasonOs},
    {4097, "wifi", Text::kReasonWifi},
    {4098, "battery_charging", Text::kReasonBatteryCharging},
    {4099, "battery_overheated", Text::kReasonBatteryOverheated},
    {4100, "no_gui_keepalive", Text::kReasonNoGuiKeepalive},
};

// kFailed must stay the last row: StateWords falls back on whatever stands there.
constexpr Words<TaskState> kStates[] = {
    {TaskState::kRunning, "running", Text::kStateRunning},
    {TaskState::kSuspended, "suspended", Text::kStateSuspended},
    {TaskState::kWaiting, "waiting", Text::kStateWaiting},
    {TaskState::kDownloading, "downloading", Text::kStateDownloading},
    {TaskState::kUploading, "uploading", Text::kStateUploading},
    {TaskState::kReadyToReport, "ready_to_report", Text::kStateReadyToReport},
    {TaskState::kFinished, "finished", Text::kStateFinished},
    {TaskState::kFailed, "failed", Text::kStateFailed},
};

// Two reasons have no row: kNone, which so comes out as no reason, and kHostSuspended, which the
// callers answer from the suspend reasons before they look here.
constexpr Words<TaskReason> kTaskReasons[] = {
    {TaskReason::kComputation, "computation", Text::kTaskReasonComputation},
    {TaskReason::kDownload, "download", Text::kTaskReasonDownload},
    {TaskReason::kUpload, "upload", Text::kTaskReasonUpload},
    {TaskReason::kAborted, "aborted", Text::kTaskReasonAborted},
    {TaskReason::kUserRequest, "user_request", Text::kTaskReasonUserRequest},
    {TaskReason::kProjectSuspended, "project_suspended", Text::kTaskReasonProjectSuspended},
    {TaskReason::kSnoozed, "snoozed", Text::kTaskReasonSnoozed},
    {TaskReason::kPreempted, "preempted", Text::kTaskReasonPreempted},
    {TaskReason::kToStart, "to_start", Text::kTaskReasonToStart},
    {TaskReason::kMemory, "memory", Text::kTaskReasonMemory},
    {TaskReason::kSharedMemory, "shared_memory", Text::kTaskReasonSharedMemory},
    {TaskReason::kPostponed, "postponed", Text::kTaskReasonPostponed},
    {TaskReason::kNetwork, "network", Text::kTaskReasonNetwork},
    {TaskReason::kGpuMissing, "gpu_missing", Text::kTaskReasonGpuMissing},
    {TaskReason::kResult, "result", Text::kTaskReasonResult},
    {TaskReason::kRetrying, "retrying", Text::kTaskReasonRetrying},
};

// Hands out a reference into the constant table, never null, so callers need no check.
const Words<TaskState>& StateWords(TaskState state) {
  const Words<TaskState>* w = Find(kStates, state);
  return w != nullptr ? *w : kStates[std::size(kStates) - 1];
}

}  // namespace

// The number is matched whole, not bit by bit: 3 gives "other" although 1 and 2 have rows, and so
// does 0.
const char* SuspendReasonToken(int reason) {
  const Words<int>* r = Find(kSuspendReasons, reason);
  return r != nullptr ? r->token : "other";
}

std::string SuspendReasonText(int reason) {
  const Words<int>* r = Find(kSuspendReasons, reason);
  return Say(r != nullptr ? r->text : Text::kReasonOther);
}

// The host goes in bare, without HostLabel's brackets, and the project by its URL, not its shown
// name. Anything that compares identities kept from an earlier run relies on this exact shape.
std::string TaskIdentity(const Task& task) {
  std::string identity = task.host;
  identity += ':';
  identity += std::to_string(task.port);
  identity += ' ';
  identity += task.projectUrl;
  identity += ' ';
  identity += task.name;
  return identity;
}

std::string HostLabel(const std::string& host, int port) {
  // Appended piece by piece: a literal + a string makes GCC 12 at -O3 warn falsely.
  std::string label;
  // A colon in the host marks an IPv6 address, and the brackets keep its end apart from the port.
  // The host must come without brackets, or it gets a second pair.
  const bool v6 = host.find(':') != std::string::npos;
  if (v6) label += '[';
  label += host;
  if (v6) label += ']';
  label += ':';
  label += std::to_string(port);
  return label;
}

const char* TaskStateName(TaskState state) {
  return StateWords(state).token;
}

std::string TaskStateText(TaskState state) {
  return Say(StateWords(state).text);
}

const char* TaskReasonToken(const Task& task) {
  // Comes before the table, which has no row for it. With suspendReason 0 the token is "other",
  // not nullptr.
  if (task.reason == TaskReason::kHostSuspended) return SuspendReasonToken(task.suspendReason);
  const Words<TaskReason>* r = Find(kTaskReasons, task.reason);
  return r != nullptr ? r->token : nullptr;
}

std::string TaskReasonText(const Task& task) {
  if (task.reason == TaskReason::kHostSuspended) return SuspendReasonText(task.suspendReason);
  // Without the application's own words this falls through to the table's plain text.
  if (task.reason == TaskReason::kPostponed && !task.reasonDetail.empty())
    return Say(Text::kTaskReasonPostponedBecause, {{"why", task.reasonDetail}});
  // Must come before the table lookup, which would say the same text without filling in its
  // result.
  if (task.reason == TaskReason::kResult)
    return Say(Text::kTaskReasonResult, {{"result", task.reasonDetail}});
  const Words<TaskReason>* r = Find(kTaskReasons, task.reason);
  return r != nullptr ? Say(r->text) : "";
}

std::string TaskStandingText(const Task& task) {
  std::string standing = Say(StateWords(task.state).text);
  // Each step wraps the text so far: first the state with its reason, then that whole phrase with
  // the GPU note. Swapping them would put the note inside the state.
  if (task.reason != TaskReason::kNone)
    standing = Say(Text::kWatchStanding, {{"state", standing}, {"reason", TaskReasonText(task)}});
  if (task.usesGpu) standing = Say(Text::kWatchStandingGpu, {{"standing", standing}});
  return standing;
}

bool Unfinished(TaskState state) {
  return state == TaskState::kRunning || state == TaskState::kSuspended ||
         state == TaskState::kWaiting || state == TaskState::kDownloading ||
         state == TaskState::kUploading;
}

// A failed task is neither this nor Unfinished, so the two are not opposites.
bool Succeeded(TaskState state) {
  return state == TaskState::kReadyToReport || state == TaskState::kFinished;
}

const char* HostStatusName(HostStatus status) {
  switch (status) {
    case HostStatus::kOk:
      return "ok";
    case HostStatus::kUnreachable:
      return "unreachable";
    case HostStatus::kUnauthorized:
      return "unauthorized";
    case HostStatus::kError:
      return "error";
  }
  // Reached only by a value outside the enumeration. As the switch has no default, compilers can
  // warn of a status without a case.
  return "error";
}

}  // namespace norvalume::sources
