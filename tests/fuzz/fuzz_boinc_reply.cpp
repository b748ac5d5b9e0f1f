// Every reply reader on arbitrary bytes, as a host on the network could send them, and the
// [BOINC] HOSTS list on arbitrary text: a value or an error, never a crash, a hang or a task
// with a number no finite reading gives; the tasks read go through the rules of what is told
// (no overflow on any time); and a result of any client state, flags and exit status is never
// read as finished when it failed.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "notices/event_rules.h"
#include "notices/notice_texts.h"
#include "notices/said_record.h"
#include "sources/boinc_rpc.h"
#include "sources/boinc_settings.h"
#include "sources/watch_texts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  using namespace norvalume::sources;
  if (size >= 6) {
    // A result made of the first bytes: any client state, flags, exit status and hold of the
    // client's. A failure is never read as finished, nor as anything but a failure.
    const int state = data[0] % 10;
    const int exitStatus = static_cast<int>(static_cast<std::int8_t>(data[1])) * 3;
    const char* flags[] = {"",
                           "<ready_to_report/>",
                           "<suspended_via_gui/>",
                           "<got_server_ack/>",
                           "<project_suspended_via_gui/>",
                           "<too_large/>",
                           "<network_wait/>",
                           "<resources>1 CPU + 1 NVIDIA GPU</resources>"};
    const std::string result =
        "<boinc_gui_rpc_reply><results><result><name>t</name><state>" + std::to_string(state) +
        "</state><exit_status>" + std::to_string(exitStatus) + "</exit_status>" +
        flags[data[2] % 8] + flags[data[3] % 8] + flags[data[4] % 8] +
        ((data[2] & 0x80) != 0 ? "<active_task><active_task_state>1</active_task_state>"
                                 "<scheduler_state>" +
                                     std::to_string(data[3] >> 6) +
                                     "</scheduler_state><fraction_done>0.5</fraction_done>"
                                     "</active_task>"
                               : std::string()) +
        "</result></results></boinc_gui_rpc_reply>\x03";
    ClientHolds holds;
    holds.tasks.reason = data[5] & 1 ? 4 : 0;
    holds.gpu.reason = data[5] & 2 ? 1 : 0;
    holds.network.reason = data[5] & 4 ? 2048 : 0;
    if (data[5] & 8) holds.tasks.snoozeSecondsLeft = 100;
    const auto one = ReadResults(result, holds);
    if (!one.value || one.value->size() != 1) std::abort();
    const bool ready = result.find("<ready_to_report/>") != std::string::npos;
    const bool failure = exitStatus != 0 || state == 3 || state == 6 || state == 7 ||
                         (ready && (state == 0 || state == 1 || state == 4));
    const Task& t = one.value->front();
    const bool toldFailed =
        t.state == TaskState::kFailed &&
        (t.reason == TaskReason::kComputation || t.reason == TaskReason::kDownload ||
         t.reason == TaskReason::kUpload || t.reason == TaskReason::kAborted);
    if (failure != toldFailed) std::abort();
    if (Succeeded(t.state) && failure) std::abort();
  }
  const auto results = ReadResults(bytes);
  if (results.value) {
    for (const Task& t : *results.value) {
      if (!(t.fractionDone >= 0 && t.fractionDone <= 1) || !std::isfinite(t.remainingSeconds) ||
          !std::isfinite(t.elapsedSeconds))
        std::abort();
    }
    WatchStatus status;
    status.tasks = *results.value;
    status.hosts = {{"h", 1, HostStatus::kOk, "", false}};
    status.lastKnown = *results.value;  // as if a second host had said them, and stopped
    status.hosts.push_back({"g", 2, HostStatus::kUnreachable, "gone", false});
    status.hosts.back().lastAnswered = 1'800'000'000;
    for (Task& t : status.lastKnown) t.port = 2;
    if (const auto notices = ReadNotices(bytes); notices.value) status.notices = *notices.value;
    for (ClientNotice& n : status.notices) {
      n.host = "h";
      n.port = 1;
    }
    const Reading reading = ComposeWatchReading(status, {2026, 12, 23, 12, 0, 0}, 1'800'000'300);
    norvalume::notices::NoticeSettings every;
    for (const char* kind : {"stalled", "unreachable", "emptied", "notices"})
      every.events.Add(*norvalume::notices::EventKindNamed(kind));
    norvalume::notices::SaidRecord said;
    norvalume::notices::EventRules rules(every, said);
    for (const std::int64_t now : {std::int64_t{1'800'000'000}, std::int64_t{1'800'000'600}})
      for (const auto& n : norvalume::notices::GroupNotices(rules.Observe(reading, now)))
        norvalume::notices::ComposeNoticeText(n, now);
  } else if (results.error.empty()) {
    std::abort();  // a refusal always says why
  }
  ReadNonce(bytes);
  ReadAuthorized(bytes);
  ReadProjects(bytes);
  ReadClientStatus(bytes);
  ReadOldResults(bytes);
  ReadNotices(bytes);
  ReadHostInfo(bytes);
  ReadSuccess(bytes);
  std::vector<std::string> rejected;
  for (const HostAddress& h : ParseHosts(bytes, rejected))
    if (h.host.empty() || h.port < 1 || h.port > 65535) std::abort();
  return 0;
}
