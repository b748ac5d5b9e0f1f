#include "sources/boinc_source.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "sources/boinc_rpc.h"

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
    t.state = failed ? TaskState::kFailed : TaskState::kRunning;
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
    EXPECT_EQ(t.state, TaskState::kFailed);
    EXPECT_TRUE(t.fractionKnown);
    EXPECT_DOUBLE_EQ(t.fractionDone, 0.45);
  }
  BoincSource once(settings, ask, std::chrono::minutes(10));
  EXPECT_FALSE(once.Read().status.tasks.at(0).fractionKnown);
}

// A host that stops answering keeps what it last said, apart from the live tasks, with when it
// last answered; its name stays too.
TEST(BoincSource, AHostThatStopsAnsweringKeepsItsLastTasksMarkedAsSuch) {
  bool up = true;
  BoincSettings settings;
  settings.hosts = {{"h", 1}};
  const auto ask = [&](const HostAddress& a, const std::string&, system::Deadline) {
    HostReport r;
    r.condition = {a.host, a.port, up ? HostStatus::kOk : HostStatus::kUnreachable,
                   up ? "" : "Connection refused"};
    if (!up) return r;
    r.condition.name = "rig-1";
    Task t;
    t.host = a.host;
    t.port = a.port;
    t.name = "t";
    t.state = TaskState::kRunning;
    r.tasks.push_back(t);
    return r;
  };
  BoincSource watching(settings, ask, std::chrono::minutes(10));
  const Reading live = watching.Read();
  ASSERT_TRUE(live.status.hosts.at(0).lastAnswered);
  EXPECT_TRUE(live.status.lastKnown.empty());
  up = false;
  const Reading away = watching.Read();
  EXPECT_TRUE(away.status.tasks.empty());
  ASSERT_EQ(away.status.lastKnown.size(), 1u);
  EXPECT_EQ(away.status.lastKnown[0].name, "t");
  const HostCondition& h = away.status.hosts.at(0);
  EXPECT_EQ(h.lastAnswered, live.status.hosts.at(0).lastAnswered);
  EXPECT_EQ(h.name, "rig-1");
  EXPECT_EQ(away.summaryClass, "unreachable");  // nothing it last said counts as live
  up = true;
  EXPECT_TRUE(watching.Read().status.lastKnown.empty());
}

// A snooze or a resume goes to every host watched, with the password; the hosts that did not
// do it are named with why.
TEST(BoincSource, CommandsGoToEveryHostAndRefusalsAreNamed) {
  BoincSettings settings;
  settings.hosts = {{"rig-1", 31416}, {"rig-2", 31417}};
  settings.password = "pw";
  std::mutex lock;
  std::map<std::string, std::vector<std::string>> told;
  BoincSource source(settings, AskHost, std::chrono::minutes(10),
                     [&](const HostAddress& a, const std::string& password,
                         const std::vector<std::string>& asked, system::Deadline) -> std::string {
                       const std::lock_guard<std::mutex> hold(lock);
                       EXPECT_EQ(password, "pw");
                       told[a.host] = asked;
                       return a.host == "rig-2" ? "the password is refused" : "";
                     });
  EXPECT_EQ(source.Hold(HoldCommand::kSnooze),
            std::vector<std::string>{"rig-2:31417: the password is refused"});
  EXPECT_EQ(told["rig-1"], std::vector<std::string>{SnoozeRequest(false, 3600)});
  EXPECT_NE(told["rig-1"][0].find("<set_run_mode>\n<never/>\n<duration>3600</duration>"),
            std::string::npos);
  source.Hold(HoldCommand::kSnoozeGpu);
  EXPECT_NE(told["rig-2"][0].find("<set_gpu_mode>\n<never/>"), std::string::npos);
  source.Hold(HoldCommand::kResume);
  EXPECT_EQ(told["rig-1"], (std::vector<std::string>{RestoreRequest(false), RestoreRequest(true)}));
  EXPECT_NE(told["rig-1"][0].find("<set_run_mode>\n<restore/>"), std::string::npos);
}

}  // namespace
}  // namespace norvalume::sources
