// The rules of what is said, on readings made by hand and a clock of the test's own.
#include "notices/event_rules.h"

#include <gtest/gtest.h>

#include <limits>

#include "notices/said_record.h"

namespace norvalume::notices {
namespace {

using sources::HostStatus;
using sources::Reading;
using sources::Task;
using sources::TaskState;

constexpr std::int64_t kStart = 1'800'000'000;
constexpr std::int64_t kMinute = 60;

Task BoincTask(const std::string& name, TaskState state, double fraction) {
  Task t;
  t.host = "farm-1";
  t.port = 31416;
  t.projectUrl = "https://example.org/p/";
  t.project = "Example";
  t.name = name;
  t.state = state;
  t.fractionDone = fraction;
  t.remainingSeconds = 600;
  return t;
}

Reading FromHost(std::vector<Task> tasks, HostStatus host = HostStatus::kOk) {
  Reading r;
  r.answered = host == HostStatus::kOk;
  r.status.hosts.push_back(
      {"farm-1", 31416, host, host == HostStatus::kOk ? "" : "refused", false});
  if (host == HostStatus::kOk) r.status.tasks = std::move(tasks);
  return r;
}

Reading Classic(double fraction, bool answered = true) {
  Reading r;
  r.answered = answered;
  Task t;
  t.name = "/home/u/state.txt";
  t.fractionDone = answered ? fraction : 0.0;
  t.state = t.fractionDone >= 1.0 ? TaskState::kFinished : TaskState::kRunning;
  t.unitsFollowOneAnother = true;
  r.status.tasks.push_back(t);
  return r;
}

NoticeSettings AllKinds() {
  NoticeSettings s;
  for (const EventKind k : {EventKind::kStalled, EventKind::kUnreachable}) s.events.Add(k);
  return s;
}

// The notices of each reading in turn, as "kind[ cleared] name" lines, one reading a minute
// from kStart on.
struct Watching {
  explicit Watching(NoticeSettings settings = AllKinds()) : rules(settings, said) {}
  std::vector<std::string> Next(const Reading& r, std::int64_t minutes = 1) {
    now += minutes * kMinute;
    std::vector<std::string> said_;
    const std::vector<Notice> notices = rules.Observe(r, now);
    if (said.TakeChanges()) ++recordWrites;  // as the gadget writes it: once a refresh
    for (const Notice& n : notices)
      said_.push_back(std::string(EventKindName(n.kind)) + (n.cleared ? " cleared " : " ") +
                      (n.kind == EventKind::kUnreachable || n.kind == EventKind::kEmptied
                           ? n.task.host
                       : n.kind == EventKind::kNotices ? n.words
                                                       : n.task.name));
    return said_;
  }
  SaidRecord said;
  EventRules rules;
  int recordWrites = 0;
  std::int64_t now = kStart;
};

using Said = std::vector<std::string>;

TEST(EventRules, TasksThatFinishFailOrGoAreSaidOnce) {
  Watching run;
  EXPECT_EQ(run.Next(FromHost({BoincTask("a", TaskState::kRunning, 0.9),
                               BoincTask("b", TaskState::kRunning, 0.2),
                               BoincTask("c", TaskState::kRunning, 0.5),
                               BoincTask("done-before", TaskState::kFinished, 1.0)})),
            Said{});  // the first reading only sets where each stands
  EXPECT_EQ(run.Next(FromHost({BoincTask("a", TaskState::kFinished, 1.0),
                               BoincTask("b", TaskState::kFailed, 0.2),
                               BoincTask("c", TaskState::kRunning, 0.6),
                               BoincTask("done-before", TaskState::kFinished, 1.0)})),
            (Said{"finished a", "failed b"}));
  EXPECT_EQ(run.Next(FromHost({BoincTask("a", TaskState::kFinished, 1.0),
                               BoincTask("b", TaskState::kFailed, 0.2),
                               BoincTask("c", TaskState::kRunning, 0.7)})),
            Said{});  // said already; a finished task reported and gone is not said again
  // A host that does not answer has not lost its tasks; one that answers without a running task
  // has reported it.
  EXPECT_EQ(run.Next(FromHost({}, HostStatus::kUnreachable)), Said{});
  EXPECT_EQ(run.Next(FromHost({})), Said{"finished c"});
}

// The client's own path: a task is done once it is ready to report (its upload went through),
// never while it uploads (that can still fail), and a failed transfer is a failure.
TEST(EventRules, ATaskIsDoneWhenReadyToReportAndAFailedTransferIsAFailure) {
  using S = TaskState;
  Watching run;
  const auto host = [](S a, S b, S c) {
    return FromHost({BoincTask("a", a, 0.5), BoincTask("b", b, 0.5), BoincTask("c", c, 0.0)});
  };
  EXPECT_EQ(run.Next(host(S::kRunning, S::kRunning, S::kDownloading)), Said{});
  EXPECT_EQ(run.Next(host(S::kUploading, S::kUploading, S::kDownloading)), Said{});
  EXPECT_EQ(run.Next(host(S::kReadyToReport, S::kFailed, S::kFailed)),
            (Said{"finished a", "failed b", "failed c"}));
  EXPECT_EQ(run.Next(host(S::kFinished, S::kFailed, S::kFailed)), Said{});
  // One that was uploading and is gone at the next refresh was reported: it finished.
  EXPECT_EQ(run.Next(FromHost({BoincTask("d", S::kUploading, 1.0)})), Said{});
  EXPECT_EQ(run.Next(FromHost({})), Said{"finished d"});
}

// A host out of work: none of its tasks left, or none running while nothing is held, for the
// stall time; a host held by its user or its rules is not. Neither is said unless chosen.
TEST(EventRules, AHostThatRunsNothingForTheStallTime) {
  using S = TaskState;
  EXPECT_FALSE(EventKinds::Defaults().Has(EventKind::kEmptied));
  EXPECT_FALSE(EventKinds::Defaults().Has(EventKind::kNotices));
  NoticeSettings chosen = AllKinds();
  chosen.events.Add(EventKind::kEmptied);
  Watching run(chosen);
  const auto with = [](std::vector<S> states) {
    std::vector<Task> tasks;
    for (std::size_t i = 0; i < states.size(); ++i)
      tasks.push_back(BoincTask("t" + std::to_string(i), states[i], 0.5));
    return FromHost(tasks);
  };
  EXPECT_EQ(run.Next(with({S::kRunning, S::kWaiting})), Said{});
  EXPECT_EQ(run.Next(with({S::kReadyToReport, S::kWaiting})), Said{"finished t0"});  // none runs
  EXPECT_EQ(run.Next(with({S::kReadyToReport, S::kWaiting}), 29), Said{});
  EXPECT_EQ(run.Next(with({S::kReadyToReport, S::kWaiting}), 1), Said{"emptied farm-1"});
  EXPECT_EQ(run.Next(with({S::kReadyToReport, S::kWaiting}), 60), Said{});  // once
  EXPECT_EQ(run.Next(with({S::kRunning})), Said{"emptied cleared farm-1"});
  // None left at all, for the stall time.
  EXPECT_EQ(run.Next(with({})), Said{});
  EXPECT_EQ(run.Next(with({}), 30), Said{"emptied farm-1"});
  // Held: a suspended task, or a host that holds its tasks, is not out of work.
  Watching held(chosen);
  Reading snoozed = with({S::kRunning});
  EXPECT_EQ(held.Next(snoozed), Said{});
  snoozed = with({S::kWaiting});
  snoozed.status.hosts[0].suspended = true;
  EXPECT_EQ(held.Next(snoozed, 60), Said{});
  EXPECT_EQ(held.Next(with({S::kSuspended}), 60), Said{});
  // A host that never had a task in this run has lost nothing.
  Watching idle(chosen);
  EXPECT_EQ(idle.Next(with({})), Said{});
  EXPECT_EQ(idle.Next(with({}), 120), Said{});
}

// The clients' own notices: each said once by its host and number, across restarts too; what
// came before the gadget first heard the host is not news.
TEST(EventRules, TheClientsOwnNoticesOnceEach) {
  NoticeSettings chosen = AllKinds();
  chosen.events.Add(EventKind::kNotices);
  SaidRecord said;
  const auto notice = [](std::int64_t seqno, std::int64_t arrived, const std::string& text) {
    sources::ClientNotice n;
    n.host = "farm-1";
    n.port = 31416;
    n.seqno = seqno;
    n.arrivedAt = arrived;
    n.text = text;
    return n;
  };
  Reading r = FromHost({});
  r.status.notices = {notice(1, kStart - 3600, "old news")};
  std::int64_t now = kStart;
  const auto said_ = [&](EventRules& rules) {
    now += kMinute;
    std::vector<std::string> words;
    for (const Notice& n : rules.Observe(r, now)) words.push_back(n.words);
    return words;
  };
  {
    EventRules rules(chosen, said);
    EXPECT_EQ(said_(rules), Said{});
    r.status.notices.push_back(notice(2, kStart + 90, "BOINC can't access the Internet"));
    EXPECT_EQ(said_(rules), Said{"BOINC can't access the Internet"});
    EXPECT_EQ(said_(rules), Said{});
  }
  // The gadget started again: the record remembers; the client's next run numbers from 1 again.
  EventRules again(chosen, said);
  EXPECT_EQ(said_(again), Said{});
  r.status.notices.push_back(notice(1, now + 30, "a new run's first"));
  EXPECT_EQ(said_(again), Said{"a new run's first"});
}

TEST(EventRules, AStallIsSaidAfterItsTimeAndClearedWhenItMoves) {
  Watching run;
  const auto at = [](double f) { return FromHost({BoincTask("t", TaskState::kRunning, f)}); };
  EXPECT_EQ(run.Next(at(0.4)), Said{});
  EXPECT_EQ(run.Next(at(0.4), 29), Said{});
  EXPECT_EQ(run.Next(at(0.4), 1), Said{"stalled t"});  // thirty minutes without moving
  EXPECT_EQ(run.Next(at(0.4), 60), Said{});
  EXPECT_EQ(run.Next(at(0.41)), Said{"stalled cleared t"});
  EXPECT_EQ(run.Next(at(0.42)), Said{});
  // Suspended for hours is no stall; it counts again from its resumption.
  EXPECT_EQ(run.Next(FromHost({BoincTask("t", TaskState::kSuspended, 0.42)}), 300), Said{});
  EXPECT_EQ(run.Next(at(0.42), 1), Said{});
  EXPECT_EQ(run.Next(at(0.42), 29), Said{});
  EXPECT_EQ(run.Next(at(0.42), 1), Said{"stalled t"});
}

TEST(EventRules, LateOncePerTaskAndUnreachableHostsWithTheirReturn) {
  Watching run;
  Task due = BoincTask("due", TaskState::kRunning, 0.1);
  due.deadline = kStart + 5 * kMinute;  // 600 s still to go
  Task inTime = BoincTask("in-time", TaskState::kRunning, 0.1);
  inTime.deadline = kStart + 1000 * kMinute;
  EXPECT_EQ(run.Next(FromHost({due, inTime})), Said{"late due"});
  due.fractionDone = inTime.fractionDone = 0.2;
  EXPECT_EQ(run.Next(FromHost({due, inTime})), Said{});
  // The host stops answering: said once its failures have lasted the stall time.
  EXPECT_EQ(run.Next(FromHost({}, HostStatus::kUnreachable)), Said{});
  EXPECT_EQ(run.Next(FromHost({}, HostStatus::kUnreachable), 29), Said{});
  EXPECT_EQ(run.Next(FromHost({}, HostStatus::kUnreachable), 1), Said{"unreachable farm-1"});
  EXPECT_EQ(run.Next(FromHost({}, HostStatus::kUnreachable), 30), Said{});
  // Back an hour later, its tasks where they were: the host was off, its tasks no stall.
  EXPECT_EQ(run.Next(FromHost({due, inTime})), Said{"unreachable cleared farm-1"});
  EXPECT_EQ(run.Next(FromHost({due, inTime}), 29), Said{});
  // A host that refuses the password answers: however long, it is not unreachable.
  for (int refresh = 0; refresh < 4; ++refresh)
    EXPECT_EQ(run.Next(FromHost({}, HostStatus::kUnauthorized), 30), Said{}) << refresh;
}

TEST(EventRules, AttentionWhileATaskStandsFailedStalledOrLate) {
  Watching run;
  const auto one = [](TaskState state, double f) { return FromHost({BoincTask("t", state, f)}); };
  struct Step {
    Reading reading;
    std::int64_t minutes;
    bool attention;
  };
  Task due = BoincTask("due", TaskState::kRunning, 0.1);
  due.deadline = kStart + 1000 * kMinute;  // in time, until the estimate grows
  Task overdue = due;
  overdue.remainingSeconds = 2000 * 60.0;
  const Step steps[] = {
      {one(TaskState::kRunning, 0.4), 1, false},
      {one(TaskState::kRunning, 0.4), 30, true},  // stalled
      {one(TaskState::kRunning, 0.5), 1, false},  // moving again
      {one(TaskState::kFailed, 0.5), 1, true},    // failed, for as long as it is listed
      {one(TaskState::kFailed, 0.5), 1, true},
      {FromHost({}, HostStatus::kUnreachable), 1, true},  // a host away keeps its tasks
      {FromHost({}), 1, false},                           // reported and gone
      {FromHost({due}), 1, false},
      {FromHost({overdue}), 1, true},  // late
      {FromHost({due}), 1, false},
  };
  int i = 0;
  for (const Step& step : steps) {
    run.Next(step.reading, step.minutes);
    EXPECT_EQ(run.rules.NeedsAttention(), step.attention) << "step " << i++;
  }
  // A kind the user did not choose asks for nothing.
  NoticeSettings lateOnly;
  lateOnly.events = EventKinds();
  lateOnly.events.Add(EventKind::kLate);
  Watching quiet(lateOnly);
  quiet.Next(one(TaskState::kRunning, 0.4));
  quiet.Next(one(TaskState::kFailed, 0.4));
  EXPECT_FALSE(quiet.rules.NeedsAttention());
}

TEST(EventRules, TheClassicFileFinishesAtOneOrWhenANewUnitBegins) {
  Watching run;
  EXPECT_EQ(run.Next(Classic(0.99)), Said{});
  EXPECT_EQ(run.Next(Classic(1.0)), Said{"finished /home/u/state.txt"});
  EXPECT_EQ(run.Next(Classic(0.01)), Said{});  // the next unit began after one said finished
  EXPECT_EQ(run.Next(Classic(0.5)), Said{});
  EXPECT_EQ(run.Next(Classic(0.02)), Said{"finished /home/u/state.txt"});  // fell back
  // A file that cannot be read says nothing: its zero is no new unit.
  EXPECT_EQ(run.Next(Classic(0.0, false)), Said{});
  EXPECT_EQ(run.Next(Classic(0.03)), Said{});
  EXPECT_EQ(run.Next(Classic(1.0)), Said{"finished /home/u/state.txt"});
  // The next unit, after one said finished at 1; then a file that stops moving.
  EXPECT_EQ(run.Next(Classic(0.2)), Said{});
  EXPECT_EQ(run.Next(Classic(0.2), 30), Said{"stalled /home/u/state.txt"});
}

TEST(EventRules, OnlyTheKindsChosenAreSaid) {
  NoticeSettings none;
  none.events = EventKinds();  // EVENTS= set to nothing
  Watching quiet(none);
  Watching defaults{NoticeSettings{}};
  Task due = BoincTask("t", TaskState::kRunning, 0.1);
  due.deadline = kStart;
  for (Watching* run : {&quiet, &defaults}) {
    run->Next(FromHost({due}));
    run->Next(FromHost({due}), 45);  // stalled, but off by default
    run->Next(FromHost({}, HostStatus::kUnreachable), 45);
  }
  EXPECT_EQ(quiet.Next(FromHost({BoincTask("t", TaskState::kFailed, 0.1)})), Said{});
  EXPECT_EQ(defaults.Next(FromHost({BoincTask("t", TaskState::kFailed, 0.1)})), Said{"failed t"});
  EXPECT_EQ(quiet.said.Text(), "norvalume said 1\n");  // nothing said, nothing kept
}

TEST(EventRules, ARestartDoesNotSayAgainWhatWasSaid) {
  Watching first;
  Task due = BoincTask("due", TaskState::kRunning, 0.5);
  due.deadline = kStart;
  EXPECT_EQ(first.Next(FromHost({due})), Said{"late due"});
  EXPECT_EQ(first.Next(FromHost({due}), 30), Said{"stalled due"});
  // The next gadget reads the record the first one wrote.
  SaidRecord said = SaidRecord::FromText(first.said.Text());
  EventRules again(AllKinds(), said);
  EXPECT_TRUE(again.Observe(FromHost({due}), kStart + 40 * kMinute).empty());
  EXPECT_TRUE(again.Observe(FromHost({due}), kStart + 80 * kMinute).empty());
  due.fractionDone = 0.6;  // what was said stays said; its end is news
  const std::vector<Notice> moved = again.Observe(FromHost({due}), kStart + 81 * kMinute);
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].kind, EventKind::kStalled);
  EXPECT_TRUE(moved[0].cleared);
}

