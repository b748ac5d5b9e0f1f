// Connections on POSIX: getaddrinfo, non-blocking sockets and poll, so every wait has a deadline;
// the addresses of a name raced as address_race.h says.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "system/address_race.h"
#include "system/network.h"
#include "system/posix/posix_fd.h"

namespace norvalume::system {
namespace {

constexpr const char* kNoAnswer = "no answer in time";

// Waits until fd is ready for events; "" when it is, else why not (late, when time ran out).
std::string WaitFor(int fd, short events, Deadline deadline, const char* late = kNoAnswer) {
  for (;;) {
    pollfd p{fd, events, 0};
    // The time left is worked out anew on each turn, so interruptions do not lengthen the wait.
    // Once the deadline has passed poll gets 0, which still reports a descriptor that is ready
    // already.
    const int n = ::poll(&p, 1, MillisecondsLeft(deadline));
    // Errors and hang-ups also count as ready here; the send or recv that follows tells the
    // reason.
    if (n > 0) return "";
    if (n == 0) return late;
    if (errno != EINTR) return std::strerror(errno);
  }
}

// Both methods try the call first and wait only when it would block. That relies on a non-blocking
// socket, as StartConnect makes it; on a blocking one the deadline would not hold.
class SocketConnection final : public Connection {
 public:
  explicit SocketConnection(posix::UniqueFd fd) : fd_(std::move(fd)) {}

  std::string Send(std::string_view bytes, Deadline deadline) override {
    while (!bytes.empty()) {
      // With MSG_NOSIGNAL, sending to a connection the peer has closed gives EPIPE instead of a
      // SIGPIPE, which by default ends the program.
      const ssize_t n = ::send(fd_.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n > 0) {
        // send may take a part only: of 10000 bytes with 4000 taken, the next turn sends the other
        // 6000.
        bytes.remove_prefix(static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (std::string why = WaitFor(fd_.Get(), POLLOUT, deadline); !why.empty()) return why;
        continue;
      }
      return std::strerror(errno);
    }
    return "";
  }

  std::string ReceiveSome(std::string& received, Deadline deadline) override {
    char buffer[16384];
    for (;;) {
      const ssize_t n = ::recv(fd_.Get(), buffer, sizeof buffer, 0);
      if (n > 0) {
        received.append(buffer, static_cast<std::size_t>(n));
        return "";
      }
      if (n == 0) return "the client closed the connection";
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return std::strerror(errno);
      if (std::string why = WaitFor(fd_.Get(), POLLIN, deadline); !why.empty()) return why;
    }
  }

 private:
  posix::UniqueFd fd_;
};

// Starts a non-blocking connect to a; invalid, with the reason in error, when it failed at once.
// connected: it connected at once (a local address may).
posix::UniqueFd StartConnect(const addrinfo& a, bool& connected, std::string& error) {
  connected = false;
  posix::UniqueFd fd(
      ::socket(a.ai_family, a.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a.ai_protocol));
  if (!fd.Valid()) {
    error = std::strerror(errno);
    return {};
  }
  // A non-blocking connect usually reports EINPROGRESS; the descriptor is then returned with the
  // attempt still running, and the wait step in Race learns how it ended.
  if (::connect(fd.Get(), a.ai_addr, a.ai_addrlen) == 0) {
    connected = true;
  } else if (errno != EINPROGRESS) {
    error = std::strerror(errno);
    return {};
  }
  return fd;
}

// Races the addresses, in order, for the first connection within the deadline.
std::unique_ptr<Connection> Race(const std::vector<const addrinfo*>& order, Deadline deadline,
                                 std::string& error) {
  // The three functions are the socket side of the race: start begins the attempt at address i,
  // valid tells whether a descriptor was obtained, and wait reports how each running attempt
  // stands.
  const auto start = [&](std::size_t i, bool& connected, std::string& why) {
    return StartConnect(*order[i], connected, why);
  };
  const auto valid = [](const posix::UniqueFd& fd) { return fd.Valid(); };
  const auto wait = [](const std::vector<posix::UniqueFd>& racing, Deadline until,
                       std::string& why) -> std::optional<std::vector<Attempt>> {
    std::vector<pollfd> waits;
    for (const posix::UniqueFd& fd : racing) waits.push_back({fd.Get(), POLLOUT, 0});
    // MillisecondsLeft cuts 0.4 ms down to 0, with which poll would return at once; the minimum of
    // 1 makes it sleep instead.
    if (::poll(waits.data(), waits.size(), std::max(1, MillisecondsLeft(until))) < 0 &&
        errno != EINTR) {
      why = std::strerror(errno);
      return std::nullopt;
    }
    // After a timeout or an interruption no revents is set, so every attempt stays kWaiting.
    std::vector<Attempt> standing(racing.size(), Attempt::kWaiting);
    for (std::size_t i = 0; i < waits.size(); ++i) {
      if (waits[i].revents == 0) continue;
      int result = 0;
      socklen_t size = sizeof result;
      // A socket turns ready when its connect ends, whether well or badly; SO_ERROR tells which, 0
      // meaning connected.
      if (::getsockopt(racing[i].Get(), SOL_SOCKET, SO_ERROR, &result, &size) == 0 && result == 0) {
        standing[i] = Attempt::kConnected;
      } else {
        // result holds the connect's own error; errno is used when getsockopt itself failed and
        // left result at 0.
        why = std::strerror(result != 0 ? result : errno);
        standing[i] = Attempt::kFailed;
      }
    }
    return standing;
  };
  std::optional<posix::UniqueFd> won =
      RaceAttempts<posix::UniqueFd>(order.size(), deadline, start, valid, wait, error);
  return won ? std::make_unique<SocketConnection>(std::move(*won)) : nullptr;
}

using AddressList = std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)>;

// What host resolves to (flags: AI_NUMERICHOST for an address alone); nullptr with error.
AddressList Resolve(const std::string& host, int port, int flags, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a socket type, getaddrinfo may list the same address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = flags;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
    // EAI_SYSTEM means that the reason is in errno; the other codes have texts of their own.
    error = rc == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(rc);
    return {nullptr, ::freeaddrinfo};
  }
  return {found, ::freeaddrinfo};
}

}  // namespace

