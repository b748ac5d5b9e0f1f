#include "sources/boinc_host.h"

#include <map>
#include <optional>

#include "core/clean_text.h"
#include "sources/boinc_rpc.h"

namespace norvalume::sources {
namespace {

class Conversation {
 public:
  Conversation(system::Connection& connection, system::Deadline deadline)
      : connection_(connection), deadline_(deadline) {}

  // The reply to request, or "" with the reason in error (which stays set).
  std::string Ask(const std::string& request) {
    if (!error.empty()) return "";
    error = connection_.Send(request, deadline_);
    if (!error.empty()) return "";
    // A reply ends with byte 3; one that grows past the cap is refused before it is read.
    std::string reply;
    while (error.empty() && (reply.empty() || reply.back() != kMessageEnd)) {
      if (reply.size() > kLargestReply)
        error = "the reply is too large";
      else
        error = connection_.ReceiveSome(reply, deadline_);
    }
    // Something came, but no whole reply: the host answers, with nonsense.
    if (!error.empty() && !reply.empty()) nonsense = true;
    return error.empty() ? reply : "";
  }
  // How a stopped exchange counts: a host that said nothing is unreachable.
  HostStatus Failure() const { return nonsense ? HostStatus::kError : HostStatus::kUnreachable; }
  std::string error;  // why the exchange stopped
  bool nonsense = false;

 private:
  system::Connection& connection_;
  system::Deadline deadline_;
};

struct Refusal {
  HostStatus status;
  std::string message;
};

// The password handshake, when a password is known; nullopt once the client accepts it.
std::optional<Refusal> Handshake(Conversation& talk, const std::string& password) {
  if (password.empty()) return std::nullopt;
  const std::string challenge = talk.Ask(Auth1Request());
  if (!talk.error.empty()) return Refusal{talk.Failure(), talk.error};
  const Reply<std::string> nonce = ReadNonce(challenge);
  if (!nonce.value) return Refusal{HostStatus::kError, nonce.error};
  const std::string answer = talk.Ask(Auth2Request(*nonce.value, password));
  if (!talk.error.empty()) return Refusal{talk.Failure(), talk.error};
  const Reply<bool> authorized = ReadAuthorized(answer);
  if (!authorized.value) return Refusal{HostStatus::kError, authorized.error};
  if (!*authorized.value) return Refusal{HostStatus::kUnauthorized, "the password is refused"};
  return std::nullopt;
}

}  // namespace

HostReport AskHost(const HostAddress& address, const std::string& password,
                   system::Deadline deadline) {
  HostReport report;
  HostCondition& c = report.condition;
  c.host = address.host;
  c.port = address.port;
  const auto failed = [&](HostStatus status, const std::string& message) {
    c.status = status;
    c.message = ShowableText(message);  // it may quote the host's own words
    report.tasks.clear();
    return report;
  };
  std::string error;
  const std::unique_ptr<system::Connection> connection =
      system::Connect(address.host, address.port, deadline, error);
  if (!connection) return failed(HostStatus::kUnreachable, error);
  Conversation talk(*connection, deadline);

  if (const std::optional<Refusal> refused = Handshake(talk, password))
    return failed(refused->status, refused->message);

  // Each reply is read as soon as it is in and let go: at most one is held at a time.
  std::map<std::string, std::string> names;
  if (const auto projects = ReadProjects(talk.Ask(ProjectsRequest())); projects.value)
    for (const auto& [url, name] : *projects.value) names[url] = name;
  const Reply<HostInfo> info = ReadHostInfo(talk.Ask(HostInfoRequest()));
  // The status first: what the client holds tells where its tasks stand.
  const Reply<ClientStatus> status = ReadClientStatus(talk.Ask(StatusRequest()));
  Reply<std::vector<Task>> results =
      ReadResults(talk.Ask(ResultsRequest()), status.value.value_or(ClientStatus{}));
  // A client too old to keep them says so with an error: none then.
  Reply<std::vector<Task>> reported = ReadOldResults(talk.Ask(OldResultsRequest()));
  // Refused without the password: none then.
  Reply<std::vector<ClientNotice>> notices = ReadNotices(talk.Ask(NoticesRequest()));
  if (!talk.error.empty()) return failed(talk.Failure(), talk.error);

  if (!results.value) {
    if (results.refused)
      return failed(HostStatus::kUnauthorized,
                    password.empty() ? "a password is needed" : "the password is refused");
    return failed(HostStatus::kError, results.error);
  }
  if (status.value) {
    c.suspended = status.value->tasks.Holds();
    c.suspendReason = status.value->tasks.reason;
    c.snoozeSecondsLeft = status.value->tasks.snoozeSecondsLeft;
    c.gpuSnoozed = status.value->gpu.snoozeSecondsLeft.has_value();
  }
  if (info.value) {
    c.name = ShowableText(info.value->name);
    c.hasGpu = info.value->hasGpu;
  }
  const auto fill = [&](Task& t) {
    t.host = address.host;
    t.port = address.port;
    const auto name = names.find(t.projectUrl);
    t.project =
        ShowableText(name != names.end() && !name->second.empty() ? name->second : t.projectUrl);
    // The host's words reach terminals, logs, tips and notifications: no control characters.
    t.name = ShowableText(t.name);
    t.projectUrl = ShowableText(t.projectUrl);
  };
  for (Task& t : *results.value) {
    fill(t);
    t.reasonDetail = ShowableText(t.reasonDetail);
    c.hasGpu = c.hasGpu || t.usesGpu;
  }
  if (reported.value) {
    for (Task& t : *reported.value) fill(t);
    report.reported = std::move(*reported.value);
  }
  if (notices.value) {
    for (ClientNotice& n : *notices.value) {
      n.host = address.host;
      n.port = address.port;
      n.title = ShowableText(n.title);
      n.text = ShowableText(n.text);
      n.project = ShowableText(n.project);
    }
    report.notices = std::move(*notices.value);
  }
  report.tasks = std::move(*results.value);
  return report;
}

std::string TellHost(const HostAddress& address, const std::string& password,
                     const std::vector<std::string>& requests, system::Deadline deadline) {
  std::string error;
  const std::unique_ptr<system::Connection> connection =
      system::Connect(address.host, address.port, deadline, error);
  if (!connection) return ShowableText(error);
  Conversation talk(*connection, deadline);
  if (const std::optional<Refusal> refused = Handshake(talk, password))
    return ShowableText(refused->message);
  for (const std::string& request : requests) {
    const Reply<bool> done = ReadSuccess(talk.Ask(request));
    if (!talk.error.empty()) return ShowableText(talk.error);
    if (done.refused) return "the password is refused";
    if (!done.value) return ShowableText(done.error);
  }
  return "";
}

}  // namespace norvalume::sources
