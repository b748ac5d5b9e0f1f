#pragma once
// What a refresh finds: the tasks of every host watched, and how each host answered.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace norvalume::sources {

// Where a task stands. Downloading and waiting tasks have yet to run; uploading and ready to
// report ones have run to the end (an upload can still fail); finished ones are acknowledged by
// their project's server.
enum class TaskState {
  kRunning,
  kSuspended,
  kWaiting,
  kDownloading,
  kUploading,
  kReadyToReport,
  kFinished,
  kFailed
};
inline constexpr std::size_t kTaskStates = 8;

// Why a task stands where it does, where the client says.
enum class TaskReason {
  kNone,
  // failed:
  kComputation,
  kDownload,
  kUpload,
  kAborted,
  // suspended (downloads and uploads too, while the network is held):
  kUserRequest,       // the task itself, by the user
  kProjectSuspended,  // its project, by the user
  kHostSuspended,     // the client holds its tasks: Task::suspendReason says why
  kSnoozed,
  // waiting:
  kPreempted,  // to run again
  kToStart,
  kMemory,
  kSharedMemory,
  kPostponed,  // by its application: Task::reasonDetail may say why
  kNetwork,
  kGpuMissing,
  // failed, waiting: a Folding@home unit's own word (Task::reasonDetail: "dumped", "expired", …)
  kResult,
  kRetrying,  // waiting: it backs off after a failure, to try again
};

struct Task {
  std::string host;
  int port = 0;
  std::string project;  // the project's name, else its URL
  std::string projectUrl;
  std::string name;
  double fractionDone = 0.0;  // 0 … 1
  // false: the client gives none now (it drops a task's fraction once the task failed) and none
  // was seen before; fractionDone is 0 then, no reading.
  bool fractionKnown = true;
  TaskState state = TaskState::kWaiting;
  TaskReason reason = TaskReason::kNone;
  int suspendReason = 0;     // kHostSuspended: the client's own number for why
  std::string reasonDetail;  // kPostponed: the application's words, if any
  bool usesGpu = false;
  double elapsedSeconds = 0.0;
  double remainingSeconds = 0.0;                      // the client's estimate, wall-clock seconds
  std::optional<double> pointsPerDay = std::nullopt;  // a Folding@home unit's estimate
  std::optional<std::int64_t> deadline;               // report deadline, seconds since 1970 (UTC)
  // A new unit takes the place of the last under the same name (the classic file): a fraction
  // that falls means the last one finished.
  bool unitsFollowOneAnother = false;
  std::int64_t endedAt = 0;  // a reported task: when it ended, seconds since 1970 (UTC)
};

enum class HostStatus { kOk, kUnreachable, kUnauthorized, kError };

struct HostCondition {
  std::string host;
  int port = 0;
  HostStatus status = HostStatus::kOk;
  std::string message;     // why, for any status but kOk
  bool suspended = false;  // the client itself suspends its tasks (a mode or a reason)
  int suspendReason = 0;   // the client's own number for why (its task_suspend_reason), 0 for none
  std::optional<double> snoozeSecondsLeft = std::nullopt;  // while snoozed: the seconds left
  std::string name = "";    // the machine's own, as its client gives it; "" before it answered
  bool hasGpu = false;      // its client computes on a GPU
  bool gpuSnoozed = false;  // its GPU computing is snoozed
  // When it last answered, seconds since 1970 (UTC); nullopt: not in this run.
  std::optional<std::int64_t> lastAnswered = std::nullopt;
};

// One of a client's own notices to its user, of the client or a project's scheduler ("BOINC
// can't access the Internet"): told by its host and sequence number.
struct ClientNotice {
  std::string host;
  int port = 0;
  std::int64_t seqno = 0;  // the client's, from 1 in each of its runs
  std::string title;       // may be ""
  std::string text;
  std::string project;         // "" for the client's own
  std::int64_t arrivedAt = 0;  // seconds since 1970 (UTC)
};

struct WatchStatus {
  std::vector<Task> tasks;
  std::vector<HostCondition> hosts;
  // Tasks that the project's server acknowledged in the last hour and the client no longer lists
  // (its old results): their real outcome, finished or failed, and when they ended.
  std::vector<Task> reported;
  // The tasks of hosts that do not answer now, as they stood when each last answered: known,
  // never live.
  std::vector<Task> lastKnown;
  std::vector<ClientNotice> notices;  // every one the hosts still hold
};

// How a host is named to the user: its address and port together ("rig-2:31416",
// "[::1]:31418"), so that two clients on one machine are told apart.
std::string HostLabel(const std::string& host, int port);

// What tells one task from every other, across refreshes and restarts: its host, port, project
// and name ("rig-2:31416 https://p.example/ task_0").
std::string TaskIdentity(const Task& task);

// The word for a client's suspend reason in --json ("user_request", "batteries", …; "other" for
// a number it does not know), and its text for the user.
const char* SuspendReasonToken(int reason);
std::string SuspendReasonText(int reason);

// running, suspended, waiting, downloading, uploading, ready_to_report, finished, failed
const char* TaskStateName(TaskState state);
std::string TaskStateText(TaskState state);  // for the user: "ready to report"
// The task's reason as a short word ("download", "preempted", a suspend reason's word), or
// nullptr for none.
const char* TaskReasonToken(const Task& task);
// Why the task stands where it does, for the user ("for memory"); "" for no reason.
std::string TaskReasonText(const Task& task);
// Where the task stands and why, for the user: "waiting (for memory)".
std::string TaskStandingText(const Task& task);
// Whether the task has yet to end: running, suspended, waiting, downloading or uploading.
bool Unfinished(TaskState state);
// Whether the task's work is done and good, as far as the client knows: ready to report, or
// finished.
bool Succeeded(TaskState state);
const char* HostStatusName(HostStatus status);  // ok, unreachable, unauthorized, error

}  // namespace norvalume::sources
