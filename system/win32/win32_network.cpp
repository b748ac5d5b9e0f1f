// Connections on Windows: Winsock (ws2_32.dll, Windows' own), non-blocking sockets and WSAPoll,
// so every wait has a deadline; the addresses of a name raced as address_race.h says.
// <winsock2.h> comes before <windows.h>, which would bring the old Winsock otherwise.
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
// clang-format on

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "system/address_race.h"
#include "system/network.h"
#include "system/win32/win32_text.h"

namespace norvalume::system {
namespace {

// Winsock is started once for the process, on first use.
bool WinsockStarted() {
  // The outcome is kept either way: after a failed start, later calls return false without trying
  // again. Threads that arrive together wait for the one that runs the start.
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

// Owns one handle, with INVALID_SOCKET for none. A move leaves the source at INVALID_SOCKET, so
// that a handle is not closed twice.
class Socket {
 public:
  explicit Socket(SOCKET s) : s_(s) {}
  ~Socket() {
    if (s_ != INVALID_SOCKET) closesocket(s_);
  }
  Socket(Socket&& other) noexcept : s_(std::exchange(other.s_, INVALID_SOCKET)) {}
  Socket& operator=(Socket&& other) noexcept {
    if (this != &other) {
      if (s_ != INVALID_SOCKET) closesocket(s_);
      s_ = std::exchange(other.s_, INVALID_SOCKET);
    }
    return *this;
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  SOCKET Get() const { return s_; }

 private:
  SOCKET s_;
};

// Returns an empty text for any event, an error or hang-up included: Send and ReceiveSome then
// repeat their call, which reports the real reason.
std::string WaitFor(SOCKET s, short events, Deadline deadline) {
  WSAPOLLFD p{s, events, 0};
  const int n = WSAPoll(&p, 1, MillisecondsLeft(deadline));
  if (n > 0) return "";
  if (n == 0) return "no answer in time";
  return win32::ErrorText(static_cast<unsigned long>(WSAGetLastError()));
}

class SocketConnection final : public Connection {
 public:
  explicit SocketConnection(Socket s) : s_(std::move(s)) {}

  // Tries first and waits only when the socket would block, then goes on with what is left. On a
  // failure, part of the bytes may already have gone out.
  std::string Send(std::string_view bytes, Deadline deadline) override {
    while (!bytes.empty()) {
      // send takes an int length, so one call is offered at most 1 << 20 bytes: 2,500,000 bytes
      // need at least three calls.
      const int n = send(s_.Get(), bytes.data(),
                         static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20)), 0);
      if (n > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(n));
        continue;
      }
      const int error = WSAGetLastError();
      if (error != WSAEWOULDBLOCK) return win32::ErrorText(static_cast<unsigned long>(error));
      if (std::string why = WaitFor(s_.Get(), POLLWRNORM, deadline); !why.empty()) return why;
    }
    return "";
  }

  // Appends what one recv gives, 1 to 16384 bytes, after what received already holds. recv comes
  // before the wait, so bytes already here are handed over even past the deadline.
  std::string ReceiveSome(std::string& received, Deadline deadline) override {
    char buffer[16384];
    for (;;) {
      const int n = recv(s_.Get(), buffer, sizeof buffer, 0);
      if (n > 0) {
        received.append(buffer, static_cast<std::size_t>(n));
        return "";
      }
      // An orderly close counts as a reason, so an empty return means that at least one byte was
      // appended.
      if (n == 0) return "the client closed the connection";
      const int error = WSAGetLastError();
      if (error != WSAEWOULDBLOCK) return win32::ErrorText(static_cast<unsigned long>(error));
      if (std::string why = WaitFor(s_.Get(), POLLRDNORM, deadline); !why.empty()) return why;
    }
  }

