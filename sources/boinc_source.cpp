#include "sources/boinc_source.h"

#include <memory>
#include <optional>

#include "sources/boinc_rpc.h"
#include "sources/watch_texts.h"
#include "system/clock.h"
#include "system/threads.h"

namespace norvalume::sources {
namespace {

// One host's answer, handed from its thread; shared, as the thread may outlive the refresh.
template <typename T>
class Answer {
 public:
  void Give(T report) {
    report_ = std::move(report);
    given_.Raise();
  }
  // The report once given, or nullopt when it has not come by then.
  std::optional<T> Await(system::Deadline until) {
    if (!given_.Await(until)) return std::nullopt;
    return std::move(report_);
  }

 private:
  system::OneShotSignal given_;
  T report_;  // written before the signal, read after it
};

// What a command asks of each client, one request after another.
std::vector<std::string> Requests(HoldCommand command) {
  switch (command) {
    case HoldCommand::kSnooze:
      return {SnoozeRequest(false, kSnoozeSeconds)};
    case HoldCommand::kSnoozeGpu:
      return {SnoozeRequest(true, kSnoozeSeconds)};
    case HoldCommand::kResume:
      break;
  }
  return {RestoreRequest(false), RestoreRequest(true)};
}

}  // namespace

BoincSource::BoincSource(BoincSettings settings, AskFunction ask,
                         std::chrono::milliseconds deadline, TellFunction tell)
    : settings_(std::move(settings)),
      ask_(std::move(ask)),
      tell_(std::move(tell)),
      deadline_(deadline) {}

std::string BoincSource::CurrentPassword() const {
  return settings_.currentPassword ? settings_.currentPassword() : settings_.password;
}

std::vector<std::string> BoincSource::Hold(HoldCommand command) {
  const system::Deadline deadline = std::chrono::steady_clock::now() + deadline_;
  const std::string password = CurrentPassword();
  const std::vector<std::string> requests = Requests(command);
  std::vector<std::shared_ptr<Answer<std::string>>> pending;
  for (const HostAddress& host : settings_.hosts) {
    pending.push_back(std::make_shared<Answer<std::string>>());
    const auto tellHost = [answer = pending.back(), tell = tell_, host, password, requests,
                           deadline] { answer->Give(tell(host, password, requests, deadline)); };
    if (!system::StartDetachedThread(tellHost)) tellHost();
  }
  std::vector<std::string> refused;
  for (std::size_t i = 0; i < settings_.hosts.size(); ++i) {
    const std::string why =
        pending[i]->Await(deadline + std::chrono::seconds(1)).value_or("no answer in time");
    if (why.empty()) continue;
    std::string line = HostLabel(settings_.hosts[i].host, settings_.hosts[i].port);
    line += ": ";
    line += why;
    refused.push_back(std::move(line));
  }
  return refused;
}

Reading BoincSource::Read() {
  const system::Deadline deadline = std::chrono::steady_clock::now() + deadline_;
  // One thread a host. A host whose name lookup overruns the deadline (the resolver has none of
  // its own) is left to finish alone: the thread owns what it needs, and its answer is dropped.
  std::vector<std::shared_ptr<Answer<HostReport>>> pending(settings_.hosts.size());
  const std::string password = CurrentPassword();
  for (std::size_t i = 0; i < settings_.hosts.size(); ++i) {
    Backoff& b = backoff_[i];
    if (b.refreshesToSkip > 0) continue;
    pending[i] = std::make_shared<Answer<HostReport>>();
    const auto askHost = [answer = pending[i], ask = ask_, host = settings_.hosts[i], password,
                          deadline] { answer->Give(ask(host, password, deadline)); };
    if (!system::StartDetachedThread(askHost)) askHost();  // no thread: asked here, as late
  }
  WatchStatus status;
  const std::int64_t now = system::UnixNow();
  for (std::size_t i = 0; i < settings_.hosts.size(); ++i) {
    Backoff& b = backoff_[i];
    HostReport report;
    const bool asked = pending[i] != nullptr;
    if (!asked) {
      --b.refreshesToSkip;
      report = b.last;
    } else if (std::optional<HostReport> given =
                   pending[i]->Await(deadline + std::chrono::seconds(1))) {
      report = std::move(*given);
    } else {
      report.condition = {settings_.hosts[i].host, settings_.hosts[i].port,
                          HostStatus::kUnreachable, "no answer in time"};
    }
    if (asked) {
      b.last = report;
      if (report.condition.status == HostStatus::kOk) {
        b.failures = 0;
      } else {
        // After failures in a row it is left out of the next 0, 1, 2, 4, then 8 refreshes.
        b.refreshesToSkip = b.failures == 0 ? 0 : std::min(8, 1 << std::min(b.failures - 1, 3));
        ++b.failures;
      }
    }
    if (report.condition.status == HostStatus::kOk) {
      if (asked) b.lastAnswered = now;
      b.lastTasks = report.tasks;
      b.lastName = report.condition.name;
    } else {
      // A host that stopped answering keeps what it last said, marked as such.
      for (const Task& t : b.lastTasks) status.lastKnown.push_back(t);
      if (report.condition.name.empty()) report.condition.name = b.lastName;
    }
    report.condition.lastAnswered = b.lastAnswered;
    for (Task& t : report.tasks) status.tasks.push_back(std::move(t));
    for (Task& t : report.reported) status.reported.push_back(std::move(t));
    for (ClientNotice& n : report.notices) status.notices.push_back(std::move(n));
    status.hosts.push_back(std::move(report.condition));
  }
  std::map<std::string, double> fractions;
  for (Task& t : status.tasks) {
    std::string key = TaskIdentity(t);
    if (!t.fractionKnown) {
      if (const auto seen = lastFractions_.find(key); seen != lastFractions_.end()) {
        t.fractionDone = seen->second;
        t.fractionKnown = true;
      }
    }
    if (t.fractionKnown) fractions[std::move(key)] = t.fractionDone;
  }
  lastFractions_ = std::move(fractions);  // what is no longer listed goes
  status.tasks = TasksOfProject(std::move(status.tasks), settings_.projectFilter);
  status.reported = TasksOfProject(std::move(status.reported), settings_.projectFilter);
  status.lastKnown = TasksOfProject(std::move(status.lastKnown), settings_.projectFilter);
  Reading reading = ComposeWatchReading(std::move(status), system::LocalNow(), now);
  // Commands need the password: a client takes none without it, unless it has none.
  reading.holds.snooze = !password.empty() && !settings_.hosts.empty();
  for (const HostCondition& h : reading.status.hosts) {
    reading.holds.gpu = reading.holds.gpu || h.hasGpu;
    reading.holds.resume = reading.holds.resume || h.snoozeSecondsLeft || h.gpuSnoozed;
  }
  if (!reading.holds.snooze) reading.holds = {};
  return reading;
}

}  // namespace norvalume::sources
