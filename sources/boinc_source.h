#pragma once
// BOINC clients as a source: every host asked side by side, each within its own deadline, so a
// dead host never delays the others; a host that keeps failing is asked less often.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sources/boinc_host.h"
#include "sources/source.h"

namespace norvalume::sources {

struct BoincSettings {
  std::vector<HostAddress> hosts;
  std::string password;  // "" for none
  // The password as it stands at each refresh (its file read again when it changed); nullptr:
  // password, always.
  std::function<std::string()> currentPassword;
  std::string projectFilter;  // "" for every project
};

inline constexpr std::chrono::milliseconds kHostDeadline{5000};

class BoincSource final : public Source {
 public:
  using AskFunction =
      std::function<HostReport(const HostAddress&, const std::string&, system::Deadline)>;
  // ask: how one host is asked (AskHost, or a test's stand-in); deadline: how long each host is
  // given (a stand-in that answers at once is given longer than any machine can stall a thread).
  using TellFunction = std::function<std::string(
      const HostAddress&, const std::string&, const std::vector<std::string>&, system::Deadline)>;
  explicit BoincSource(BoincSettings settings, AskFunction ask = AskHost,
                       std::chrono::milliseconds deadline = kHostDeadline,
                       TellFunction tell = TellHost);
  Reading Read() override;
  std::vector<std::string> Hold(HoldCommand command) override;

 private:
  struct Backoff {
    int failures = 0;  // in a row
    int refreshesToSkip = 0;
    HostReport last;  // what it last said (while skipped it is said again)
    // What it said when it last answered, and when (seconds since 1970, UTC).
    std::vector<Task> lastTasks;
    std::string lastName;
    std::optional<std::int64_t> lastAnswered;
  };
  std::string CurrentPassword() const;

  BoincSettings settings_;
  AskFunction ask_;
  TellFunction tell_;
  std::chrono::milliseconds deadline_;
  std::map<std::size_t, Backoff> backoff_;
  // The last fraction seen of each task listed, by its host, port, project and name: a task that
  // failed keeps the fraction it had reached.
  std::map<std::string, double> lastFractions_;
};

}  // namespace norvalume::sources
