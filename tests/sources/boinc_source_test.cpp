#include "sources/boinc_source.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace norvalume::sources {
namespace {

// Hosts asked through a stand-in: which are asked at each refresh, and what the reading holds.
TEST(BoincSource, FailingHostsAreAskedLessOftenAndComeBack) {
  // The stand-in runs on the hosts' own threads, several at once.
  std::mutex lock;
  std::map<std::string, int> asked = {{"good", 0}, {"flaky", 0}};
  std::map<std::string, bool> up = {{"good", true}, {"flaky", false}};
  const auto count = [&](const std::string& host) {
    const std::lock_guard<std::mutex> hold(lock);
    return asked[host];
  };
  BoincSettings settings;
  settings.hosts = {{"good", 1}, {"flaky", 2}};
  settings.password = "pw";
  BoincSource source(
      settings,
      [&](const HostAddress& a, const std::string& password, system::Deadline) {
        const std::lock_guard<std::mutex> hold(lock);
        ++asked[a.host];
        HostReport r;
        r.condition = {a.host, a.port, up[a.host] ? HostStatus::kOk : HostStatus::kUnreachable,
                       up[a.host] ? "" : "Connection refused", false};
        if (up[a.host] && password == "pw") {
          Task t;
          t.host = a.host;
          t.name = "task-" + a.host;
          t.state = TaskState::kRunning;
          t.fractionDone = 0.5;
          t.remainingSeconds = 60;
          r.tasks.push_back(t);
        }
        return r;
      },
      std::chrono::minutes(10));  // answered at once: no loaded machine takes that long
  // Failures in a row leave it out of the next 0, 1, 2, 4 refreshes: asked at refreshes
  // 1, 2, 4, 7, 12 of the first twelve.
  std::vector<int> flakyAskedAt;
  for (int refresh = 1; refresh <= 12; ++refresh) {
    const int before = count("flaky");
    const Reading r = source.Read();
    if (count("flaky") > before) flakyAskedAt.push_back(refresh);
    ASSERT_EQ(r.status.hosts.size(), 2u);
    EXPECT_EQ(r.status.hosts[1].status, HostStatus::kUnreachable);  // said while left out too
    EXPECT_EQ(r.texts.label, "50.000%");
    EXPECT_TRUE(r.answered);
  }
  EXPECT_EQ(count("good"), 12);
  EXPECT_EQ(flakyAskedAt, (std::vector<int>{1, 2, 4, 7, 12}));
  // Once it answers it is asked every time again.
  {
    const std::lock_guard<std::mutex> hold(lock);
    up["flaky"] = true;
  }
  for (int refresh = 0; refresh < 9 && count("flaky") == 5; ++refresh) source.Read();
  const int now = count("flaky");
  const Reading back = source.Read();
  EXPECT_EQ(count("flaky"), now + 1);
  EXPECT_EQ(back.status.hosts[1].status, HostStatus::kOk);
  EXPECT_EQ(back.status.tasks.size(), 2u);
}

// The client drops a task's fraction once it fails: the fraction it had reached is kept across
// refreshes; a source that never saw it running does not make one up.
TEST(BoincSource, AFailedTaskKeepsTheFractionItReached) {
  bool failed = false;
  BoincSettings settings;
  settings.hosts = {{"h", 1}};
  const auto ask = [&](const HostAddress& a, const std::string&, system::Deadline) {
    HostReport r;
    r.condition = {a.host, a.port, HostStatus::kOk, "", false};
    Task t;
    t.host = a.host;
    t.port = a.port;
    t.name = "t";
    t.state = failed ? TaskState::kError : TaskState::kRunning;
    t.fractionDone = failed ? 0.0 : 0.45;
    t.fractionKnown = !failed;
    r.tasks.push_back(t);
    return r;
  };
  BoincSource watching(settings, ask, std::chrono::minutes(10));
  EXPECT_DOUBLE_EQ(watching.Read().status.tasks.at(0).fractionDone, 0.45);
  failed = true;
  for (int refresh = 0; refresh < 3; ++refresh) {
    const Task t = watching.Read().status.tasks.at(0);
    EXPECT_EQ(t.state, TaskState::kError);
    EXPECT_TRUE(t.fractionKnown);
    EXPECT_DOUBLE_EQ(t.fractionDone, 0.45);
  }
  BoincSource once(settings, ask, std::chrono::minutes(10));
  EXPECT_FALSE(once.Read().status.tasks.at(0).fractionKnown);
}

}  // namespace
}  // namespace norvalume::sources
