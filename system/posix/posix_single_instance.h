#pragma once
// One gadget per user and key. The first start locks "KEY.lock" and listens on the Unix-domain
// socket "KEY.sock", both in the user's own run-time folder; a later start finds the lock taken and
// asks the first, over the socket, to show itself. Both ends check that the other is this user,
// and the request names the key: no signal is ever sent to a process on a file's word.
#include <string>

#include "system/posix/posix_fd.h"

namespace norvalume::system::posix {

// $XDG_RUNTIME_DIR when it is a folder of this user that nobody else may write, else
// /tmp/norvalume-UID made for this user on the same terms; "" when neither is safe.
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
  // Accepts what is waiting; true when any of it was this user asking for this key.
  bool TakeRequests();
  // Gives up the claim: the socket and the lock file go.
  void Release();

 private:
  std::string key_, lockPath_, socketPath_;
  UniqueFd lock_, listener_;
};

}  // namespace norvalume::system::posix
