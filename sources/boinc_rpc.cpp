#include "sources/boinc_rpc.h"

#include <algorithm>

#include "core/number_text.h"
#include "sources/md5.h"
#include "sources/xml_reader.h"

namespace norvalume::sources {
namespace {

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return "";
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

// The reply's document and its <boinc_gui_rpc_reply> root, or an error.
struct Parsed {
  std::optional<XmlDocument> doc;
  std::string error;
  bool refused = false;  // the client's error is that the request needs the password
};

Parsed ParseReply(std::string_view reply) {
  Parsed parsed;
  if (reply.size() > kLargestReply) {
    parsed.error = "the reply is too large";
    return parsed;
  }
  if (!reply.empty() && reply.back() == kMessageEnd) reply.remove_suffix(1);
  std::string why;
  parsed.doc = XmlDocument::Parse(reply, why);
  if (!parsed.doc) {
    parsed.error = "the reply is no XML the client sends: " + why;
  } else if (parsed.doc->Root().name != "boinc_gui_rpc_reply") {
    parsed.doc.reset();
    parsed.error = "the reply is not a GUI RPC reply";
  } else if (const XmlElement* e = parsed.doc->Child(parsed.doc->Root(), "error")) {
    parsed.error = "the client says: " + Trimmed(e->text);
    parsed.refused = e->text.find("unauthorized") != std::string::npos;
    parsed.doc.reset();
  }
  return parsed;
}

// A finite number, or nullopt (missing, not a number, NaN, an infinity).
std::optional<double> Number(const XmlDocument& doc, const XmlElement& parent,
                             std::string_view name) {
  const XmlElement* e = doc.Child(parent, name);
  if (e == nullptr) return std::nullopt;
  const std::string text = Trimmed(e->text);
  return ReadDecimal(text);
}

// The last moment a host's date may name: 9999-12-31 23:59:59 UTC, as far as dates are shown.
constexpr double kLatestTime = 253402300799.0;
// A length of time from a host, made one that arithmetic on it cannot overflow: 0 up to a few
// centuries (no task runs longer).
double Seconds(double seconds) {
  constexpr double kLongest = 1e10;
  return std::clamp(seconds, 0.0, kLongest);
}

}  // namespace

std::string RpcRequest(std::string_view operation) {
  return "<boinc_gui_rpc_request>\n" + std::string(operation) + "\n</boinc_gui_rpc_request>\n" +
         kMessageEnd;
}

std::string Auth1Request() {
  return RpcRequest("<auth1/>");
}

std::string Auth2Request(std::string_view nonce, std::string_view password) {
  std::string input(nonce);
  input += password;
  return RpcRequest("<auth2>\n<nonce_hash>" + Md5Hex(input) + "</nonce_hash>\n</auth2>");
}

std::string ResultsRequest() {
  return RpcRequest("<get_results>\n<active_only>0</active_only>\n</get_results>");
}
std::string ProjectsRequest() {
  return RpcRequest("<get_project_status/>");
}
std::string StatusRequest() {
  return RpcRequest("<get_cc_status/>");
}
std::string OldResultsRequest() {
  return RpcRequest("<get_old_results/>");
}

Reply<std::string> ReadNonce(std::string_view reply) {
  Parsed p = ParseReply(reply);
  if (!p.doc) return {std::nullopt, p.error};
  const XmlElement* nonce = p.doc->Child(p.doc->Root(), "nonce");
  if (nonce == nullptr || Trimmed(nonce->text).empty())
    return {std::nullopt, "no nonce in the reply"};
  return {Trimmed(nonce->text), ""};
}

Reply<bool> ReadAuthorized(std::string_view reply) {
  // An unauthorized reply may come as an <error> too, depending on the client's version.
  Parsed p = ParseReply(reply);
  if (!p.doc) {
    if (p.refused) return {false, ""};
    return {std::nullopt, p.error};
  }
  if (p.doc->Child(p.doc->Root(), "authorized")) return {true, ""};
  if (p.doc->Child(p.doc->Root(), "unauthorized")) return {false, ""};
  return {std::nullopt, "the reply neither accepts nor refuses the password"};
}

Reply<std::vector<Task>> ReadResults(std::string_view reply) {
  Parsed p = ParseReply(reply);
  if (!p.doc) return {std::nullopt, p.error, p.refused};
  const XmlDocument& doc = *p.doc;
  const XmlElement* results = doc.Child(doc.Root(), "results");
  if (results == nullptr) return {std::nullopt, "no results in the reply"};
  std::vector<Task> tasks;
  for (const XmlElement* r : doc.Children(*results, "result")) {
    Task t;
    const XmlElement* name = doc.Child(*r, "name");
    const std::optional<double> state = Number(doc, *r, "state");
    if (name == nullptr || !state) return {std::nullopt, "a result without a name or state"};
    // Client states are small whole numbers; anything else is no client's.
    if (!(*state >= 0 && *state <= 100)) return {std::nullopt, "a result state out of range"};
    t.name = Trimmed(name->text);
    if (const XmlElement* url = doc.Child(*r, "project_url")) t.projectUrl = Trimmed(url->text);
    const std::optional<double> remaining = Number(doc, *r, "estimated_cpu_time_remaining");
    if (doc.Child(*r, "estimated_cpu_time_remaining") && !remaining)
      return {std::nullopt, "a remaining time that is no number"};
    t.remainingSeconds = Seconds(remaining.value_or(0.0));
    if (const std::optional<double> deadline = Number(doc, *r, "report_deadline");
        deadline && *deadline > 0)
      t.deadline = static_cast<std::int64_t>(std::min(*deadline, kLatestTime));
    const XmlElement* active = doc.Child(*r, "active_task");
    double fraction = 0.0;
    if (active != nullptr) {
      const std::optional<double> done = Number(doc, *active, "fraction_done");
      if (doc.Child(*active, "fraction_done") && !done)
        return {std::nullopt, "a fraction done that is no number"};
      fraction = done.value_or(0.0);
      t.elapsedSeconds = Seconds(Number(doc, *active, "elapsed_time").value_or(0.0));
    } else {
      t.elapsedSeconds = Seconds(Number(doc, *r, "final_elapsed_time").value_or(0.0));
    }
    // Client states: 3 compute error, 6 aborted, 7 upload failed; 4 uploading, 5 uploaded. A
    // failure is in the exit status, whatever the state: a download that failed stays in state 1,
    // and reads state 5 once the client has restarted, both ready to report.
    const int clientState = static_cast<int>(*state);
    const bool ready = doc.Child(*r, "ready_to_report") != nullptr;
    const bool failed = Number(doc, *r, "exit_status").value_or(0) != 0;
    if (failed || clientState == 3 || clientState == 6 || clientState == 7) {
      t.state = TaskState::kError;
      t.fractionKnown = active != nullptr;  // the client keeps no fraction of a failed task
    } else if (clientState >= 4 || ready) {
      t.state = TaskState::kFinished;
      fraction = 1.0;
    } else if (doc.Child(*r, "suspended_via_gui") || doc.Child(*r, "project_suspended_via_gui")) {
      t.state = TaskState::kSuspended;
    } else if (active != nullptr) {
      // active_task_state 1 is executing; scheduler_state 2 is scheduled (1: preempted).
      const bool executing = Number(doc, *active, "active_task_state").value_or(0) == 1 &&
                             Number(doc, *active, "scheduler_state").value_or(2) == 2;
      t.state = executing ? TaskState::kRunning : TaskState::kSuspended;
    } else {
      t.state = TaskState::kWaiting;
    }
    t.fractionDone = fraction < 0 ? 0.0 : fraction > 1 ? 1.0 : fraction;
    tasks.push_back(std::move(t));
  }
  return {std::move(tasks), ""};
}

Reply<std::vector<std::pair<std::string, std::string>>> ReadProjects(std::string_view reply) {
  Parsed p = ParseReply(reply);
  if (!p.doc) return {std::nullopt, p.error};
  const XmlDocument& doc = *p.doc;
  const XmlElement* projects = doc.Child(doc.Root(), "projects");
  if (projects == nullptr) return {std::nullopt, "no projects in the reply"};
  std::vector<std::pair<std::string, std::string>> found;
  for (const XmlElement* project : doc.Children(*projects, "project")) {
    const XmlElement* url = doc.Child(*project, "master_url");
    const XmlElement* name = doc.Child(*project, "project_name");
    if (url != nullptr) found.emplace_back(Trimmed(url->text), name ? Trimmed(name->text) : "");
  }
  return {std::move(found), ""};
}

Reply<std::vector<Task>> ReadOldResults(std::string_view reply) {
  Parsed p = ParseReply(reply);
  if (!p.doc) return {std::nullopt, p.error, p.refused};
  const XmlDocument& doc = *p.doc;
  const XmlElement* old = doc.Child(doc.Root(), "old_results");
  if (old == nullptr) return {std::nullopt, "no old results in the reply"};
  std::vector<Task> tasks;
  for (const XmlElement* r : doc.Children(*old, "old_result")) {
    const XmlElement* name = doc.Child(*r, "result_name");
    if (name == nullptr) continue;
    Task t;
    t.name = Trimmed(name->text);
    if (const XmlElement* url = doc.Child(*r, "project_url")) t.projectUrl = Trimmed(url->text);
    const bool failed = Number(doc, *r, "exit_status").value_or(0) != 0;
    t.state = failed ? TaskState::kError : TaskState::kFinished;
    t.fractionDone = failed ? 0.0 : 1.0;
    t.fractionKnown = !failed;
    t.elapsedSeconds = Seconds(Number(doc, *r, "elapsed_time").value_or(0.0));
    t.endedAt = static_cast<std::int64_t>(
        std::clamp(Number(doc, *r, "completed_time").value_or(0.0), 0.0, kLatestTime));
    tasks.push_back(std::move(t));
  }
  return {std::move(tasks), ""};
}

Reply<ClientStatus> ReadClientStatus(std::string_view reply) {
  Parsed p = ParseReply(reply);
  if (!p.doc) return {std::nullopt, p.error};
  const XmlElement* status = p.doc->Child(p.doc->Root(), "cc_status");
  if (status == nullptr) return {std::nullopt, "no status in the reply"};
  ClientStatus cs;
  // task_mode 3 is "never"; a suspend reason other than 0 holds the tasks for now; a "never" with
  // a delay is a snooze, which ends by itself.
  const bool never = Number(*p.doc, *status, "task_mode").value_or(0) == 3;
  const double reason = Number(*p.doc, *status, "task_suspend_reason").value_or(0);
  cs.suspendReason = reason >= 0 && reason < 1e9 ? static_cast<int>(reason) : 0;
  cs.suspended = never || cs.suspendReason != 0;
  const double delay = Seconds(Number(*p.doc, *status, "task_mode_delay").value_or(0));
  if (never && delay > 0) cs.snoozeSecondsLeft = delay;
  return {cs, ""};
}

}  // namespace norvalume::sources
