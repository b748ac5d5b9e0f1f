#include "sources/boinc_source.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/clock.h"
#include "sources/watch_texts.h"

namespace norvalume::sources {
namespace {

// One host's answer, handed from its thread; shared, as the thread may outlive the refresh.
struct Answer {
  std::mutex lock;
  std::condition_variable arrived;
  std::optional<HostReport> report;
};

}  // namespace

BoincSource::BoincSource(BoincSettings settings, AskFunction ask,
                         std::chrono::milliseconds deadline)
    : settings_(std::move(settings)), ask_(std::move(ask)), deadline_(deadline) {}

Reading BoincSource::Read() {
  const platform::Deadline deadline = std::chrono::steady_clock::now() + deadline_;
  // One thread a host. A host whose name lookup overruns the deadline (the resolver has none of
  // its own) is left to finish alone: the thread owns what it needs, and its answer is dropped.
  std::vector<std::shared_ptr<Answer>> pending(settings_.hosts.size());
  for (std::size_t i = 0; i < settings_.hosts.size(); ++i) {
    Backoff& b = backoff_[i];
    if (b.refreshesToSkip > 0) continue;
    pending[i] = std::make_shared<Answer>();
    std::thread([answer = pending[i], ask = ask_, host = settings_.hosts[i],
                 password = settings_.password, deadline] {
      HostReport report = ask(host, password, deadline);
      const std::lock_guard<std::mutex> hold(answer->lock);
      answer->report = std::move(report);
      answer->arrived.notify_one();
    }).detach();
  }
  WatchStatus status;
  for (std::size_t i = 0; i < settings_.hosts.size(); ++i) {
    Backoff& b = backoff_[i];
    HostReport report;
    const bool asked = pending[i] != nullptr;
    std::unique_lock<std::mutex> hold;
    if (asked) {
      hold = std::unique_lock<std::mutex>(pending[i]->lock);
      pending[i]->arrived.wait_until(hold, deadline + std::chrono::seconds(1),
                                     [&] { return pending[i]->report.has_value(); });
    }
    if (!asked) {
      --b.refreshesToSkip;
      report = b.last;
    } else if (pending[i]->report) {
      report = std::move(*pending[i]->report);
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
    status.hosts.push_back(std::move(report.condition));
  }
  status.tasks = TasksOfProject(std::move(status.tasks), settings_.projectFilter);
  return ComposeWatchReading(std::move(status), platform::LocalNow());
}

}  // namespace norvalume::sources
