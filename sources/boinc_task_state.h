#pragma once
// How a BOINC client's own numbers for a task (its result's state and flags, its active task's
// state, the client's suspension) read as the task's state and the reason for it.
#include "sources/watch_status.h"

namespace norvalume::sources {

// What a result in a get_results reply says of where it stands, as the client gives it.
struct ClientResult {
  // 0 new, 1 downloading, 2 downloaded, 3 computation error, 4 uploading, 5 uploaded, 6 aborted,
  // 7 upload failed.
  int state = 0;
  double exitStatus = 0;
  bool readyToReport = false;
  bool gotServerAck = false;
  bool suspendedViaGui = false;
  bool projectSuspendedViaGui = false;
  bool activeTask = false;
  int schedulerState = 0;  // of the active task: 0 not yet run, 1 preempted, 2 scheduled
  bool tooLarge = false;   // waits for memory
  bool needsSharedMemory = false;
  bool schedulerWait = false;  // postponed by its application
  bool networkWait = false;
  bool gpuMissing = false;
  bool usesGpu = false;  // its resources name a GPU
};

// Why a host's client holds tasks of a kind (CPU, GPU, network): its reason number (0 for
// none), and the seconds a snooze has left.
struct Hold {
  int reason = 0;
  std::optional<double> snoozeSecondsLeft = std::nullopt;
  bool Holds() const { return reason != 0 || snoozeSecondsLeft.has_value(); }
};

struct ClientHolds {
  Hold tasks;
  Hold gpu;
  Hold network;
};

struct TaskStanding {
  TaskState state = TaskState::kWaiting;
  TaskReason reason = TaskReason::kNone;
  int suspendReason = 0;  // the client's number, for kHostSuspended
};

// The standing of result on a client that holds what holds says. A result whose exit status is
// not 0 is failed, whatever its state.
TaskStanding StandingOf(const ClientResult& result, const ClientHolds& holds);

}  // namespace norvalume::sources
