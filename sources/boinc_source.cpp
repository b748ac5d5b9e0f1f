#include "sources/boinc_source.h"

#include <future>
#include <memory>
#include <thread>

#include "platform/clock.h"
#include "sources/watch_texts.h"

namespace norvalume::sources {

BoincSource::BoincSource(BoincSettings settings, AskFunction ask)
    : settings_(std::move(settings)), ask_(std::move(ask)) {}

Reading BoincSource::Read() {
  const platform::Deadline deadline = std::chrono::steady_clock::now() + kHostDeadline;
  // One thread a host. A host whose name lookup overruns the deadline (the resolver has none of
  // its own) is left to finish alone: the thread owns what it needs, and its answer is dropped.
  std::vector<std::future<HostReport>> pending(settings_.hosts.size());
  for (std::size_t i = 0; i < settings_.hosts.size(); ++i) {
    Backoff& b = backoff_[i];
    if (b.refreshesToSkip > 0) continue;
    auto task = std::make_shared<std::packaged_task<HostReport()>>(
        [ask = ask_, host = settings_.hosts[i], password = settings_.password, deadline] {
          return ask(host, password, deadline);
        });
    pending[i] = task->get_future();
    std::thread([task] { (*task)(); }).detach();
  }
  WatchStatus status;
  for (std::size_t i = 0; i < settings_.hosts.size(); ++i) {
    Backoff& b = backoff_[i];
    HostReport report;
    const bool asked = pending[i].valid();
    if (!asked) {
      --b.refreshesToSkip;
      report = b.last;
    } else if (pending[i].wait_until(deadline + std::chrono::seconds(1)) ==
               std::future_status::ready) {
      report = pending[i].get();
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
