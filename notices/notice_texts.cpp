/*
 * Turns one notice into the summary and body shown to the user, by filling named places in the
 * catalogue's texts. ComposeNoticeText sends a notice that carries a group to GroupText and picks
 * the texts for a single one by its kind. The small helpers before them word the place, the
 * duration, the percentage and a client's own text. Nothing is kept between calls: a duration is
 * now less the notice's since.
 */
#include "notices/notice_texts.h"

#include "core/catalogue.h"
#include "core/number_text.h"

namespace norvalume::notices {
namespace {

// Where the task runs: its project on its host; the classic client's file has neither.
std::string Where(const sources::Task& task) {
  if (task.host.empty()) return Say(Text::kNoticeOnThisComputer);
  const std::string host = sources::HostLabel(task.host, task.port);
  if (task.project.empty()) return host;
  return Say(Text::kNoticeProjectOnHost, {{"project", task.project}, {"host", host}});
}

// Whole minutes, the rest dropped: 119 seconds gives 1 and the singular text, 59 gives 0 and the
// plural one.
std::string Minutes(std::int64_t seconds) {
  const std::int64_t minutes = seconds / 60;
  return Say(minutes == 1 ? Text::kNoticeOneMinute : Text::kNoticeMinutes,
             {{"minutes", std::to_string(minutes)}});
}

std::string Percent(const sources::Task& task) {
  return FormatPercent(task.fractionDone, PercentPattern::kFixed3);
}

// A client's notice as plain text: its markup (links, emphasis) left out, its spaces made one.
std::string PlainText(std::string_view text) {
  std::string plain;
  bool inTag = false;
  for (const char c : text) {
    // The tag opens before the copying below and closes after it, so both brackets are left out
    // with what they hold: "<b>Hi</b>" gives "Hi".
    if (c == '<') inTag = true;
    if (!inTag) {
      // A blank is added only after something that is not one, which drops leading blanks and
      // joins runs, even across a tag: "a <b> b" gives "a b".
      const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r';
      if (!space || (!plain.empty() && plain.back() != ' ')) plain += space ? ' ' : c;
    }
    if (c == '>') inTag = false;
  }
  while (!plain.empty() && plain.back() == ' ') plain.pop_back();
  return plain;
}

// How many names a notice for many tasks lists before it says how many more there are.
constexpr std::size_t kNamesListed = 5;

NoticeText GroupText(const Notice& notice) {
  // A kind without a line of its own below, as kUnreachable and kEmptied, reads as finished;
  // grouping a further kind needs a line here. Only stalled looks at cleared.
  Text summary = Text::kNoticeGroupFinished;
  if (notice.kind == EventKind::kFailed) summary = Text::kNoticeGroupFailed;
  if (notice.kind == EventKind::kStalled)
    summary = notice.cleared ? Text::kNoticeGroupMoving : Text::kNoticeGroupStalled;
  if (notice.kind == EventKind::kLate) summary = Text::kNoticeGroupLate;
  if (notice.kind == EventKind::kNotices) summary = Text::kNoticeGroupNotices;
  const std::string host = notice.task.host.empty()
                               ? Say(Text::kNoticeOnThisComputer)
                               : sources::HostLabel(notice.task.host, notice.task.port);
  std::string body;
  for (std::size_t i = 0; i < notice.group.size() && i < kNamesListed; ++i) {
    if (i != 0) body += ", ";
    body += notice.group[i];
  }
  // For 12 names, five are listed and the count given is 7; exactly five names get no such ending.
  if (notice.group.size() > kNamesListed) {
    body += ' ';
    body += Say(Text::kNoticeGroupMore,
                {{"count", std::to_string(notice.group.size() - kNamesListed)}});
  }
  return {Say(summary, {{"count", std::to_string(notice.group.size())}, {"host", host}}), body};
}

}  // namespace

NoticeText ComposeNoticeText(const Notice& notice, std::int64_t now) {
  // Comes before the switch, whose texts speak of a single task or host and would leave out the
  // group's names.
  if (!notice.group.empty()) return GroupText(notice);
  const sources::Task& t = notice.task;
  const std::string where = Where(t);
  // For the kinds whose summary needs the task's name alone. The array behind fill lives only
  // until the call ends, so it has to be used up in here and not kept.
  const auto named = [&](Text summary, Text body, std::initializer_list<Filling> fill = {}) {
    return NoticeText{Say(summary, {{"name", t.name}}), Say(body, fill)};
  };
  switch (notice.kind) {
    case EventKind::kFinished:
      return {Say(Text::kNoticeFinished, {{"name", t.name}}), where};
    case EventKind::kFailed: {
      // What failed, as the client tells it; a failure it gives no reason for is a computation's.
      std::string why = sources::TaskReasonText(t);
      if (why.empty()) why = Say(Text::kTaskReasonComputation);
      return named(Text::kNoticeFailed, Text::kNoticeFailedBody, {{"where", where}, {"why", why}});
    }
    case EventKind::kStalled:
      if (notice.cleared)
        return named(Text::kNoticeMoving, Text::kNoticeMovingBody,
                     {{"where", where}, {"percent", Percent(t)}});
      // With since 1000 and now 2860, the 1860 seconds between them read as 31 minutes. The
      // cleared text above goes without a duration.
      return named(
          Text::kNoticeStalled, Text::kNoticeStalledBody,
          {{"where", where}, {"percent", Percent(t)}, {"duration", Minutes(now - notice.since)}});
    case EventKind::kLate:
      return named(Text::kNoticeLate, Text::kNoticeLateBody, {{"where", where}});
    case EventKind::kEmptied: {
      // Where is not used here: the task of a host's notice holds host and port alone, so the host
      // itself goes into the summary.
      const std::string host = sources::HostLabel(t.host, t.port);
      if (notice.cleared)
        return {Say(Text::kNoticeWorking, {{"host", host}}), Say(Text::kNoticeWorkingBody)};
      return {Say(Text::kNoticeEmptied, {{"host", host}}),
              Say(Text::kNoticeEmptiedBody, {{"duration", Minutes(now - notice.since)}})};
    }
    case EventKind::kNotices: {
      // Its own title if it has one, else whose it is.
      const std::string from =
          t.project.empty()
              ? sources::HostLabel(t.host, t.port)
              : Say(Text::kNoticeProjectOnHost,
                    {{"project", t.project}, {"host", sources::HostLabel(t.host, t.port)}});
      if (t.name.empty())
        return {Say(Text::kNoticeFrom, {{"from", from}}), PlainText(notice.words)};
      // With a title in the summary, the sender moves to the front of the body, so the user learns
      // whose notice it is either way.
      return {t.name, from + ": " + PlainText(notice.words)};
    }
    case EventKind::kUnreachable: {
      const std::string port = std::to_string(t.port), duration = Minutes(now - notice.since);
      if (notice.cleared)
        return {Say(Text::kNoticeAnswering, {{"host", sources::HostLabel(t.host, t.port)}}),
                Say(Text::kNoticeAnsweringBody, {{"port", port}})};
      // The reason has a text of its own, so that a host without one does not leave an empty place
      // in the sentence.
      return {Say(Text::kNoticeUnreachable, {{"host", sources::HostLabel(t.host, t.port)}}),
              notice.reason.empty() ? Say(Text::kNoticeUnreachableBody, {{"duration", duration}})
                                    : Say(Text::kNoticeUnreachableReason,
                                          {{"duration", duration}, {"reason", notice.reason}})};
    }
  }
  // Each kind returns within the switch, so only a value outside the enum comes here. With no
  // default there, a compiler's warning can point out a kind added later and not handled.
  return {};
}

}  // namespace norvalume::notices
