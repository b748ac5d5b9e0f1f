#include "sources/boinc_source.h"

#include <memory>
#include <optional>

#include "sources/watch_texts.h"
#include "system/clock.h"
#include "system/threads.h"

namespace norvalume::sources {
namespace {

// One host's answer, handed from its thread; shared, as the thread may outlive the refresh.
class Answer {
 public:
  void Give(HostReport report) {
    report_ = std::move(report);
    given_.Raise();
  }
  // The report once given, or nullopt when it has not come by then.
  std::optional<HostReport> Await(system::Deadline until) {
    if (!given_.Await(until)) return std::nullopt;
    return std::move(report_);
  }

 private:
  system::OneShotSignal given_;
  HostReport report_;  // written before the signal, read after it
};

}  // namespace

BoincSource::BoincSource(BoincSettings settings, AskFunction ask,
                         std::chrono::milliseconds deadline)
    : settings_(std::move(settings)), ask_(std::move(ask)), deadline_(deadline) {}

Reading BoincSource::Read() {
  const system::Deadline deadline = std::chrono::steady_clock::now() + deadline_;
  // One thread a host. A host whose name lookup overruns the deadline (the resolver has none of
  // its own) is left to finish alone: the thread owns what it needs, and its answer is dropped.
  std::vector<std::shared_ptr<Answer>> pending(settings_.hosts.size());
  const std::string password =
      settings_.currentPassword ? settings_.currentPassword() : settings_.password;
  for (std::size_t i = 0; i < settings_.hosts.size(); ++i) {
    Backoff& b = backoff_[i];
    if (b.refreshesToSkip > 0) continue;
    pending[i] = std::make_shared<Answer>();
    const auto askHost = [answer = pending[i], ask = ask_, host = settings_.hosts[i], password,
                          deadline] { answer->Give(ask(host, password, deadline)); };
    if (!system::StartDetachedThread(askHost)) askHost();  // no thread: asked here, as late
  }
  WatchStatus status;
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
                          HostStatus::kUnreachable, "no answer in time", false};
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
    for (Task& t : report.tasks) status.tasks.push_back(std::move(t));
    for (Task& t : report.reported) status.reported.push_back(std::move(t));
    status.hosts.push_back(std::move(report.condition));
  }
  std::map<std::string, double> fractions;
  for (Task& t : status.tasks) {
    std::string key = t.host + ":" + std::to_string(t.port) + " " + t.projectUrl + " " + t.name;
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
  return ComposeWatchReading(std::move(status), system::LocalNow());
}

}  // namespace norvalume::sources
