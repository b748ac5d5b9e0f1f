/*
 * Builds the requests of the GUI RPC as text and turns the replies into tasks, notices, host
 * details and holds. Each reader first hands the raw bytes to ParseReply, which yields either a
 * checked document or an error, and then looks for the element its own request brings. No state is
 * kept between calls, but ReadResults takes the holds that ReadClientStatus returns, so the status
 * has to be asked for and read before the results. Numbers from a host pass through Number and are
 * mostly bounded before they are stored, because converting an out-of-range double to an integer
 * is undefined.
 */
#include "sources/boinc_rpc.h"

#include <algorithm>

#include "core/number_text.h"
#include "sources/md5.h"
#include "sources/xml_reader.h"

namespace norvalume::sources {
namespace {

// Text of nothing but blanks gives "". That case returns early because substr throws when its
// start is npos.
std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return "";
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

// The reply's document and its <boinc_gui_rpc_reply> root, or an error.
struct Parsed {
  // Empty exactly when error is set, so the readers test only this.
  std::optional<XmlDocument> doc;
  std::string error;
  bool refused = false;  // the client's error is that the request needs the password
};

// Checks run from cheap to specific: size, well-formed XML, root name, then an <error> child. The
// size is tested here as well as in Conversation::Ask, so the cap also holds for a caller that got
// its bytes another way.
Parsed ParseReply(std::string_view reply) {
  Parsed parsed;
  if (reply.size() > kLargestReply) {
    parsed.error = "the reply is too large";
    return parsed;
  }
  // The end byte is no part of the XML. A reply without it is still parsed.
  if (!reply.empty() && reply.back() == kMessageEnd) reply.remove_suffix(1);
  std::string why;
  parsed.doc = XmlDocument::Parse(reply, why);
  if (!parsed.doc) {
    parsed.error = "the reply is no XML the client sends: " + why;
  } else if (parsed.doc->Root().name != "boinc_gui_rpc_reply") {
    // A document with the wrong root is dropped, so that no reader searches it for elements.
    parsed.doc.reset();
    parsed.error = "the reply is not a GUI RPC reply";
  } else if (const XmlElement* e = parsed.doc->Child(parsed.doc->Root(), "error")) {
    parsed.error = "the client says: " + Trimmed(e->text);
    // The word may stand anywhere in the error text, but only in lower case. AskHost and TellHost
    // use this to tell a password problem from other errors.
    parsed.refused = e->text.find("unauthorized") != std::string::npos;
    // Dropped last, because e points into the document and its text is used just above.
    parsed.doc.reset();
  }
  return parsed;
}

// A finite number, or nullopt (missing, not a number, NaN, an infinity).
std::optional<double> Number(const XmlDocument& doc, const XmlElement& parent,
                             std::string_view name) {
  // A missing element and an unreadable one both give nullopt. A caller that must tell them apart
  // tests Child as well, as ReadResults does for the remaining time.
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
  // In seconds, roughly 317 years. A host's -5 becomes 0 and its 1e12 becomes 1e10.
  constexpr double kLongest = 1e10;
  return std::clamp(seconds, 0.0, kLongest);
}

}  // namespace

// The operation goes in as it is, without escaping, so it must already be well-formed XML. The end
// byte comes after the last newline; the client's replies are framed by the same byte.
std::string RpcRequest(std::string_view operation) {
  return "<boinc_gui_rpc_request>\n" + std::string(operation) + "\n</boinc_gui_rpc_request>\n" +
         kMessageEnd;
}

std::string Auth1Request() {
  return RpcRequest("<auth1/>");
}

// The nonce comes first and nothing separates the two: nonce "12.5" and password "abc" hash as
// "12.5abc". The nonce must be free of surrounding blanks, which ReadNonce sees to, or the hash
// differs from the client's.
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
std::string HostInfoRequest() {
  return RpcRequest("<get_host_info/>");
}
std::string NoticesRequest() {
  return RpcRequest("<get_notices>\n<seqno>0</seqno>\n</get_notices>");
}
// For example, gpu true and 3600 seconds give <set_gpu_mode> with <never/> and a duration of 3600.
// ReadClientStatus later shows such a state as a hold with snoozeSecondsLeft.
std::string SnoozeRequest(bool gpu, int seconds) {
  const std::string op = gpu ? "set_gpu_mode" : "set_run_mode";
  return RpcRequest("<" + op + ">\n<never/>\n<duration>" + std::to_string(seconds) +
                    "</duration>\n</" + op + ">");
}
std::string RestoreRequest(bool gpu) {
  const std::string op = gpu ? "set_gpu_mode" : "set_run_mode";
  return RpcRequest("<" + op + ">\n<restore/>\n<duration>0</duration>\n</" + op + ">");
}

Reply<std::string> ReadNonce(std::string_view reply) {
  Parsed p = ParseReply(reply);
  if (!p.doc) return {std::nullopt, p.error};
  const XmlElement* nonce = p.doc->Child(p.doc->Root(), "nonce");
  // A blank nonce counts as missing, so Handshake stops here instead of hashing the password
  // alone.
  if (nonce == nullptr || Trimmed(nonce->text).empty())
    return {std::nullopt, "no nonce in the reply"};
  return {Trimmed(nonce->text), ""};
}

Reply<bool> ReadAuthorized(std::string_view reply) {
  // An unauthorized reply may come as an <error> too, depending on the client's version.
  Parsed p = ParseReply(reply);
  if (!p.doc) {
    // A refusal is an answer that was understood, so it is a value of false and not an error.
    // Handshake then reports kUnauthorized; with nullopt it would report kError.
    if (p.refused) return {false, ""};
    return {std::nullopt, p.error};
  }
  if (p.doc->Child(p.doc->Root(), "authorized")) return {true, ""};
  if (p.doc->Child(p.doc->Root(), "unauthorized")) return {false, ""};
  return {std::nullopt, "the reply neither accepts nor refuses the password"};
}

// Only an explicit <success> counts. A well-formed reply without it is an error, at which TellHost
// stops and leaves its remaining requests unsent.
Reply<bool> ReadSuccess(std::string_view reply) {
  Parsed p = ParseReply(reply);
  if (!p.doc) return {std::nullopt, p.error, p.refused};
  if (p.doc->Child(p.doc->Root(), "success")) return {true, ""};
  return {std::nullopt, "the client did not say it did it"};
}

// All or nothing: one malformed result rejects the whole reply, so the caller never takes a
// partial list for the full one. For each result the raw fields are gathered into a ClientResult,
// StandingOf judges them together with holds, and the fraction done is settled last because it
// depends on that judgement.
Reply<std::vector<Task>> ReadResults(std::string_view reply, const ClientHolds& holds) {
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
    // Without a state the task could not be judged, so there is no default for it.
    if (name == nullptr || !state) return {std::nullopt, "a result without a name or state"};
    // Client states are small whole numbers; anything else is no client's.
    if (!(*state >= 0 && *state <= 100)) return {std::nullopt, "a result state out of range"};
    t.name = Trimmed(name->text);
    if (const XmlElement* url = doc.Child(*r, "project_url")) t.projectUrl = Trimmed(url->text);
    const std::optional<double> remaining = Number(doc, *r, "estimated_cpu_time_remaining");
    // A result may leave the remaining time out, which counts as 0. One that is present but
    // unreadable rejects the reply.
    if (doc.Child(*r, "estimated_cpu_time_remaining") && !remaining)
      return {std::nullopt, "a remaining time that is no number"};
    t.remainingSeconds = Seconds(remaining.value_or(0.0));
    // A deadline of 0 or below leaves the field at its default. The upper bound is applied before
    // the cast, since a huge double would not fit the integer.
    if (const std::optional<double> deadline = Number(doc, *r, "report_deadline");
        deadline && *deadline > 0)
      t.deadline = static_cast<std::int64_t>(std::min(*deadline, kLatestTime));
    const XmlElement* active = doc.Child(*r, "active_task");
    double fraction = 0.0;
    ClientResult result;
    // The range test above keeps this cast defined. A fraction is cut off, so 2.7 becomes 2.
    result.state = static_cast<int>(*state);
    result.exitStatus = Number(doc, *r, "exit_status").value_or(0);
    const auto flag = [&](const XmlElement& parent, std::string_view flagName) {
      // A flag is there or not; a client may also write it as 0 or 1.
      const XmlElement* e = doc.Child(parent, flagName);
      // An element that holds no number counts as set; only one that reads as zero counts as not
      // set.
      return e != nullptr && Number(doc, parent, flagName).value_or(1) != 0;
    };
    result.readyToReport = flag(*r, "ready_to_report");
    result.gotServerAck = flag(*r, "got_server_ack");
    result.suspendedViaGui = flag(*r, "suspended_via_gui");
    result.projectSuspendedViaGui = flag(*r, "project_suspended_via_gui");
    result.tooLarge = flag(*r, "too_large");
    result.needsSharedMemory = flag(*r, "needs_shmem");
    result.schedulerWait = flag(*r, "scheduler_wait");
    result.networkWait = flag(*r, "network_wait");
    result.gpuMissing = flag(*r, "coproc_missing");
    if (const XmlElement* resources = doc.Child(*r, "resources"))
      result.usesGpu = resources->text.find("GPU") != std::string_view::npos;
    if (active != nullptr) {
      // Same rule as for the remaining time: absent means 0, unreadable rejects the reply.
      const std::optional<double> done = Number(doc, *active, "fraction_done");
      if (doc.Child(*active, "fraction_done") && !done)
        return {std::nullopt, "a fraction done that is no number"};
      fraction = done.value_or(0.0);
      t.elapsedSeconds = Seconds(Number(doc, *active, "elapsed_time").value_or(0.0));
      result.activeTask = true;
      // Bounded to -1 through 100 before the cast; a missing value counts as 0.
      result.schedulerState = static_cast<int>(
          std::clamp(Number(doc, *active, "scheduler_state").value_or(0), -1.0, 100.0));
    } else {
      // Without an <active_task> the elapsed time comes from the result's own final figure.
      t.elapsedSeconds = Seconds(Number(doc, *r, "final_elapsed_time").value_or(0.0));
    }
    // Every field of result that is read from the reply must be set before this call. The lines
    // below rely on the state it returns.
    const TaskStanding standing = StandingOf(result, holds);
    t.state = standing.state;
    t.reason = standing.reason;
    t.suspendReason = standing.suspendReason;
    t.usesGpu = result.usesGpu;
    if (t.reason == TaskReason::kPostponed)
      if (const XmlElement* why = doc.Child(*r, "scheduler_wait_reason"))
        t.reasonDetail = Trimmed(why->text);
    if (t.state == TaskState::kFailed) {
      // A failed task that still has an <active_task> keeps the fraction given there.
      t.fractionKnown = active != nullptr;  // the client keeps no fraction of a failed task
    } else if (t.state == TaskState::kUploading || Succeeded(t.state)) {
      // Computing is over in these states, so a leftover 0.98 from an <active_task> is shown as
      // complete.
      fraction = 1.0;
    } else if (active == nullptr && t.state == TaskState::kDownloading) {
      fraction = 0.0;
    }
    // Hosts may send values slightly outside the range: 1.02 becomes 1 and -0.1 becomes 0.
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
    // A project without a URL is left out, as tasks are matched to projects by URL. One without a
    // name stays with "", for which AskHost shows the URL. The URL is trimmed just as ReadResults
    // trims a task's, so that the two compare equal.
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
    // Unlike in ReadResults, a nameless entry is skipped and the rest are kept.
    if (name == nullptr) continue;
    Task t;
    t.name = Trimmed(name->text);
    if (const XmlElement* url = doc.Child(*r, "project_url")) t.projectUrl = Trimmed(url->text);
    // Acknowledged by the server: finished, or failed as its exit status tells.
    ClientResult result;
    result.state = 5;
    result.gotServerAck = true;
    result.exitStatus = Number(doc, *r, "exit_status").value_or(0);
    // The holds are left empty, since what the client holds now does not bear on a task that has
    // ended.
    const TaskStanding standing = StandingOf(result, {});
    t.state = standing.state;
    t.reason = standing.reason;
    const bool failed = t.state == TaskState::kFailed;
    // For a failed task the 0.0 is only a filler: fractionKnown is false beside it.
    t.fractionDone = failed ? 0.0 : 1.0;
    t.fractionKnown = !failed;
    t.elapsedSeconds = Seconds(Number(doc, *r, "elapsed_time").value_or(0.0));
    // A missing or negative time becomes 0, and one past the last showable date becomes that date.
    t.endedAt = static_cast<std::int64_t>(
        std::clamp(Number(doc, *r, "completed_time").value_or(0.0), 0.0, kLatestTime));
    tasks.push_back(std::move(t));
  }
  return {std::move(tasks), ""};
}

