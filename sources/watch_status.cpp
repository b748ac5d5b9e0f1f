#include "sources/watch_status.h"

namespace norvalume::sources {

std::string HostLabel(const std::string& host, int port) {
  const bool v6 = host.find(':') != std::string::npos;
  return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

const char* TaskStateName(TaskState state) {
  switch (state) {
    case TaskState::kRunning:
      return "running";
    case TaskState::kSuspended:
      return "suspended";
    case TaskState::kWaiting:
      return "waiting";
    case TaskState::kFinished:
      return "finished";
    case TaskState::kError:
      return "error";
  }
  return "error";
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
  return "error";
}

}  // namespace norvalume::sources
