// One gadget per user and key, through a lock and a socket in the user's own folder; as the
// hostile second user who plants a lock where others may write.
#include "system/posix/posix_single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace norvalume::system::posix {
namespace {

using Outcome = SingleInstance::Outcome;

// Sets XDG_RUNTIME_DIR for the test's life.
class RuntimeDir {
 public:
  explicit RuntimeDir(const std::string& path) { ::setenv("XDG_RUNTIME_DIR", path.c_str(), 1); }
  ~RuntimeDir() { ::unsetenv("XDG_RUNTIME_DIR"); }
};

std::string TestKey(const char* what) {
  return std::string("norvalume-test-") + what + "-" + std::to_string(::getpid());
}

// A child that sleeps until killed: the process a planted lock names.
pid_t Sleeper() {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::pause();
    ::_exit(0);
  }
  return pid;
}

bool Alive(pid_t pid) {
  int status = 0;
  return ::waitpid(pid, &status, WNOHANG) == 0;
}

void Stop(pid_t pid) {
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

TEST(SingleInstance, ASecondStartAsksTheFirstOverItsSocket) {
  testing::TempDir dir;
  ::chmod(dir.Path().c_str(), 0700);
  const RuntimeDir runtime(dir.Path());
  EXPECT_EQ(PrivateRuntimeFolder(), dir.Path());
  const std::string key = TestKey("ask");
  SingleInstance first, second;
  ASSERT_EQ(first.Claim(key), Outcome::kClaimed);
  EXPECT_FALSE(first.TakeRequests()) << "nobody asked yet";
  EXPECT_EQ(second.Claim(key), Outcome::kAnotherRuns);
  EXPECT_TRUE(first.TakeRequests());
  // A request for another key, or none at all, shows nothing.
  for (const std::string words : {"show someone-else\n", ""}) {
    const UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = dir.Path(key + ".sock");
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_TRUE(WriteAll(fd.Get(), words));
    ::shutdown(fd.Get(), SHUT_WR);
    EXPECT_FALSE(first.TakeRequests()) << words;
  }
  // Given up, the key is free again, and nothing of it is left in the folder.
  first.Release();
  EXPECT_FALSE(std::filesystem::exists(dir.Path(key + ".sock")));
  EXPECT_FALSE(std::filesystem::exists(dir.Path(key + ".lock")));
  EXPECT_EQ(second.Claim(key), Outcome::kClaimed);
}

// Another user may write the runtime folder and plants a lock that names a process of ours, held
// so that it looks taken: the folder is not used, and no process is signalled.
TEST(SingleInstance, APlantedLockInAFolderOthersMayWriteSignalsNobody) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  testing::TempDir dir;
  ASSERT_EQ(::chmod(dir.Path().c_str(), 01777), 0);
  const RuntimeDir runtime(dir.Path());
  const std::string key = TestKey("planted");
  const pid_t victim = Sleeper();
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t planter = ::fork();
  if (planter == 0) {
    constexpr uid_t kNobody = 65534;
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(1);
    const int fd = ::open((dir.Path(key + ".lock")).c_str(), O_RDWR | O_CREAT, 0644);
    const std::string pid = std::to_string(victim) + "\n";
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || !WriteAll(fd, pid)) ::_exit(1);
    (void)!::write(ready[1], "r", 1);
    ::pause();
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  EXPECT_NE(PrivateRuntimeFolder(), dir.Path());
  SingleInstance instance;
  EXPECT_EQ(instance.Claim(key), Outcome::kClaimed) << "in the user's own folder instead";
  EXPECT_TRUE(Alive(victim));
  instance.Release();
  Stop(planter);
  Stop(victim);
  ::close(ready[0]);
  ::close(ready[1]);
}

// A lock held by a process that does not answer on a socket: this start ends, nobody is signalled.
TEST(SingleInstance, AHolderThatDoesNotAnswerIsLeftAlone) {
  testing::TempDir dir;
  ::chmod(dir.Path().c_str(), 0700);
  const RuntimeDir runtime(dir.Path());
  const std::string key = TestKey("silent");
  const pid_t holder = Sleeper();
  const int fd = ::open(dir.Path(key + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  const std::string pid = std::to_string(holder) + "\n";
  ASSERT_TRUE(WriteAll(fd, pid));
  // Another open file description of the same file, as a later start has.
  SingleInstance later;
  EXPECT_EQ(later.Claim(key), Outcome::kAnotherRuns);
  EXPECT_TRUE(Alive(holder));
  ::close(fd);
  Stop(holder);
}

// A runtime folder another user made is refused; the lock then lives in the user's own state
// folder, and still keeps a second start out.
TEST(SingleInstance, ARuntimeFolderOfAnotherUserMovesTheLockToTheUsersOwn) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  testing::TempDir dir;
  std::filesystem::create_directory(dir.Path("theirs"));
  ASSERT_EQ(::chown(dir.Path("theirs").c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(dir.Path("theirs").c_str(), 0700), 0);
  const RuntimeDir runtime(dir.Path("theirs"));
  ::setenv("XDG_STATE_HOME", dir.Path("state").c_str(), 1);
  EXPECT_EQ(PrivateRuntimeFolder(), dir.Path("state/norvalume"));
  const std::string key = TestKey("moved");
  SingleInstance first, second;
  EXPECT_EQ(first.Claim(key), Outcome::kClaimed);
  EXPECT_EQ(second.Claim(key), Outcome::kAnotherRuns);
  EXPECT_TRUE(first.TakeRequests());
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path("theirs")));
  first.Release();
  ::unsetenv("XDG_STATE_HOME");
}

// A program of the user's that connects and sends nothing is never waited for, and a later start
// that asks meanwhile is heard.
TEST(SingleInstance, AConnectionThatSendsNothingIsNotWaitedFor) {
  testing::TempDir dir;
  ::chmod(dir.Path().c_str(), 0700);
  const RuntimeDir runtime(dir.Path());
  const std::string key = TestKey("quiet");
  SingleInstance first, second;
  ASSERT_EQ(first.Claim(key), Outcome::kClaimed);
  std::vector<UniqueFd> quiet;
  const auto before = std::chrono::steady_clock::now();
  for (int i = 0; i < 20; ++i) {
    quiet.emplace_back(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = dir.Path(key + ".sock");
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::connect(quiet.back().Get(), reinterpret_cast<sockaddr*>(&address), sizeof address),
              0);
    EXPECT_FALSE(first.TakeRequests());
    EXPECT_TRUE(first.Awaiting());
  }
  // Waiting a moment for each would have taken seconds; not waiting takes next to nothing.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
  EXPECT_EQ(second.Claim(key), Outcome::kAnotherRuns);
  EXPECT_TRUE(first.TakeRequests());
  ::sleep(2);  // past its patience, the quiet ones are let go
  EXPECT_FALSE(first.TakeRequests());
  EXPECT_FALSE(first.Awaiting());
}

}  // namespace
}  // namespace norvalume::system::posix