Reply<std::vector<ClientNotice>> ReadNotices(std::string_view reply) {
  Parsed p = ParseReply(reply);
  if (!p.doc) return {std::nullopt, p.error, p.refused};
  const XmlDocument& doc = *p.doc;
  // A client that wants the password says so with an element of its own here.
  if (doc.Child(doc.Root(), "unauthorized")) return {std::nullopt, "a password is needed", true};
  const XmlElement* all = doc.Child(doc.Root(), "notices");
  if (all == nullptr) return {std::nullopt, "no notices in the reply"};
  std::vector<ClientNotice> found;
  // An absent element reads as "", so a notice without a title or project is still kept.
  const auto text = [&](const XmlElement& parent, std::string_view name) {
    const XmlElement* e = doc.Child(parent, name);
    return e != nullptr ? Trimmed(e->text) : std::string();
  };
  for (const XmlElement* n : doc.Children(*all, "notice")) {
    const std::string category = text(*n, "category");
    if (category != "client" && category != "scheduler") continue;  // news, tips of friends
    ClientNotice notice;
    // The upper bound of 1e15 is small enough for a double to hold whole numbers exactly and fits
    // the integer. A missing number becomes 0.
    notice.seqno =
        static_cast<std::int64_t>(std::clamp(Number(doc, *n, "seqno").value_or(0), 0.0, 1e15));
    notice.title = text(*n, "title");
    notice.text = text(*n, "description");
    notice.project = text(*n, "project_name");
    notice.arrivedAt = static_cast<std::int64_t>(
        std::clamp(Number(doc, *n, "arrival_time").value_or(0), 0.0, kLatestTime));
    found.push_back(std::move(notice));
  }
  return {std::move(found), ""};
}

