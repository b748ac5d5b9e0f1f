#pragma once
// Stream connections to other hosts, each call bounded by a deadline: a host that is down, or
// accepts and never answers, costs at most the time left. Host names are resolved (IPv4 and IPv6).
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/clock.h"

namespace norvalume::system {

class Connection {
 public:
  virtual ~Connection() = default;
  // Sends bytes whole before the deadline; the reason it could not, or "" once sent.
  virtual std::string Send(std::string_view bytes, Deadline deadline) = 0;
  // Appends what arrives next (one read, waiting for it until the deadline) to received; the
  // reason nothing came (the peer closed, no answer in time, an error), or "".
  virtual std::string ReceiveSome(std::string& received, Deadline deadline) = 0;
};

// A connection to host (a name, an IPv4 address, or an IPv6 address without brackets) on port,
// racing the addresses it resolves to (address_race.h) until the deadline; nullptr and the
// reason in error.
std::unique_ptr<Connection> Connect(const std::string& host, int port, Deadline deadline,
                                    std::string& error);

// As Connect, racing addresses (numeric IPv4 and IPv6 texts) as if a name had resolved to them in
// this order.
std::unique_ptr<Connection> ConnectToAddresses(const std::vector<std::string>& addresses, int port,
                                               Deadline deadline, std::string& error);

// The address host is when it is one, in the system's one spelling ("127.1" and "2130706433" are
// "127.0.0.1"); nullopt for a name.
std::optional<std::string> NumericAddress(const std::string& host);

}  // namespace norvalume::system