TEST(EventRules, ManyTasksEachOnce) {
  Watching run;
  std::vector<Task> running, done;
  for (int i = 0; i < 300; ++i) {
    running.push_back(BoincTask("t" + std::to_string(i), TaskState::kRunning, 0.5));
    done.push_back(BoincTask("t" + std::to_string(i), TaskState::kFinished, 1.0));
  }
  run.Next(FromHost(running));
  EXPECT_EQ(run.Next(FromHost(done)).size(), 300u);
  EXPECT_EQ(run.recordWrites, 1);  // the record is written once a refresh
  EXPECT_TRUE(run.Next(FromHost(done)).empty());
  EXPECT_EQ(run.recordWrites, 1);
}

// However many tasks stand late on a host, each is said once, through refreshes and a restart,
// and the record keeps no more than the tasks listed need.
TEST(EventRules, LateTasksBeyondAnyFixedCountAreSaidOnce) {
  for (const int count : {600, 10'000}) {
    Watching run;
    std::vector<Task> late;
    for (int i = 0; i < count; ++i) {
      late.push_back(BoincTask("late " + std::to_string(i), TaskState::kRunning, 0.1 * (i % 9)));
      late.back().deadline = kStart;
    }
    EXPECT_EQ(run.Next(FromHost(late)).size(), static_cast<std::size_t>(count)) << count;
    for (int refresh = 0; refresh < 4; ++refresh)
      EXPECT_TRUE(run.Next(FromHost(late)).empty()) << count << " tasks, refresh " << refresh;
    SaidRecord said = SaidRecord::FromText(run.said.Text());
    EventRules again(AllKinds(), said);
    EXPECT_TRUE(again.Observe(FromHost(late), run.now + kMinute).empty()) << count;
    // A host that did not answer keeps its tasks' entries; those it no longer lists leave.
    EXPECT_TRUE(run.Next(FromHost(late, HostStatus::kUnreachable)).empty());
    EXPECT_EQ(run.said.Size(), static_cast<std::size_t>(count)) << count;
    EXPECT_TRUE(run.Next(FromHost(late)).empty()) << count;
    late.resize(10);
    run.Next(FromHost(late));
    EXPECT_EQ(run.said.Size(), 10u) << count;
  }
}

TEST(EventRules, ManyNoticesOfOneHostAreToldAsOne) {
  std::vector<Notice> news;
  const auto add = [&](const char* name, EventKind kind, const char* host) {
    Notice n;
    n.kind = kind;
    n.task = BoincTask(name, TaskState::kFinished, 1.0);
    n.task.host = host;
    n.subject = TaskSubject(n.task);
    news.push_back(n);
  };
  for (int i = 0; i < 12; ++i)
    add(("f" + std::to_string(i)).c_str(), EventKind::kFinished, "rig-2");
  for (const char* name : {"a", "b", "c"}) add(name, EventKind::kFinished, "rig-3");
  add("x", EventKind::kFailed, "rig-2");
  const std::vector<Notice> told = GroupNotices(news);
  ASSERT_EQ(told.size(), 5u);  // one for rig-2's twelve; rig-3's three and the failure alone
  EXPECT_EQ(told[0].group.size(), 12u);
  EXPECT_EQ(told[0].group.front(), "f0");
  EXPECT_EQ(told[1].task.name, "a");
  EXPECT_EQ(told[4].kind, EventKind::kFailed);
  EXPECT_TRUE(told[4].group.empty());
}

// A remaining time or a deadline past any range compares as it reads, without overflow.
TEST(EventRules, LatenessHoldsForTimesOfAnySize) {
  Watching run;
  Task far = BoincTask("far", TaskState::kRunning, 0.1);
  far.deadline = kStart + 3600;
  far.remainingSeconds = 9.3e18;
  Task never = BoincTask("never", TaskState::kRunning, 0.1);
  never.deadline = std::numeric_limits<std::int64_t>::max();
  never.remainingSeconds = 1e300;
  EXPECT_EQ(run.Next(FromHost({far, never})), (Said{"late far", "late never"}));
  Task roomy = BoincTask("roomy", TaskState::kRunning, 0.1);
  roomy.deadline = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(Watching().Next(FromHost({roomy})), Said{});
}

// What the server acknowledged is told with its real outcome: a task gone with a failure is
// told failed, and one that began and ended between two refreshes is told too, once.
TEST(EventRules, ReportedTasksAreToldWithTheirOutcomeOnce) {
  Watching run;
  const auto reported = [&](const std::string& name, TaskState state, std::int64_t endedAt) {
    Task t = BoincTask(name, state, state == TaskState::kFinished ? 1.0 : 0.0);
    t.endedAt = endedAt;
    return t;
  };
  const auto withReported = [](std::vector<Task> tasks, std::vector<Task> done) {
    Reading r = FromHost(std::move(tasks));
    r.status.reported = std::move(done);
    return r;
  };
  const std::vector<Task> before = {reported("before", TaskState::kFinished, kStart - 600)};
  EXPECT_EQ(run.Next(withReported({BoincTask("doomed", TaskState::kRunning, 0.4)}, before)),
            Said{});  // what ended before the gadget watched is not said
  std::vector<Task> done = before;
  done.push_back(reported("doomed", TaskState::kFailed, run.now + 30));
  done.push_back(reported("quick", TaskState::kFinished, run.now + 40));
  EXPECT_EQ(run.Next(withReported({}, done)), (Said{"failed doomed", "finished quick"}));
  for (int refresh = 0; refresh < 3; ++refresh)
    EXPECT_EQ(run.Next(withReported({}, done)), Said{}) << refresh;
  SaidRecord said = SaidRecord::FromText(run.said.Text());
  EventRules again(AllKinds(), said);
  EXPECT_TRUE(again.Observe(withReported({}, done), run.now + kMinute).empty());
}

}  // namespace
}  // namespace norvalume::notices
