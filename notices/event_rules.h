#pragma once
// What is worth telling the user, from one refresh to the next: a task finished, failed, stalled or
// late, a host that stopped answering. Each is said once per task and kind, also across restarts
// (the said record), and only for the kinds the user chose.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sources/source.h"

namespace norvalume::notices {

class SaidRecord;

// emptied: a host that had tasks runs none (none left, or none running while nothing is held);
// notices: a client's own notice to its user.
enum class EventKind { kFinished, kFailed, kStalled, kLate, kUnreachable, kEmptied, kNotices };

// The settings' word for each kind: finished, failed, stalled, late, unreachable, emptied,
// notices.
const char* EventKindName(EventKind kind);
std::optional<EventKind> EventKindNamed(std::string_view word);

// A set of kinds.
class EventKinds {
 public:
  // What is said without a [NOTIFY] section: finished, failed and late.
  static EventKinds Defaults();
  void Add(EventKind kind) { bits_ |= 1u << static_cast<unsigned>(kind); }
  bool Has(EventKind kind) const { return (bits_ >> static_cast<unsigned>(kind) & 1u) != 0; }
  bool operator==(const EventKinds&) const = default;

 private:
  unsigned bits_ = 0;
};

struct NoticeSettings {
  EventKinds events = EventKinds::Defaults();
  std::int32_t stallMinutes = 30;
};

struct Notice {
  EventKind kind = EventKind::kFinished;
  bool cleared = false;     // stalled: moving again; unreachable: answering again; emptied: running
  std::string subject;      // whom it is about, one notification each: a task, or a host
  sources::Task task;       // as last seen; for a host, its host and port alone
  std::string reason = "";  // a host's, when it does not answer
  std::int64_t since = 0;   // stalled, unreachable: since when, seconds since 1970 (UTC)
  std::vector<std::string> group = {};  // a notice for many tasks of one host: their names
  std::string words = "";               // a client's notice: its text (its title is task.name)
};

// Notices of one kind from one host, in one refresh, are told as one where there are more than
// kLargestSingleNotices of them ("12 tasks finished on rig-2"): a farm's host that reports a
// hundred tasks at once gives one notification, not a hundred.
inline constexpr std::size_t kLargestSingleNotices = 3;
std::vector<Notice> GroupNotices(std::vector<Notice> notices);

class EventRules {
 public:
  // said: what was said before, kept up to date (its file is the caller's); it outlives the rules.
  EventRules(NoticeSettings settings, SaidRecord& said) : settings_(settings), said_(said) {}

  // What the reading, made at now (seconds since 1970, UTC), gives to say. The first reading of
  // a task only sets where it stands: what happened before the gadget watched is not said.
  std::vector<Notice> Observe(const sources::Reading& reading, std::int64_t now);
  // Whether, at the last reading, a task of a chosen kind stands failed, stalled or late.
  bool NeedsAttention() const;

 private:
  struct TaskSeen {
    sources::Task last;
    std::int64_t stillSince = 0;  // the fraction has stood since then, while running
    bool hostAway = false;        // its host did not answer since: the stall counts anew
    bool wrong = false;           // failed, stalled or late, of a kind the user chose
  };
  struct HostSeen {
    bool answered = false;  // in this run
    std::optional<std::int64_t> failingSince;
    std::optional<std::int64_t> firstAnswered;  // in this run: what ended before is not said
    bool hadTasks = false;                      // in this run
    std::optional<std::int64_t> idleSince;      // it has run no task since
  };

  // Says notice once, unless its kind is off or it was said already. remember: kept in the
  // record, so that a restart does not say it again.
  void Say(std::vector<Notice>& out, Notice notice, bool remember);
  // A cleared state is said once, when the kind was said.
  void SayCleared(std::vector<Notice>& out, Notice notice);
  void ObserveTask(std::vector<Notice>& out, const sources::Task& task, std::int64_t now);
  void ObserveHost(std::vector<Notice>& out, const sources::HostCondition& host, std::int64_t now);
  // Says the outcome of each reported task that ended while its host was watched, once.
  void ObserveReported(std::vector<Notice>& out, const sources::Reading& reading);
  // Whether each host that answered runs its tasks; says one that ran none for the stall time.
  void ObserveWork(std::vector<Notice>& out, const sources::Reading& reading, std::int64_t now);
  // Says each of the clients' own notices that came while the gadget watched, once.
  void ObserveClientNotices(std::vector<Notice>& out, const sources::Reading& reading);
  // Takes out of the record what no longer needs it: tasks their host answered without, hosts no
  // longer watched.
  void ForgetWhatIsGone(const sources::Reading& reading);

  NoticeSettings settings_;
  SaidRecord& said_;
  std::map<std::string, TaskSeen> tasks_;
  std::map<std::string, HostSeen> hosts_;
};

// One task's subject: its host, project and name together.
std::string TaskSubject(const sources::Task& task);
// A host's subject.
std::string HostSubject(const std::string& host, int port);
// A client's notice's subject: its host's, its sequence number and when it came (a client that
// starts again numbers its notices from 1 again).
std::string ClientNoticeSubject(const sources::ClientNotice& notice);

}  // namespace norvalume::notices
