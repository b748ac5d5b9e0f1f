#include "notices/event_rules.h"

#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

#include "notices/said_record.h"

namespace norvalume::notices {
namespace {

using sources::HostStatus;
using sources::Task;
using sources::TaskState;
using sources::Unfinished;

constexpr EventKind kAllKinds[] = {
    EventKind::kFinished,    EventKind::kFailed,  EventKind::kStalled, EventKind::kLate,
    EventKind::kUnreachable, EventKind::kEmptied, EventKind::kNotices};

// Kinds said of a host rather than of a task: kept in the record while the host is watched.
bool OfHost(std::string_view kind) {
  return kind == EventKindName(EventKind::kUnreachable) ||
         kind == EventKindName(EventKind::kEmptied);
}

// Whether the reading came from the task's host: only then does a task missing from it mean it
// is gone. The classic file has no hosts: its reading is its own answer.
bool HostAnswered(const sources::Reading& reading, const Task& task) {
  if (reading.status.hosts.empty()) return reading.answered;
  for (const sources::HostCondition& h : reading.status.hosts)
    if (h.host == task.host && h.port == task.port) return h.status == HostStatus::kOk;
  return false;
}

}  // namespace

const char* EventKindName(EventKind kind) {
  switch (kind) {
    case EventKind::kFinished:
      return "finished";
    case EventKind::kFailed:
      return "failed";
    case EventKind::kStalled:
      return "stalled";
    case EventKind::kLate:
      return "late";
    case EventKind::kUnreachable:
      return "unreachable";
    case EventKind::kEmptied:
      return "emptied";
    case EventKind::kNotices:
      return "notices";
  }
  return "";
}

std::optional<EventKind> EventKindNamed(std::string_view word) {
  for (const EventKind kind : kAllKinds)
    if (word == EventKindName(kind)) return kind;
  return std::nullopt;
}

EventKinds EventKinds::Defaults() {
  EventKinds kinds;
  kinds.Add(EventKind::kFinished);
  kinds.Add(EventKind::kFailed);
  kinds.Add(EventKind::kLate);
  return kinds;
}

std::string HostSubject(const std::string& host, int port) {
  return host + ":" + std::to_string(port);
}

std::string TaskSubject(const Task& task) {
  return sources::TaskIdentity(task);
}

std::string ClientNoticeSubject(const sources::ClientNotice& notice) {
  std::string subject = HostSubject(notice.host, notice.port);
  subject += " notice ";
  subject += std::to_string(notice.seqno);
  subject += '@';
  subject += std::to_string(notice.arrivedAt);
  return subject;
}

void EventRules::Say(std::vector<Notice>& out, Notice notice, bool remember) {
  const char* kind = EventKindName(notice.kind);
  if (!settings_.events.Has(notice.kind) || said_.Has(kind, notice.subject)) return;
  if (remember) said_.Add(kind, notice.subject);
  out.push_back(std::move(notice));
}

void EventRules::SayCleared(std::vector<Notice>& out, Notice notice) {
  const char* kind = EventKindName(notice.kind);
  if (!said_.Has(kind, notice.subject)) return;
  said_.Remove(kind, notice.subject);
  notice.cleared = true;
  out.push_back(std::move(notice));
}

std::vector<Notice> EventRules::Observe(const sources::Reading& reading, std::int64_t now) {
  std::vector<Notice> out;
  for (const sources::HostCondition& host : reading.status.hosts) ObserveHost(out, host, now);
  std::set<std::string> present;
  // Nothing read: no task is known to have moved or gone.
  for (const Task& task : reading.answered ? reading.status.tasks : std::vector<Task>{}) {
    present.insert(TaskSubject(task));
    ObserveTask(out, task, now);
  }
  std::unordered_map<std::string, const Task*> reported;  // by subject
  for (const Task& t : reading.status.reported) reported.emplace(TaskSubject(t), &t);
  // A task gone from a host that answered has been reported: its outcome is in the host's old
  // results, else a running one finished. The tasks of a host that did not answer stay as they
  // were last seen.
  for (auto it = tasks_.begin(); it != tasks_.end();) {
    const Task& last = it->second.last;
    if (present.count(it->first) != 0) {
      ++it;
      continue;
    }
    if (!HostAnswered(reading, last)) {
      it->second.hostAway = true;  // a host that is off runs nothing: no stall while it is away
      ++it;
      continue;
    }
    if (const auto found = reported.find(it->first); found != reported.end()) {
      const Task* outcome = found->second;
      // Gone with its outcome known: a failure is told as one, never as a finish.
      const EventKind kind =
          outcome->state == TaskState::kFailed ? EventKind::kFailed : EventKind::kFinished;
      // One that stood ready to report was told when it got there.
      if (kind == EventKind::kFailed || Unfinished(last.state))
        Say(out, {kind, false, it->first, *outcome, {}, 0, {}}, true);
    } else if (last.state == TaskState::kRunning || last.state == TaskState::kUploading) {
      Say(out, {EventKind::kFinished, false, it->first, last, {}, 0, {}}, false);
    }
    it = tasks_.erase(it);
  }
  ObserveReported(out, reading);
  ObserveWork(out, reading, now);
  ObserveClientNotices(out, reading);
  ForgetWhatIsGone(reading);
  return out;
}

void EventRules::ObserveWork(std::vector<Notice>& out, const sources::Reading& reading,
                             std::int64_t now) {
  for (const sources::HostCondition& h : reading.status.hosts) {
    if (h.status != HostStatus::kOk) continue;  // one away runs nothing known
    const std::string subject = HostSubject(h.host, h.port);
    HostSeen& seen = hosts_[subject];
    std::size_t tasks = 0, running = 0, held = 0;
    for (const Task& t : reading.status.tasks) {
      if (t.host != h.host || t.port != h.port) continue;
      ++tasks;
      if (t.state == TaskState::kRunning) ++running;
      if (t.state == TaskState::kSuspended) ++held;
    }
    // Held by the user or the client's rules is not out of work.
    const bool idle = tasks == 0 ? seen.hadTasks : running == 0 && held == 0 && !h.suspended;
    seen.hadTasks = seen.hadTasks || tasks > 0;
    Task asHost;
    asHost.host = h.host;
    asHost.port = h.port;
    if (!idle) {
      if (seen.idleSince)
        SayCleared(out, {EventKind::kEmptied, false, subject, asHost, {}, *seen.idleSince, {}, {}});
      seen.idleSince.reset();
      continue;
    }
    if (!seen.idleSince) seen.idleSince = now;
    if (now - *seen.idleSince >= std::int64_t{settings_.stallMinutes} * 60)
      Say(out, {EventKind::kEmptied, false, subject, asHost, {}, *seen.idleSince, {}, {}}, true);
  }
}

void EventRules::ObserveClientNotices(std::vector<Notice>& out, const sources::Reading& reading) {
  for (const sources::ClientNotice& n : reading.status.notices) {
    // What came before the host was first heard from in this run is not news.
    const auto host = hosts_.find(HostSubject(n.host, n.port));
    if (host == hosts_.end() || !host->second.firstAnswered ||
        n.arrivedAt < *host->second.firstAnswered)
      continue;
    Task from;
    from.host = n.host;
    from.port = n.port;
    from.project = n.project;
    from.name = n.title;
    Say(out,
        {EventKind::kNotices, false, ClientNoticeSubject(n), from, {}, n.arrivedAt, {}, n.text},
        true);
  }
}

void EventRules::ObserveReported(std::vector<Notice>& out, const sources::Reading& reading) {
  // A task that began and ended between two refreshes was never listed: its host's old results
  // tell it, when it ended after the host was first heard from.
  for (const Task& t : reading.status.reported) {
    const std::string subject = TaskSubject(t);
    if (tasks_.count(subject) != 0) continue;  // still listed: its own state tells it
    const auto host = hosts_.find(HostSubject(t.host, t.port));
    if (host == hosts_.end() || !host->second.firstAnswered ||
        t.endedAt < *host->second.firstAnswered)
      continue;
    const EventKind kind =
        t.state == TaskState::kFailed ? EventKind::kFailed : EventKind::kFinished;
    Say(out, {kind, false, subject, t, {}, 0, {}}, true);
  }
}

void EventRules::ForgetWhatIsGone(const sources::Reading& reading) {
  // Hosts whose listing is whole now, and every host watched, by their subjects.
  std::set<std::string, std::less<>> answered, watched;
  for (const sources::HostCondition& h : reading.status.hosts) {
    watched.insert(HostSubject(h.host, h.port));
    if (h.status == HostStatus::kOk) answered.insert(HostSubject(h.host, h.port));
  }
  const bool classic = reading.status.hosts.empty();
  if (classic && !reading.answered) return;
  // The tasks listed now, and those of hosts that did not answer, as last seen.
  std::set<std::string, std::less<>> listed;
  for (const auto& [subject, seen] : tasks_) listed.insert(SaidRecord::KeptSubject(subject));
  // Reported ones too, while the client still lists them: told once, not again next time.
  for (const Task& t : reading.status.reported)
    listed.insert(SaidRecord::KeptSubject(TaskSubject(t)));
  for (const sources::ClientNotice& n : reading.status.notices)
    listed.insert(SaidRecord::KeptSubject(ClientNoticeSubject(n)));
  using Standing = SaidRecord::Standing;
  said_.Prune([&](std::string_view kind, std::string_view subject) {
    // A task's subject starts with its host's, up to the first blank.
    const std::string_view host = subject.substr(0, subject.find(' '));
    if (OfHost(kind))
      return classic || watched.count(host) != 0 ? Standing::kWatched : Standing::kGone;
    if (listed.count(subject) != 0) return Standing::kWatched;
    if (classic || answered.count(host) != 0) return Standing::kGone;
    return watched.count(host) != 0 ? Standing::kUnknown : Standing::kGone;
  });
}

void EventRules::ObserveTask(std::vector<Notice>& out, const Task& task, std::int64_t now) {
  const std::string subject = TaskSubject(task);
  const auto [it, firstSeen] = tasks_.try_emplace(subject, TaskSeen{task, now, false});
  TaskSeen& seen = it->second;
  const Task before = seen.last;
  seen.last = task;
  if (!firstSeen) {
    if (sources::Succeeded(task.state) && Unfinished(before.state)) {
      // The classic file's unit has no name of its own: only this run's readings tell its finish.
      Say(out, {EventKind::kFinished, false, subject, task, {}, 0, {}},
          !task.unitsFollowOneAnother);
    } else if (task.unitsFollowOneAnother && task.fractionDone < before.fractionDone &&
               !sources::Succeeded(before.state)) {
      Say(out, {EventKind::kFinished, false, subject, before, {}, 0, {}},
          false);  // a new unit began
    }
    if (task.state == TaskState::kFailed && before.state != TaskState::kFailed)
      Say(out, {EventKind::kFailed, false, subject, task, {}, 0, {}}, true);
  }
  const bool moved = task.fractionDone != before.fractionDone;
  if (moved) SayCleared(out, {EventKind::kStalled, false, subject, task, {}, seen.stillSince, {}});
  bool stalled = false;
  if (firstSeen || moved || seen.hostAway || task.state != TaskState::kRunning ||
      before.state != TaskState::kRunning) {
    seen.stillSince = now;
    seen.hostAway = false;
  } else if (now - seen.stillSince >= std::int64_t{settings_.stallMinutes} * 60) {
    stalled = true;
    Say(out, {EventKind::kStalled, false, subject, task, {}, seen.stillSince, {}}, true);
  }
  // In floating point: no remaining time or deadline, however far, can overflow it.
  const bool late =
      Unfinished(task.state) && task.deadline &&
      task.remainingSeconds >= static_cast<double>(*task.deadline) - static_cast<double>(now) + 0.5;
  if (late) Say(out, {EventKind::kLate, false, subject, task, {}, 0, {}}, true);
  const EventKinds& chosen = settings_.events;
  seen.wrong = (task.state == TaskState::kFailed && chosen.Has(EventKind::kFailed)) ||
               (stalled && chosen.Has(EventKind::kStalled)) ||
               (late && chosen.Has(EventKind::kLate));
}

bool EventRules::NeedsAttention() const {
  for (const auto& [subject, seen] : tasks_)
    if (seen.wrong) return true;
  return false;
}

void EventRules::ObserveHost(std::vector<Notice>& out, const sources::HostCondition& host,
                             std::int64_t now) {
  const std::string subject = HostSubject(host.host, host.port);
  HostSeen& seen = hosts_[subject];
  Task asHost;
  asHost.host = host.host;
  asHost.port = host.port;
  if (host.status == HostStatus::kOk) {
    seen.answered = true;
    if (!seen.firstAnswered) seen.firstAnswered = now;
    SayCleared(
        out,
        {EventKind::kUnreachable, false, subject, asHost, {}, seen.failingSince.value_or(0), {}});
    seen.failingSince.reset();
    return;
  }
  if (host.status != HostStatus::kUnreachable) {
    seen.failingSince.reset();  // it answers, if not as wished (a refused password): reachable
    return;
  }
  if (!seen.answered) return;  // never answered in this run: nothing it stopped doing
  if (!seen.failingSince) seen.failingSince = now;
  if (now - *seen.failingSince >= std::int64_t{settings_.stallMinutes} * 60)
    Say(out,
        {EventKind::kUnreachable, false, subject, asHost, host.message, *seen.failingSince, {}},
        true);
}

std::vector<Notice> GroupNotices(std::vector<Notice> notices) {
  // Kind, cleared, host subject: the notices of each group, in the order they came.
  std::map<std::tuple<EventKind, bool, std::string>, std::vector<std::size_t>> groups;
  for (std::size_t i = 0; i < notices.size(); ++i) {
    const Notice& n = notices[i];
    if (n.kind != EventKind::kUnreachable && n.kind != EventKind::kEmptied)
      groups[{n.kind, n.cleared, HostSubject(n.task.host, n.task.port)}].push_back(i);
  }
  std::vector<Notice> told;
  std::vector<bool> grouped(notices.size(), false);
  for (auto& [key, members] : groups) {
    if (members.size() <= kLargestSingleNotices) continue;
    Notice many = notices[members.front()];
    many.subject =
        std::get<2>(key) + " " + EventKindName(many.kind) + (many.cleared ? " cleared" : "");
    many.group.clear();
    for (const std::size_t i : members) {
      many.group.push_back(notices[i].task.name);
      grouped[i] = true;
    }
    told.push_back(std::move(many));
  }
  for (std::size_t i = 0; i < notices.size(); ++i)
    if (!grouped[i]) told.push_back(std::move(notices[i]));
  return told;
}

}  // namespace norvalume::notices
