// What the notifications say, in the program's own words (the texts of its Japanese catalogue).
#include "notices/notice_texts.h"

#include <gtest/gtest.h>

namespace norvalume::notices {
namespace {

// Every row is composed at the same fixed time, so the texts compared depend only on the notice in
// that row.
TEST(NoticeTexts, WhatFailedAHostOutOfWorkAndTheClientsNotices) {
  // Fixed so that idle time has a known answer: the out-of-work row holds kNow - 1800, and those
  // 1800 seconds must read as 30 minutes.
  constexpr std::int64_t kNow = 1'800'000'000;
  sources::Task task;
  task.host = "rig-2";
  task.port = 31417;
  task.project = "Alpha";
  task.name = "fetch_0";
  task.state = sources::TaskState::kFailed;
  task.reason = sources::TaskReason::kDownload;
  sources::Task host;
  // An IPv6 address holds colons of its own, so the texts must bracket it before the port, while
  // rig-2:31417 stays bare.
  host.host = "::1";
  host.port = 31416;
  sources::Task fromProject = host;
  fromProject.project = "Alpha";
  sources::Task titled = fromProject;
  // The name serves as a client notice's title. With it, the summary is the title alone and
  // project and host move into the body; without it they make up the summary.
  titled.name = "Server maintenance";
  const struct {
    Notice notice;
    const char* summary;
    const char* body;
  } cases[] = {
      {{EventKind::kFailed, false, "s", task},
       "Failed: fetch_0",
       "Alpha on rig-2:31417: its download failed"},
      {{EventKind::kEmptied, false, "s", host, {}, kNow - 1800},
       "Out of work: [::1]:31416",
       "no task has run for 30 minutes"},
      {{EventKind::kEmptied, true, "s", host}, "Working again: [::1]:31416", "a task runs again"},
      // A scheduler's notice without a title, its markup and line breaks left out.
      {{EventKind::kNotices,
        false,
        "s",
        fromProject,
        {},
        0,
        {},
        "\nThe project says <b>hello</b>\n"},
       "Notice from Alpha on [::1]:31416",
       "The project says hello"},
      {{EventKind::kNotices, false, "s", titled, {}, 0, {}, "Down <a href=\"x\">today</a>"},
       "Server maintenance",
       "Alpha on [::1]:31416: Down today"},
  };
  for (const auto& c : cases) {
    const NoticeText text = ComposeNoticeText(c.notice, kNow);
    EXPECT_EQ(text.summary, c.summary);
    EXPECT_EQ(text.body, c.body);
  }
}

}  // namespace
}  // namespace norvalume::notices
