/*
 * Lets one process per user and key hold a lock file, and carries a later start's request to that
 * holder over a Unix-domain socket. The lock alone decides who runs: Claim takes it before
 * touching the socket, and still reports a claim when the socket cannot be set up. A start that
 * finds the lock taken connects, sends one line and gives up its own claim. The holder calls
 * TakeRequests when its listening descriptor is readable, and again while connections are pending.
 * Release undoes the claim.
 */
#include "system/posix/posix_single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "system/debug_log.h"
#include "system/posix/posix_folders.h"

namespace norvalume::system::posix {
namespace {

constexpr auto kAskFor = std::chrono::seconds(1);    // a first start may still be getting ready
constexpr auto kPatience = std::chrono::seconds(1);  // for a connection to send its request
constexpr std::size_t kMostPending = 8;

bool SocketAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  // The terminating zero needs a byte too: with Linux's 108-byte sun_path, 107 characters fit and
  // 108 are refused.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// The user at the other end of a connected socket.
bool PeerIsThisUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

// Both ends build the line here, so the holder can compare length and content exactly: key "clock"
// gives "show clock\n", 11 bytes.
std::string Request(const std::string& key) {
  return "show " + key + "\n";
}

}  // namespace

std::string PrivateRuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A relative path would depend on the working directory, and two starts could then lock
  // different files.
  if (runtime != nullptr && runtime[0] == '/') {
    struct stat st {};
    if (::stat(runtime, &st) == 0 && IsPrivateFolder(st)) return runtime;
    LogDebug(std::string("XDG_RUNTIME_DIR ") + runtime +
             " is not this user's own folder: the lock is kept in the user's state folder");
  }
  // Never a shared folder such as /tmp, where another user could make the name first.
  std::string folder = PrivateStateFolder(true);
  if (folder.empty())
    LogDebug("no folder of this user's own for the lock: later starts are not told");
  return folder;
}

SingleInstance::Outcome SingleInstance::Claim(const std::string& key) {
  // flock belongs to the open file, not the process: claiming the same key again without this
  // would meet the object's own lock.
  Release();
  const std::string folder = PrivateRuntimeFolder();
  if (folder.empty()) return Outcome::kNoPlace;
  const std::string lockPath = folder + "/" + key + ".lock";
  const std::string socketPath = folder + "/" + key + ".sock";
  // Close-on-exec matters here: a child that inherited the descriptor would keep the lock held
  // after this process ended.
  UniqueFd lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!lock.Valid()) {
    LogSystemError("opening " + lockPath);
    return Outcome::kNoPlace;
  }
  sockaddr_un address{};
  const bool addressable = SocketAddress(socketPath, address);
  if (!addressable) LogDebug(socketPath + " is too long for a socket: later starts cannot ask");
  if (::flock(lock.Get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) {
      LogSystemError("locking " + lockPath);
      return Outcome::kNoPlace;
    }
    if (!addressable) return Outcome::kAnotherRuns;
    // The first may hold the lock and not yet listen: asked again for a while.
    const auto until = std::chrono::steady_clock::now() + kAskFor;
    do {
      const UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
      if (fd.Valid() &&
          ::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        if (!PeerIsThisUser(fd.Get()))
          LogDebug(socketPath + " is another user's: not asked");
        else if (!WriteAll(fd.Get(), Request(key)))
          LogSystemError("asking the running gadget to show");
        return Outcome::kAnotherRuns;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < until);
    LogDebug("another gadget holds " + lockPath + " but does not answer on " + socketPath);
    return Outcome::kAnotherRuns;
  }
  key_ = key;
  lockPath_ = lockPath;
  lock_ = std::move(lock);
  // Nothing here reads the lock file's content, so a failure is only logged and the claim stands.
  if (::ftruncate(lock_.Get(), 0) != 0) LogSystemError("emptying " + lockPath);
  if (!addressable) return Outcome::kClaimed;
  // Non-blocking because TakeRequests accepts until nothing is waiting; a blocking socket would
  // hang it there.
  UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  ::unlink(socketPath.c_str());  // a socket of a gadget that died; the lock says it is gone
  if (!listener.Valid() ||
      ::bind(listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener.Get(), 8) != 0) {
    LogSystemError("listening on " + socketPath);
    return Outcome::kClaimed;
  }
  socketPath_ = socketPath;
  listener_ = std::move(listener);
  return Outcome::kClaimed;
}

// True means only that reading is over; the caller still compares the text. For the 11-byte "show
// clock\n", a first piece of 8 bytes gives false and stays in got, and a later call appends the
// rest.
bool SingleInstance::ReadWhatCame(Pending& pending) const {
  const std::size_t whole = Request(key_).size();
  char buffer[128];
  while (pending.got.size() < whole) {
    const ssize_t n = ::recv(pending.fd.Get(), buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    if (n <= 0) return true;  // closed, or broken: nothing more comes
    pending.got.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

bool SingleInstance::TakeRequests() {
  const auto now = std::chrono::steady_clock::now();
  for (;;) {
    UniqueFd fd(::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!fd.Valid()) break;
    if (!PeerIsThisUser(fd.Get())) continue;
    // Bounds the descriptors that silent connections can hold; erasing an entry closes its socket.
    if (pending_.size() >= kMostPending) pending_.erase(pending_.begin());  // the oldest goes
    pending_.push_back({std::move(fd), {}, now});
  }
  bool asked = false;
  const std::string expected = Request(key_);
  for (auto it = pending_.begin(); it != pending_.end();) {
    // Reading comes before the age test, so a request that is whole by now counts even when its
    // second has passed.
    if (ReadWhatCame(*it) || now - it->since > kPatience) {
      asked = asked || it->got == expected;
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  return asked;
}

void SingleInstance::Release() {
  // A valid lock_ marks a claim, so a repeated call does nothing.
  if (!lock_.Valid()) return;
  pending_.clear();
  listener_.Close();
  // Done under the lock: once it is free, a new holder may have bound its own socket at this path,
  // and this would remove it.
  if (!socketPath_.empty()) ::unlink(socketPath_.c_str());
  // Removed while still locked, so that no start can take a lock on a file that goes away.
  ::unlink(lockPath_.c_str());
  lock_.Close();
  key_.clear();
  lockPath_.clear();
  socketPath_.clear();
}

}  // namespace norvalume::system::posix
