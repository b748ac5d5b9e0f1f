// Connections on POSIX: getaddrinfo, non-blocking sockets and poll, so every wait has a deadline.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "system/network.h"
#include "system/posix/posix_fd.h"

namespace norvalume::system {
namespace {

constexpr const char* kNoAnswer = "no answer in time";

// Waits until fd is ready for events; "" when it is, else why not (late, when time ran out).
std::string WaitFor(int fd, short events, Deadline deadline, const char* late = kNoAnswer) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, MillisecondsLeft(deadline));
    if (n > 0) return "";
    if (n == 0) return late;
    if (errno != EINTR) return std::strerror(errno);
  }
}

class SocketConnection final : public Connection {
 public:
  explicit SocketConnection(posix::UniqueFd fd) : fd_(std::move(fd)) {}

  std::string Send(std::string_view bytes, Deadline deadline) override {
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd_.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n > 0) {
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

// One address: a non-blocking connect, waited for until the deadline.
posix::UniqueFd ConnectTo(const addrinfo& a, Deadline deadline, std::string& error) {
  posix::UniqueFd fd(
      ::socket(a.ai_family, a.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a.ai_protocol));
  if (!fd.Valid()) {
    error = std::strerror(errno);
    return {};
  }
  if (::connect(fd.Get(), a.ai_addr, a.ai_addrlen) != 0) {
    if (errno != EINPROGRESS) {
      error = std::strerror(errno);
      return {};
    }
    if (std::string why = WaitFor(fd.Get(), POLLOUT, deadline, "no connection in time");
        !why.empty()) {
      error = why;
      return {};
    }
    int result = 0;
    socklen_t size = sizeof result;
    if (::getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &result, &size) != 0 || result != 0) {
      error = std::strerror(result != 0 ? result : errno);
      return {};
    }
  }
  return fd;
}

}  // namespace

std::unique_ptr<Connection> Connect(const std::string& host, int port, Deadline deadline,
                                    std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_ADDRCONFIG;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
    error = rc == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(rc);
    return nullptr;
  }
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owner(found, ::freeaddrinfo);
  error = "the name has no address";
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    posix::UniqueFd fd = ConnectTo(*a, deadline, error);
    if (fd.Valid()) return std::make_unique<SocketConnection>(std::move(fd));
    if (MillisecondsLeft(deadline) == 0) break;
  }
  return nullptr;
}

}  // namespace norvalume::system
