#pragma once
// One conversation with one BOINC client: the password handshake when a password is known, then
// its projects, tasks and status, all before a deadline.
#include <string>
#include <vector>

#include "sources/watch_status.h"
#include "system/network.h"

namespace norvalume::sources {

struct HostAddress {
  std::string host;  // a name or an address (IPv6 without brackets)
  int port = 31416;
  bool operator==(const HostAddress&) const = default;
};

struct HostReport {
  HostCondition condition;
  std::vector<Task> tasks;     // host, port and project filled in
  std::vector<Task> reported;  // the same, of its old results
  std::vector<ClientNotice> notices;
};

// Asks the client at address; password "" skips the handshake (a local client answers read-only
// requests without one).
HostReport AskHost(const HostAddress& address, const std::string& password,
                   system::Deadline deadline);

// Sends requests that change what the client does (a snooze, a resume) one after another, after
// the handshake; "" once each was done, else why not.
std::string TellHost(const HostAddress& address, const std::string& password,
                     const std::vector<std::string>& requests, system::Deadline deadline);

}  // namespace norvalume::sources
