#include "sources/watch_status.h"

#include "core/catalogue.h"

namespace norvalume::sources {
namespace {

struct SuspendReason {
  int number;  // the client's own
  const char* token;
  Text text;
};
constexpr SuspendReason kSuspendReasons[] = {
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

const SuspendReason* FindReason(int reason) {
  for (const SuspendReason& r : kSuspendReasons)
    if (r.number == reason) return &r;
  return nullptr;
}

}  // namespace

const char* SuspendReasonToken(int reason) {
  const SuspendReason* r = FindReason(reason);
  return r != nullptr ? r->token : "other";
}

std::string SuspendReasonText(int reason) {
  const SuspendReason* r = FindReason(reason);
  return Say(r != nullptr ? r->text : Text::kReasonOther);
}

std::string HostLabel(const std::string& host, int port) {
  // Appended piece by piece: a literal + a string makes GCC 12 at -O3 warn falsely.
  std::string label;
  const bool v6 = host.find(':') != std::string::npos;
  if (v6) label += '[';
  label += host;
  if (v6) label += ']';
  label += ':';
  label += std::to_string(port);
  return label;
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
