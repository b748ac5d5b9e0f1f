#pragma once
// What a refresh finds: the tasks of every host watched, and how each host answered.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace norvalume::sources {

enum class TaskState { kRunning, kSuspended, kWaiting, kFinished, kError };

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
  double elapsedSeconds = 0.0;
  double remainingSeconds = 0.0;         // the client's estimate, wall-clock seconds
  std::optional<std::int64_t> deadline;  // report deadline, seconds since 1970 (UTC)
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
};

struct WatchStatus {
  std::vector<Task> tasks;
  std::vector<HostCondition> hosts;
  // Tasks that the project's server acknowledged in the last hour and the client no longer lists
  // (its old results): their real outcome, finished or failed (kError), and when they ended.
  std::vector<Task> reported;
};

// How a host is named to the user: its address and port together ("rig-2:31416",
// "[::1]:31418"), so that two clients on one machine are told apart.
std::string HostLabel(const std::string& host, int port);

// The word for a client's suspend reason in --json ("user_request", "batteries", …; "other" for
// a number it does not know), and its text for the user.
const char* SuspendReasonToken(int reason);
std::string SuspendReasonText(int reason);

const char* TaskStateName(TaskState state);     // running, suspended, waiting, finished, error
const char* HostStatusName(HostStatus status);  // ok, unreachable, unauthorized, error

}  // namespace norvalume::sources