std::unique_ptr<Connection> Connect(const std::string& host, int port, Deadline deadline,
                                    std::string& error) {
  // AI_ADDRCONFIG leaves out addresses of a family for which this machine has no address
  // configured.
  const AddressList found = Resolve(host, port, AI_ADDRCONFIG, error);
  if (!found) return nullptr;
  // Set beforehand, this stands as the reason unless the race puts another in its place.
  error = "the name has no address";
  return Race(InRaceOrder(found.get()), deadline, error);
}

std::unique_ptr<Connection> ConnectToAddresses(const std::vector<std::string>& addresses, int port,
                                               Deadline deadline, std::string& error) {
  // found owns the nodes that order points to, so it must outlive the race. Its growth moves the
  // owning pointers, not the nodes, and order stays valid.
  std::vector<AddressList> found;
  std::vector<const addrinfo*> order;
  for (const std::string& address : addresses) {
    found.push_back(Resolve(address, port, AI_NUMERICHOST, error));
    // One text that is no numeric address fails the whole call before any connection is started.
    if (!found.back()) return nullptr;
    order.push_back(found.back().get());
  }
  return Race(order, deadline, error);
}

std::optional<std::string> NumericAddress(const std::string& host) {
  std::string error;
  // The port is a mere filler, since getnameinfo is asked for the host alone.
  const AddressList found = Resolve(host, 1, AI_NUMERICHOST, error);
  if (!found) return std::nullopt;
  char text[NI_MAXHOST];
  if (::getnameinfo(found->ai_addr, found->ai_addrlen, text, sizeof text, nullptr, 0,
                    NI_NUMERICHOST) != 0)
    return std::nullopt;
  return std::string(text);
}

}  // namespace norvalume::system
