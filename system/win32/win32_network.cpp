// Connections on Windows: Winsock (ws2_32.dll, Windows' own), non-blocking sockets and WSAPoll,
// so every wait has a deadline.
// <winsock2.h> comes before <windows.h>, which would bring the old Winsock otherwise.
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
// clang-format on

#include <algorithm>
#include <utility>

#include "system/network.h"
#include "system/win32/win32_text.h"

namespace norvalume::system {
namespace {

// Winsock is started once for the process, on first use.
bool WinsockStarted() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

class Socket {
 public:
  explicit Socket(SOCKET s) : s_(s) {}
  ~Socket() {
    if (s_ != INVALID_SOCKET) closesocket(s_);
  }
  Socket(Socket&& other) noexcept : s_(std::exchange(other.s_, INVALID_SOCKET)) {}
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  SOCKET Get() const { return s_; }

 private:
  SOCKET s_;
};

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

  std::string Send(std::string_view bytes, Deadline deadline) override {
    while (!bytes.empty()) {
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

  std::string ReceiveSome(std::string& received, Deadline deadline) override {
    char buffer[16384];
    for (;;) {
      const int n = recv(s_.Get(), buffer, sizeof buffer, 0);
      if (n > 0) {
        received.append(buffer, static_cast<std::size_t>(n));
        return "";
      }
      if (n == 0) return "the client closed the connection";
      const int error = WSAGetLastError();
      if (error != WSAEWOULDBLOCK) return win32::ErrorText(static_cast<unsigned long>(error));
      if (std::string why = WaitFor(s_.Get(), POLLRDNORM, deadline); !why.empty()) return why;
    }
  }

 private:
  Socket s_;
};

}  // namespace

std::unique_ptr<Connection> Connect(const std::string& host, int port, Deadline deadline,
                                    std::string& error) {
  if (!WinsockStarted()) {
    error = "Winsock cannot be started";
    return nullptr;
  }
  ADDRINFOW hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  ADDRINFOW* found = nullptr;
  if (GetAddrInfoW(win32::Wide(host).c_str(), win32::Wide(std::to_string(port)).c_str(), &hints,
                   &found) != 0) {
    error = win32::ErrorText(static_cast<unsigned long>(WSAGetLastError()));
    return nullptr;
  }
  std::unique_ptr<ADDRINFOW, decltype(&FreeAddrInfoW)> owner(found, FreeAddrInfoW);
  error = "the name has no address";
  for (const ADDRINFOW* a = found; a != nullptr; a = a->ai_next) {
    Socket s(socket(a->ai_family, a->ai_socktype, a->ai_protocol));
    if (s.Get() == INVALID_SOCKET) {
      error = win32::ErrorText(static_cast<unsigned long>(WSAGetLastError()));
      continue;
    }
    u_long nonBlocking = 1;
    ioctlsocket(s.Get(), FIONBIO, &nonBlocking);
    if (connect(s.Get(), a->ai_addr, static_cast<int>(a->ai_addrlen)) != 0) {
      const int code = WSAGetLastError();
      if (code != WSAEWOULDBLOCK) {
        error = win32::ErrorText(static_cast<unsigned long>(code));
        continue;
      }
      // A refused connection shows as an error event, not as writable.
      WSAPOLLFD p{s.Get(), POLLWRNORM, 0};
      const int n = WSAPoll(&p, 1, MillisecondsLeft(deadline));
      if (n == 0) {
        error = "no connection in time";
        break;
      }
      int result = 0;
      int size = sizeof result;
      getsockopt(s.Get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&result), &size);
      if (n < 0 || result != 0 || (p.revents & (POLLERR | POLLHUP)) != 0) {
        error =
            win32::ErrorText(static_cast<unsigned long>(result != 0 ? result : WSAECONNREFUSED));
        continue;
      }
    }
    return std::make_unique<SocketConnection>(std::move(s));
  }
  return nullptr;
}

}  // namespace norvalume::system
