#pragma once
// One gadget per user and key. The first start locks "KEY.lock" and listens on the Unix-domain
// socket "KEY.sock", both in the user's own run-time folder; a later start finds the lock taken and
// asks the first, over the socket, to show itself. Both ends check that the other is this user,
// and the request names the key: no signal is ever sent to a process on a file's word.
#include <chrono>
#include <string>
#include <vector>

#include "system/posix/posix_fd.h"

namespace norvalume::system::posix {

// $XDG_RUNTIME_DIR when it is a folder of this user that nobody else may write, else (logged) the
// user's private state folder; "" when neither is there.
std::string PrivateRuntimeFolder();

class SingleInstance {
 public:
  enum class Outcome {
    kClaimed,      // this is the one: ListeningFd() takes later starts' requests
    kAnotherRuns,  // another holds the key, and was asked to show itself if it could be reached
    kNoPlace,      // no safe folder or no lock: run without one
  };

  SingleInstance() = default;
  ~SingleInstance() { Release(); }
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  Outcome Claim(const std::string& key);
  // The socket to watch for readability while claimed, else -1.
  int ListeningFd() const { return listener_.Get(); }
  // Takes what later starts sent, never waiting: a connection whose request is not whole yet is
  // kept for the next call, for a second at most. True when any was this user asking for this key.
  bool TakeRequests();
  // Whether a connection still has a request to finish: TakeRequests is to be called again soon.
  bool Awaiting() const { return !pending_.empty(); }
  // Gives up the claim: the socket and the lock file go.
  void Release();

 private:
  struct Pending {
    UniqueFd fd;
    std::string got;
    std::chrono::steady_clock::time_point since;
  };
  // Reads what pending holds now; true once it holds a whole request (or no more can come).
  bool ReadWhatCame(Pending& pending) const;

  std::string key_, lockPath_, socketPath_;
  UniqueFd lock_, listener_;
  std::vector<Pending> pending_;
};

}  // namespace norvalume::system::posix
