/*
 * Turns signals, later starts, a Qt quit and a lost display into calls of the handlers registered
 * here. A signal's byte in the pipe wakes a socket notifier, and Drain empties the pipe before it
 * dispatches the end request. The pipe and the last words are globals, because signal handlers and
 * atexit functions are given no context, so one Session at a time may exist.
 */
#include "platform/qt/qt_session.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/qt/qt_input.h"
#include "system/debug_log.h"

namespace norvalume::platform::qt {
namespace {

constexpr char kEnd = 'e';

int g_pipe[2] = {-1, -1};
std::function<void()>* g_lastWords = nullptr;

void OnSignal(int) {
  // write may change errno under the interrupted code. Its result is ignored: a full pipe already
  // holds bytes that wake the loop.
  const int saved = errno;
  [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &kEnd, 1);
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
  // Cleared before the call, so Ending called from within the words finds nothing to delete.
  g_lastWords = nullptr;
  Dispatch(words);
}

}  // namespace

Session::Session() {
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    system::LogSystemError("making the signal pipe");
    return;
  }
  notifier_ = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Drain(); });
  // Caught last, once the pipe and its reader are in place.
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) Catch(signal);
}

Session::~Session() {
  Ending();
  ReleaseSingleInstance();
  // The default handling returns before the pipe closes, so no handler writes to a closed
  // descriptor.
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) std::signal(signal, SIG_DFL);
  notifier_.reset();
  for (int& fd : g_pipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void Session::Drain() {
  char bytes[64];
  bool end = false;
  while (::read(g_pipe[0], bytes, sizeof bytes) > 0) end = true;
  if (end && ending_) Dispatch(ending_);
}

void Session::OnEndRequest(std::function<void()> ending) {
  ending_ = std::move(ending);
  // The hook reads ending_ when it fires, so a later handler replaces the earlier one without a
  // second connection.
  if (quitHooked_) return;
  quitHooked_ = true;
  // A session manager's quit ends the event loop: the same unload first.
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [this] {
    if (ending_) Dispatch(ending_);
  });
}

void Session::ReleaseSingleInstance() {
  onAnotherStart_ = nullptr;
  requests_.reset();
  instance_.Release();
}

bool Session::ClaimSingleInstance(const std::string& key, std::function<void()> onAnotherStart) {
  using Outcome = system::posix::SingleInstance::Outcome;
  const Outcome outcome = instance_.Claim(key);
  if (outcome == Outcome::kAnotherRuns) return false;  // asked to show itself; this start ends
  // Only kAnotherRuns refuses the start; here it goes ahead, but onAnotherStart is dropped.
  if (outcome == Outcome::kNoPlace || instance_.ListeningFd() < 0) return true;
  onAnotherStart_ = std::move(onAnotherStart);
  requests_ = std::make_unique<QSocketNotifier>(instance_.ListeningFd(), QSocketNotifier::Read);
  QObject::connect(requests_.get(), &QSocketNotifier::activated, [this] { TakeRequests(); });
  return true;
}

// The retry timer is tied to requests_, so releasing the claim cancels it too.
void Session::TakeRequests() {
  if (instance_.TakeRequests() && onAnotherStart_) Dispatch(onAnotherStart_);
  // A connection that has not sent its request yet is looked at again, never waited for.
  if (instance_.Awaiting()) QTimer::singleShot(50, requests_.get(), [this] { TakeRequests(); });
}

void Session::OnDisplayLost(std::function<void()> lastWords) {
  if (!lastWords) {
    Ending();
    return;
  }
  static bool registered = false;
  // An atexit function cannot be withdrawn: it is registered once, and g_lastWords decides whether
  // it does anything.
  if (!registered) registered = std::atexit(RunLastWords) == 0;
  delete g_lastWords;
  g_lastWords = new std::function<void()>(std::move(lastWords));
}

void Session::Ending() {
  delete g_lastWords;
  g_lastWords = nullptr;
}

}  // namespace norvalume::platform::qt