 private:
  Socket s_;
};

std::string SocketError() {
  return win32::ErrorText(static_cast<unsigned long>(WSAGetLastError()));
}

// Starts a non-blocking connect to a; an invalid socket, with the reason in error, when it failed
// at once. connected: it connected at once.
Socket StartConnect(const ADDRINFOW& a, bool& connected, std::string& error) {
  connected = false;
  Socket s(socket(a.ai_family, a.ai_socktype, a.ai_protocol));
  if (s.Get() == INVALID_SOCKET) {
    error = SocketError();
    return s;
  }
  // Must come before connect, which could otherwise block past the deadline. Send and ReceiveSome
  // rely on it too: they expect WSAEWOULDBLOCK where a blocking socket would hold them.
  u_long nonBlocking = 1;
  ioctlsocket(s.Get(), FIONBIO, &nonBlocking);
  if (connect(s.Get(), a.ai_addr, static_cast<int>(a.ai_addrlen)) == 0) {
    connected = true;
  } else if (WSAGetLastError() != WSAEWOULDBLOCK) {
    // The text is taken before s closes its handle on the way out, since closesocket may change
    // the last error.
    error = SocketError();
    return Socket(INVALID_SOCKET);
  }
  return s;
}

// Races the addresses, in order, for the first connection within the deadline.
std::unique_ptr<Connection> Race(const std::vector<const ADDRINFOW*>& order, Deadline deadline,
                                 std::string& error) {
  const auto start = [&](std::size_t i, bool& connected, std::string& why) {
    return StartConnect(*order[i], connected, why);
  };
  const auto valid = [](const Socket& s) { return s.Get() != INVALID_SOCKET; };
  // Entry i of the result answers for racing[i]; after a timeout each one is still kWaiting.
  // nullopt is kept for a failure of the poll itself, not of an attempt.
  const auto wait = [](const std::vector<Socket>& racing, Deadline until,
                       std::string& why) -> std::optional<std::vector<Attempt>> {
    std::vector<WSAPOLLFD> waits;
    for (const Socket& s : racing) waits.push_back({s.Get(), POLLWRNORM, 0});
    // At least 1 ms: a negative timeout would make WSAPoll wait without end, and 0 would not wait.
    if (WSAPoll(waits.data(), static_cast<ULONG>(waits.size()),
                std::max(1, MillisecondsLeft(until))) < 0) {
      why = SocketError();
      return std::nullopt;
    }
    std::vector<Attempt> standing(racing.size(), Attempt::kWaiting);
    for (std::size_t i = 0; i < waits.size(); ++i) {
      if (waits[i].revents == 0) continue;
      // A refused connection shows as an error event, not as writable.
      int result = 0;
      int size = sizeof result;
      getsockopt(racing[i].Get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&result), &size);
      if (result == 0 && (waits[i].revents & (POLLERR | POLLHUP)) == 0) {
        standing[i] = Attempt::kConnected;
      } else {
        // When SO_ERROR reads 0 beside POLLERR or POLLHUP, the refusal code stands in, so that the
        // text does not describe a success. A later failure in the same pass overwrites why.
        why = win32::ErrorText(static_cast<unsigned long>(result != 0 ? result : WSAECONNREFUSED));
        standing[i] = Attempt::kFailed;
      }
    }
    return standing;
  };
  std::optional<Socket> won =
      RaceAttempts<Socket>(order.size(), deadline, start, valid, wait, error);
  return won ? std::make_unique<SocketConnection>(std::move(*won)) : nullptr;
}

using AddressList = std::unique_ptr<ADDRINFOW, decltype(&FreeAddrInfoW)>;

// What host resolves to (flags: AI_NUMERICHOST for an address alone); nullptr with error.
AddressList Resolve(const std::string& host, int port, int flags, std::string& error) {
  if (!WinsockStarted()) {
    error = "Winsock cannot be started";
    return {nullptr, FreeAddrInfoW};
  }
  ADDRINFOW hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a socket type, the same address could be listed once for each type and be raced more
  // than once.
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = flags;
  ADDRINFOW* found = nullptr;
  if (GetAddrInfoW(win32::Wide(host).c_str(), win32::Wide(std::to_string(port)).c_str(), &hints,
                   &found) != 0) {
    error = SocketError();
    return {nullptr, FreeAddrInfoW};
  }
  return {found, FreeAddrInfoW};
}

}  // namespace

std::unique_ptr<Connection> Connect(const std::string& host, int port, Deadline deadline,
                                    std::string& error) {
  const AddressList found = Resolve(host, port, 0, error);
  if (!found) return nullptr;
  // Set beforehand, as the reason for a race with nothing to try. The returned pointer, not error,
  // tells success.
  error = "the name has no address";
  return Race(InRaceOrder(found.get()), deadline, error);
}

// One text that is not a numeric address fails the whole call before any connection is tried.
std::unique_ptr<Connection> ConnectToAddresses(const std::vector<std::string>& addresses, int port,
                                               Deadline deadline, std::string& error) {
  std::vector<AddressList> found;
  std::vector<const ADDRINFOW*> order;
  for (const std::string& address : addresses) {
    found.push_back(Resolve(address, port, AI_NUMERICHOST, error));
    if (!found.back()) return nullptr;
    // order borrows from the lists that found owns. When found grows, only the owning pointers
    // move, not the entries, so these stay valid through the race.
    order.push_back(found.back().get());
  }
  return Race(order, deadline, error);
}

std::optional<std::string> NumericAddress(const std::string& host) {
  std::string error;
  // Port 1 only fills the argument; it is not asked back below. A host name fails here without a
  // lookup. An address comes back in the system's spelling: "0:0:0:0:0:0:0:1" gives "::1".
  const AddressList found = Resolve(host, 1, AI_NUMERICHOST, error);
  if (!found) return std::nullopt;
  wchar_t text[NI_MAXHOST];
  if (GetNameInfoW(found->ai_addr, static_cast<socklen_t>(found->ai_addrlen), text, NI_MAXHOST,
                   nullptr, 0, NI_NUMERICHOST) != 0)
    return std::nullopt;
  return win32::Utf8(text);
}

}  // namespace norvalume::system
