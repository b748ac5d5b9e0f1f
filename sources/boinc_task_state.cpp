#include "sources/boinc_task_state.h"

namespace norvalume::sources {
namespace {

// The client's result states.
constexpr int kNew = 0, kDownloading = 1, kDownloaded = 2, kComputeError = 3, kUploading = 4,
              kUploaded = 5, kAborted = 6, kUploadFailed = 7;
// Its exit statuses for what failed outside the application.
constexpr double kDownloadError = -186, kUploadError = -187;
// Its exit statuses for an abort: by the client (194), over a disk, time or memory limit (196 to
// 198), not started by the deadline (200), by the project (202), by the user (203). After a
// restart an aborted task may read state 5: these still tell it.
bool AbortStatus(double exitStatus) {
  for (const double s : {194.0, 196.0, 197.0, 198.0, 200.0, 202.0, 203.0})
    if (exitStatus == s) return true;
  return false;
}

TaskStanding Held(const Hold& hold) {
  if (hold.snoozeSecondsLeft) return {TaskState::kSuspended, TaskReason::kSnoozed, 0};
  // A "never" mode without a reason is the user's.
  return {TaskState::kSuspended, TaskReason::kHostSuspended, hold.reason != 0 ? hold.reason : 4};
}

// A transfer goes on, held while the network is.
TaskStanding Transfer(TaskState state, const Hold& network) {
  if (!network.Holds()) return {state, TaskReason::kNone, 0};
  TaskStanding s = Held(network);
  s.state = state;
  return s;
}

TaskStanding Failure(const ClientResult& r) {
  TaskReason why = TaskReason::kComputation;
  if (r.state == kAborted || AbortStatus(r.exitStatus))
    why = TaskReason::kAborted;
  else if (r.exitStatus == kDownloadError || r.state == kDownloading || r.state == kNew)
    why = TaskReason::kDownload;
  else if (r.exitStatus == kUploadError || r.state == kUploadFailed || r.state == kUploading)
    why = TaskReason::kUpload;
  return {TaskState::kFailed, why, 0};
}

TaskStanding Waiting(TaskReason why) {
  return {TaskState::kWaiting, why, 0};
}

}  // namespace

TaskStanding StandingOf(const ClientResult& r, const ClientHolds& holds) {
  // A transfer the client gave up on is ready to report while still in its transfer's state.
  const bool transferGivenUp =
      r.readyToReport && (r.state == kNew || r.state == kDownloading || r.state == kUploading);
  if (r.exitStatus != 0 || r.state == kComputeError || r.state == kAborted ||
      r.state == kUploadFailed || transferGivenUp)
    return Failure(r);
  switch (r.state) {
    case kNew:
    case kDownloading:
      return Transfer(TaskState::kDownloading, holds.network);
    case kUploading:
      return Transfer(TaskState::kUploading, holds.network);
    case kDownloaded:
      break;
    default:
      // Uploaded, or a state of a later client: its flags tell it. The client cannot tell an
      // upload it gave up on from one that went through: both read ready to report, exit 0.
      if (r.gotServerAck) return {TaskState::kFinished, TaskReason::kNone, 0};
      if (r.readyToReport || r.state == kUploaded)
        return {TaskState::kReadyToReport, TaskReason::kNone, 0};
      return Waiting(TaskReason::kNone);
  }
  if (r.projectSuspendedViaGui) return {TaskState::kSuspended, TaskReason::kProjectSuspended, 0};
  if (r.suspendedViaGui) return {TaskState::kSuspended, TaskReason::kUserRequest, 0};
  if (holds.tasks.Holds()) return Held(holds.tasks);
  if (r.usesGpu && holds.gpu.Holds()) return Held(holds.gpu);
  if (r.activeTask) {
    if (r.tooLarge) return Waiting(TaskReason::kMemory);
    if (r.needsSharedMemory) return Waiting(TaskReason::kSharedMemory);
    if (r.schedulerState == 2) return {TaskState::kRunning, TaskReason::kNone, 0};
    return Waiting(r.schedulerState == 1 ? TaskReason::kPreempted : TaskReason::kToStart);
  }
  if (r.gpuMissing) return Waiting(TaskReason::kGpuMissing);
  if (r.schedulerWait) return Waiting(TaskReason::kPostponed);
  if (r.networkWait) return Waiting(TaskReason::kNetwork);
  return Waiting(TaskReason::kToStart);
}

}  // namespace norvalume::sources