Reply<HostInfo> ReadHostInfo(std::string_view reply) {
  Parsed p = ParseReply(reply);
  if (!p.doc) return {std::nullopt, p.error};
  const XmlElement* info = p.doc->Child(p.doc->Root(), "host_info");
  if (info == nullptr) return {std::nullopt, "no host info in the reply"};
  // Without <domain_name> the name stays "", and without <coprocs> hasGpu stays false. AskHost
  // still turns hasGpu on when one of the tasks uses a GPU.
  HostInfo h;
  if (const XmlElement* name = p.doc->Child(*info, "domain_name")) h.name = Trimmed(name->text);
  // Each GPU the client can use is an element of its own under coprocs.
  if (const XmlElement* coprocs = p.doc->Child(*info, "coprocs"))
    h.hasGpu = coprocs->firstChild != 0;
  return {std::move(h), ""};
}

Reply<ClientStatus> ReadClientStatus(std::string_view reply) {
  Parsed p = ParseReply(reply);
  if (!p.doc) return {std::nullopt, p.error};
  const XmlElement* status = p.doc->Child(p.doc->Root(), "cc_status");
  if (status == nullptr) return {std::nullopt, "no status in the reply"};
  // Mode 3 is "never"; a suspend reason other than 0 holds them for now; a "never" with a delay
  // is a snooze, which ends by itself.
  const auto hold = [&](std::string_view kind) {
    // The prefix selects one family of elements: "task" reads task_mode, task_suspend_reason and
    // task_mode_delay.
    const std::string prefix(kind);
    Hold h;
    const bool never = Number(*p.doc, *status, prefix + "_mode").value_or(0) == 3;
    const double reason = Number(*p.doc, *status, prefix + "_suspend_reason").value_or(0);
    // A negative or huge reason counts as 0, meaning no hold, and the test comes before the cast
    // to keep it defined.
    h.reason = reason >= 0 && reason < 1e9 ? static_cast<int>(reason) : 0;
    if (never && h.reason == 0) h.reason = 4;  // the user's, as the client itself says
    const double delay = Seconds(Number(*p.doc, *status, prefix + "_mode_delay").value_or(0));
    // Mode 3 with a delay of 600 is a snooze with 600 seconds left. With a delay of 0 the field
    // stays empty, which marks a "never" that does not end by itself. A delay in another mode is
    // ignored.
    if (never && delay > 0) h.snoozeSecondsLeft = delay;
    return h;
  };
  // The order must match the members of ClientHolds, as they are filled by position.
  return {ClientHolds{hold("task"), hold("gpu"), hold("network")}, ""};
}

}  // namespace norvalume::sources
