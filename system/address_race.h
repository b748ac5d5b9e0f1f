#pragma once
// How the addresses of one name are raced for a connection (RFC 8305, "Happy Eyeballs"): the
// families take turns, the resolver's first family first; a new attempt starts every
// kAttemptDelay while the earlier ones still wait, or at once when one fails; the first to connect
// wins, all within the one deadline. The editions' sockets follow this order and these times.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "system/clock.h"

namespace norvalume::system {

inline constexpr std::chrono::milliseconds kAttemptDelay{250};

// The order to try addresses in, given each one's family in the resolver's order: indexes into
// families, the families taking turns.
inline std::vector<std::size_t> RaceOrder(const std::vector<int>& families) {
  std::vector<std::size_t> first, other;  // the first family's, and everyone else's
  for (std::size_t i = 0; i < families.size(); ++i)
    (families[i] == families.front() ? first : other).push_back(i);
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < first.size() || i < other.size(); ++i) {
    if (i < first.size()) order.push_back(first[i]);
    if (i < other.size()) order.push_back(other[i]);
  }
  return order;
}

// A resolver's list (addrinfo, or Windows' wide one: ai_next, ai_family) in the order to try.
template <typename Info>
std::vector<const Info*> InRaceOrder(const Info* list) {
  std::vector<const Info*> found;
  std::vector<int> families;
  for (const Info* a = list; a != nullptr; a = a->ai_next) {
    found.push_back(a);
    families.push_back(a->ai_family);
  }
  std::vector<const Info*> order;
  for (const std::size_t i : RaceOrder(families)) order.push_back(found[i]);
  return order;
}

// How an attempt stands after a wait.
enum class Attempt { kWaiting, kConnected, kFailed };

// Races count attempts, in their order, for the first connection before the deadline.
// start(i, connected, error): starts attempt i, giving its socket (connected: at once), or an
// invalid one (the reason in error) when it failed at once. valid(socket): whether it is one.
// wait(sockets, until, error): waits until one of them is done or until passes; how each stands
// (the reason of a failure in error), or nullopt (error says why) when the wait itself failed.
// The winner, or nullopt with the reason in error.
template <typename Socket, typename Start, typename Valid, typename Wait>
std::optional<Socket> RaceAttempts(std::size_t count, Deadline deadline, Start start, Valid valid,
                                   Wait wait, std::string& error) {
  using Clock = std::chrono::steady_clock;
  std::vector<Socket> racing;
  std::size_t next = 0;
  Clock::time_point nextStart = Clock::now();
  for (;;) {
    const Clock::time_point now = Clock::now();
    if (now >= deadline && (next < count || !racing.empty())) {
      error = "no connection in time";
      return std::nullopt;
    }
    if (next < count && (racing.empty() || now >= nextStart)) {
      bool connected = false;
      Socket s = start(next++, connected, error);
      if (connected) return s;
      // Still waiting: the next is given its head start; failed at once: the next starts now.
      if (valid(s)) {
        racing.push_back(std::move(s));
        nextStart = now + kAttemptDelay;
      }
      continue;
    }
    if (racing.empty()) return std::nullopt;  // every one failed: error says the last reason
    const Deadline until = next < count ? std::min(deadline, nextStart) : deadline;
    const std::optional<std::vector<Attempt>> standing = wait(racing, until, error);
    if (!standing) return std::nullopt;
    for (std::size_t i = racing.size(); i-- > 0;) {
      if ((*standing)[i] == Attempt::kConnected) return std::move(racing[i]);
      if ((*standing)[i] == Attempt::kFailed) {
        racing.erase(racing.begin() + static_cast<std::ptrdiff_t>(i));
        nextStart = Clock::now();  // one failed: the next starts at once
      }
    }
  }
}

}  // namespace norvalume::system
