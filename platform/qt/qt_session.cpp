#include "platform/qt/qt_session.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/debug_log.h"
#include "platform/qt/qt_input.h"

namespace norvalume::platform::qt {
namespace {

constexpr char kEnd = 'e';
constexpr char kShow = 's';

int g_pipe[2] = {-1, -1};
std::function<void()>* g_lastWords = nullptr;

void OnSignal(int signal) {
  const int saved = errno;
  const char byte = signal == SIGUSR1 ? kShow : kEnd;
  [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
  errno = saved;
}

void Catch(int signal) {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(signal, &action, nullptr);
}

void RunLastWords() {
  if (g_lastWords == nullptr) return;
  std::function<void()> words = std::move(*g_lastWords);
  g_lastWords = nullptr;
  Dispatch(words);
}

// The user's own folder for run-time files: $XDG_RUNTIME_DIR, else one made in /tmp for this user.
std::string RuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  if (runtime != nullptr && runtime[0] == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode))
    return runtime;
  const std::string folder = "/tmp/norvalume-" + std::to_string(::getuid());
  ::mkdir(folder.c_str(), 0700);
  // Someone else's folder, or a link planted there, is not used.
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
    return {};
  return folder;
}

pid_t ReadPid(int fd) {
  char text[32] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  return n > 0 ? static_cast<pid_t>(std::atol(text)) : 0;
}

}  // namespace

Session::Session() {
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    LogSystemError("making the signal pipe");
    return;
  }
  notifier_ = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Drain(); });
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) Catch(signal);
}

Session::~Session() {
  Ending();
  for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGUSR1}) std::signal(signal, SIG_DFL);
  notifier_.reset();
  for (int& fd : g_pipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void Session::Drain() {
  char bytes[64];
  bool end = false, show = false;
  for (ssize_t n; (n = ::read(g_pipe[0], bytes, sizeof bytes)) > 0;) {
    for (ssize_t i = 0; i < n; ++i) (bytes[i] == kShow ? show : end) = true;
  }
  if (show && onAnotherStart_) Dispatch(onAnotherStart_);
  if (end && ending_) Dispatch(ending_);
}

void Session::OnEndRequest(std::function<void()> ending) {
  ending_ = std::move(ending);
  if (quitHooked_) return;
  quitHooked_ = true;
  // A session manager's quit ends the event loop: the same unload first.
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [this] {
    if (ending_) Dispatch(ending_);
  });
}

void Session::ReleaseSingleInstance() {
  onAnotherStart_ = nullptr;
  // Removed while still locked, so that no start can take a lock on a file that goes away.
  if (lock_.Valid()) ::unlink(lockPath_.c_str());
  lock_.Close();
}

bool Session::ClaimSingleInstance(const std::string& key, std::function<void()> onAnotherStart) {
  const std::string folder = RuntimeFolder();
  if (folder.empty()) return true;  // no safe place for a lock: run, as before
  const std::string path = folder + "/" + key + ".lock";
  posix::UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.Valid()) {
    LogSystemError("opening " + path);
    return true;
  }
  if (::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0) {
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd.Get(), 0) != 0 || ::pwrite(fd.Get(), pid.data(), pid.size(), 0) < 0)
      LogSystemError("writing " + path);
    onAnotherStart_ = std::move(onAnotherStart);
    Catch(SIGUSR1);
    lock_ = std::move(fd);
    lockPath_ = path;
    return true;
  }
  // The running gadget may not have written its number yet.
  for (int tries = 0; tries < 50; ++tries) {
    if (const pid_t running = ReadPid(fd.Get()); running > 0) {
      if (::kill(running, SIGUSR1) != 0) LogSystemError("asking the running gadget to show");
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  LogDebug("another gadget holds " + path + " but gave no process number");
  return false;
}

void Session::OnDisplayLost(std::function<void()> lastWords) {
  if (!lastWords) {
    Ending();
    return;
  }
  static bool registered = false;
  if (!registered) registered = std::atexit(RunLastWords) == 0;
  delete g_lastWords;
  g_lastWords = new std::function<void()>(std::move(lastWords));
}

void Session::Ending() {
  delete g_lastWords;
  g_lastWords = nullptr;
}

}  // namespace norvalume::platform::qt
