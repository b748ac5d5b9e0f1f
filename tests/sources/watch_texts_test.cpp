/*
 * Checks how a set of tasks and host conditions becomes the short texts of a watch display: label,
 * bar, finish line, tip and summary class. Tasks come from MakeTask and go either straight to
 * ChosenTask and TasksOfProject, or into a WatchStatus that ComposeWatchReading turns into a
 * Reading. The current time is handed in as a parameter, so the expected dates are fixed. Tasks
 * and hosts are matched by host and port, which is why the tests set both with care.
 */
#include "sources/watch_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace norvalume::sources {
namespace {

// The tasks made here share localhost:31416 and project Alpha; a test that needs another host or
// project changes the fields afterwards. Fields not set here keep Task's defaults.
Task MakeTask(std::string name, TaskState state, double fraction, double remaining) {
  Task t;
  t.host = "localhost";
  t.port = 31416;
  t.project = "Alpha";
  t.projectUrl = "https://alpha.example/";
  t.name = std::move(name);
  t.state = state;
  t.fractionDone = fraction;
  t.remainingSeconds = remaining;
  return t;
}

TEST(WatchTexts, TheTaskFollowed) {
  using S = TaskState;
  // chosen is the index of the task in its list, or nullopt when none is to be followed, as with
  // waiting and finished tasks. The expected task mostly stands second, so taking the first one
  // would fail.
  const struct {
    std::vector<Task> tasks;
    std::optional<std::size_t> chosen;
  } cases[] = {
      {{}, std::nullopt},
      {{MakeTask("w", S::kWaiting, 0, 10), MakeTask("f", S::kFinished, 1, 0)}, std::nullopt},
      // Running: least time remaining first, then the larger fraction, then the name.
      {{MakeTask("a", S::kRunning, 0.9, 50), MakeTask("b", S::kRunning, 0.1, 20)}, 1},
      {{MakeTask("a", S::kRunning, 0.2, 20), MakeTask("b", S::kRunning, 0.6, 20)}, 1},
      {{MakeTask("b", S::kRunning, 0.5, 20), MakeTask("a", S::kRunning, 0.5, 20)}, 1},
      // A suspended task only when none runs: the one furthest along.
      {{MakeTask("s", S::kSuspended, 0.9, 1), MakeTask("r", S::kRunning, 0.1, 90)}, 1},
      {{MakeTask("s1", S::kSuspended, 0.3, 1), MakeTask("s2", S::kSuspended, 0.7, 99)}, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(ChosenTask(c.tasks), c.chosen);
}

TEST(WatchTexts, TextsFollowTheClassicRules) {
  WatchStatus status;
  status.tasks = {MakeTask("long", TaskState::kRunning, 0.1, 7200),
                  MakeTask("soon", TaskState::kRunning, 0.525, 90)};
  // One host answers and one does not; both are counted in the "2 hosts" of the tip.
  status.hosts = {{"localhost", 31416, HostStatus::kOk, "", false},
                  {"farm-2", 31416, HostStatus::kUnreachable, "Connection refused", false}};
  const Reading r = ComposeWatchReading(status, {2026, 12, 23, 23, 59, 0});
  // "soon" with 90 s left is followed ahead of "long" with 7200 s, though it comes second; its
  // fraction 0.525 is written with three decimals.
  EXPECT_EQ(r.texts.label, "52.500%");
  EXPECT_FLOAT_EQ(r.texts.bar, 52.5f);
  EXPECT_EQ(r.texts.finishLine, "Fin: 2026/12/24 00:00");  // now + 90 s, into the next day
  // Only the first line of the tip is compared here; the percentage in it has its trailing zeros
  // cut, unlike the label.
  EXPECT_EQ(r.texts.tip.substr(0, r.texts.tip.find('\n')),
            "[FinTime:2026/12/24 00:00][Now:52.5%] 2 run, 2 hosts");
  EXPECT_NE(r.texts.tip.find("\nfarm-2:31416: unreachable (Connection refused)"),
            std::string::npos);
  EXPECT_NE(r.texts.tip.find("(localhost:31416)"), std::string::npos);
  // An IPv6 address is put in brackets, or its colons would run into the one before the port.
  EXPECT_EQ(HostLabel("::1", 31418), "[::1]:31418");
  EXPECT_EQ(r.summaryClass, "running");
  EXPECT_TRUE(r.answered);

  // Nobody answers: the reason is the finish text, and nothing is made up.
  WatchStatus down;
  // The finish line uses a fixed short text for the status, not the host's own message "the
  // password is refused".
  down.hosts = {{"farm-2", 31416, HostStatus::kUnauthorized, "the password is refused", false}};
  const Reading none = ComposeWatchReading(down, {2026, 12, 23, 0, 0, 0});
  EXPECT_EQ(none.texts.label, "0.000%");
  EXPECT_EQ(none.texts.finishLine, "Fin: password refused");
  EXPECT_EQ(none.summaryClass, "unauthorized");
  EXPECT_FALSE(none.answered);
  WatchStatus idle;
  // A host that answers but has no tasks is idle, which differs from a host that gives no answer.
  idle.hosts = {{"localhost", 31416, HostStatus::kOk, "", false}};
  EXPECT_EQ(ComposeWatchReading(idle, {2026, 1, 1, 0, 0, 0}).summaryClass, "idle");
}

TEST(WatchTexts, ProjectFilterAndUtcDates) {
  std::vector<Task> tasks = {MakeTask("a", TaskState::kRunning, 0, 0),
                             MakeTask("b", TaskState::kRunning, 0, 0)};
  tasks[1].project = "Beta";
  tasks[1].projectUrl = "https://beta.example/";
  // The filter ignores case and matches either the project's name or, in the next line, the host
  // in its URL. An empty filter keeps all tasks, and an unknown one keeps none.
  EXPECT_EQ(TasksOfProject(tasks, "BETA").size(), 1u);
  EXPECT_EQ(TasksOfProject(tasks, "alpha.EXAMPLE").front().name, "a");
  EXPECT_EQ(TasksOfProject(tasks, "").size(), 2u);
  EXPECT_TRUE(TasksOfProject(tasks, "gamma").empty());

  EXPECT_EQ(IsoUtc(0), "1970-01-01T00:00:00Z");
  EXPECT_EQ(IsoUtc(1798664704), "2026-12-30T21:05:04Z");
  EXPECT_EQ(IsoUtc(951782400), "2000-02-29T00:00:00Z");
  // One second before the epoch belongs to the day before, so the split into days must round down,
  // not toward zero.
  EXPECT_EQ(IsoUtc(-1), "1969-12-31T23:59:59Z");
}

// The tip says why a host holds its tasks: the client's reason, or how long a snooze has left.
TEST(WatchTexts, TheTipSaysWhyAHostIsSuspended) {
  WatchStatus status;
  status.tasks = {MakeTask("held", TaskState::kSuspended, 0.5, 600)};
  HostCondition onBatteries{"laptop", 31416, HostStatus::kOk, "", true};
  onBatteries.suspendReason = 1;
  HostCondition snoozed{"rig-2", 31417, HostStatus::kOk, "", true};
  snoozed.suspendReason = 4;
  // 3541 s is just over 59 minutes, and the tip rounds up to 60.
  snoozed.snoozeSecondsLeft = 3541;
  status.hosts = {onBatteries, snoozed, {"rig-3", 31416, HostStatus::kOk, "", false}};
  const std::string tip = ComposeWatchReading(status, {2026, 12, 23, 12, 0, 0}).texts.tip;
  // The line breaks on both sides pin the whole line, so extra text before or after it would fail.
  EXPECT_NE(tip.find("\nlaptop:31416: computing is suspended (on batteries)\n"), std::string::npos)
      << tip;
  EXPECT_NE(tip.find("\nrig-2:31417: snoozed, 60 min left\n"), std::string::npos) << tip;
  EXPECT_EQ(tip.find("rig-3:31416: computing"), std::string::npos) << tip;
  EXPECT_EQ(tip.find("rig-3:31416: snoozed"), std::string::npos) << tip;
}

// The long tip: a line per host by its own name with its counts, one that stopped answering with
// what it last said and when, then the tasks that run, are held, move files or failed.
TEST(WatchTexts, TheTipTellsTheFarmHostByHost) {
  WatchStatus status;
  Task gpu = MakeTask("gpu-run", TaskState::kRunning, 0.25, 600);
  gpu.usesGpu = true;
  Task broken = MakeTask("broken", TaskState::kFailed, 0.45, 0);
  broken.reason = TaskReason::kDownload;
  Task postponed = MakeTask("later", TaskState::kWaiting, 0, 0);
  postponed.reason = TaskReason::kPostponed;
  status.tasks = {MakeTask("cpu-run", TaskState::kRunning, 0.5, 60), gpu, broken, postponed,
                  MakeTask("sent", TaskState::kReadyToReport, 1, 0)};
  // Twenty uploads, two running and one failed make 23 task lines, more than the tip shows. The
  // waiting and the ready-to-report task appear only in the host's counts.
  for (int i = 0; i < 20; ++i)
    status.tasks.push_back(MakeTask("up" + std::to_string(i), TaskState::kUploading, 1, 0));
  // Both hosts have the same address and the same name, so the port alone tells them apart.
  HostCondition local{"localhost", 31416, HostStatus::kOk, ""};
  local.name = "rig-1";
  HostCondition away{"localhost", 31417, HostStatus::kUnreachable, "Connection refused"};
  away.name = "rig-1";
  // Ten minutes before the Unix time passed below. That time stands for the same moment as the
  // 12:00 of the date argument, so the tip gives 11:50.
  away.lastAnswered = 1'800'000'000 - 600;
  status.hosts = {local, away};
  Task old = MakeTask("was-running", TaskState::kRunning, 0.3, 100);
  // Moves the task to the host that stopped answering: it yields the "1 running" on that host's
  // line.
  old.port = 31417;
  status.lastKnown = {old};
  const std::string tip =
      ComposeWatchReading(status, {2026, 12, 23, 12, 0, 0}, 1'800'000'000).texts.tip;
  // Looks for a complete line between two line breaks, so it cannot match the tip's first line or
  // an unterminated last one. It uses EXPECT, so each missing line is reported.
  const auto has = [&](const std::string& line) {
    EXPECT_NE(tip.find("\n" + line + "\n"), std::string::npos) << line << "\n" << tip;
  };
  has("rig-1 (localhost:31416): 2 running, 1 waiting, 20 uploading, 1 ready to report, 1 failed");
  has("rig-1 (localhost:31417): unreachable (Connection refused), last answered 2026/12/23 "
      "11:50: 1 running");
  // Only the followed task carries a finish time: cpu-run has 60 s left against 600 for gpu-run,
  // hence 12:01. The others show their state instead.
  has("cpu-run 50.000% Fin: 2026/12/23 12:01 (localhost:31416)");
  has("gpu-run 25.000% (localhost:31416, running, GPU)");
  has("broken 45.000% (localhost:31416, failed (its download failed))");
  EXPECT_NE(tip.find("\nand 11 more tasks"), std::string::npos) << tip;  // 23 lines, 12 shown
  EXPECT_EQ(tip.find("later"), std::string::npos) << tip;                // waiting: counted only
  EXPECT_EQ(tip.find("was-running"), std::string::npos) << tip;          // never told as live
}

}  // namespace
}  // namespace norvalume::sources
