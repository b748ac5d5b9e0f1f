// The record of what was said: kept, bounded, and never taken from a file that is not one.
#include "notices/said_record.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fake_file_system.h"
#include "notices/notice_settings.h"
#include "temp_dir.h"

namespace norvalume::notices {
namespace {

constexpr char kPath[] = "/cfg/Norvalume.notices";

TEST(SaidRecord, KeptAcrossStartsBoundedAndSafe) {
  testing::FakeFileSystem files;
  {
    SaidRecord said = LoadSaidRecord(files, kPath);
    // Newline and tab are what the record puts between entries and between kind and subject, so
    // this subject must come back intact without splitting its line.
    said.Add("late", "h:1 u task\nwith\ta break");
    for (int i = 0; i < 1200; ++i) said.Add("finished", "task " + std::to_string(i));
    said.Add("finished", std::string(5000, 'x'));
    said.Remove("finished", "task 1199");
    SaveSaidRecord(files, kPath, said);
  }
  SaidRecord again = LoadSaidRecord(files, kPath);
  EXPECT_TRUE(again.Has("late", "h:1 u task\nwith\ta break"));  // nothing is dropped unasked
  EXPECT_TRUE(again.Has("finished", "task 0"));
  EXPECT_FALSE(again.Has("finished", "task 1199"));
  EXPECT_TRUE(again.Has("finished", std::string(5000, 'x')));  // matched as it was kept: cut
  const std::string text = again.Text();
  // Around a subject, "finished" adds 8 bytes, a tab and a newline, 10 in all; allowing 12 leaves
  // room for the 17-byte header line.
  EXPECT_LE(text.size(), 1201 * (SaidRecord::kMaxSubjectBytes + 12));
  // One header line and 1201 entries: 1 late, 1200 numbered tasks and the long one, less the
  // removed task 1199.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 1201);
  EXPECT_TRUE(text.starts_with("norvalume said 1\nlate\t"));  // the oldest first
  // Pruned: the gone go, watched ones stay, and of the unknown the newest kSpareEntries.
  using Standing = SaidRecord::Standing;
  // Tasks 2 to 1198 and the long subject are unknown here, 1198 entries in all, and only the
  // newest of them stay: the long one was added last and task 1198 just before it, while task 2 is
  // the oldest and goes.
  again.Prune([](std::string_view kind, std::string_view subject) {
    if (kind == "late") return Standing::kGone;
    if (subject == "task 0" || subject == "task 1") return Standing::kWatched;
    return Standing::kUnknown;
  });
  EXPECT_FALSE(again.Has("late", "h:1 u task\nwith\ta break"));
  EXPECT_TRUE(again.Has("finished", "task 0"));
  EXPECT_TRUE(again.Has("finished", "task 1"));
  EXPECT_FALSE(again.Has("finished", "task 2"));
  EXPECT_TRUE(again.Has("finished", "task 1198"));
  EXPECT_EQ(again.Size(), 2 + SaidRecord::kSpareEntries);
}

TEST(SaidRecord, WhatIsNoRecordSaysNothingWasSaid) {
  testing::FakeFileSystem files;
  const struct {
    const char* name;
    std::string content;
    // Whether the entry is found. A last line without its newline may have been cut short, so it
    // doesn't count, though the header above it is right.
    bool late;
  } cases[] = {
      {"ours", "norvalume said 1\nlate\tt\n", true},
      {"its last line never ended", "norvalume said 1\nlate\tt", false},
      {"another program's file", "late\tt\n", false},
      {"a newer format", "norvalume said 2\nlate\tt\n", false},
      {"too big to be ours", "norvalume said 1\n" + std::string(33 << 20, 'x') + "\nlate\tt\n",
       false},
  };
  for (const auto& c : cases) {
    files.files[kPath].content = c.content;
    EXPECT_EQ(LoadSaidRecord(files, kPath).Has("late", "t"), c.late) << c.name;
  }
}

TEST(SaidRecord, ReplacedWholeOnTheDisk) {
  testing::TempDir dir;
  const auto files = system::MakeSystemFileSystem();
  const std::string path = dir.Path("Norvalume.notices");
  {
    SaidRecord said = LoadSaidRecord(*files, path);
    said.Add("failed", "h:1 u t");
    EXPECT_TRUE(testing::TempDir::Contents(path).empty());  // not before the refresh's end
    SaveSaidRecord(*files, path, said);
  }
  // Loads afresh, so the entry can only come from what was saved on the disk.
  EXPECT_TRUE(LoadSaidRecord(*files, path).Has("failed", "h:1 u t"));
  EXPECT_EQ(testing::TempDir::Contents(path), "norvalume said 1\nfailed\th:1 u t\n");
  EXPECT_EQ(SaidRecordPath(dir.Path("Norvalume.ini")), dir.Path("Norvalume.notices"));
  // The dot in x.d belongs to a directory, so it starts no extension: .notices is appended here,
  // where .ini was replaced above.
  EXPECT_EQ(SaidRecordPath("/etc/x.d/settings"), "/etc/x.d/settings.notices");
}

TEST(NoticeSettings, TheEventsChosenAndTheStallTime) {
  testing::TempDir dir;
  const std::string ini = dir.Path("Norvalume.ini");
  const struct {
    const char* section;
    EventKinds events;
    // Names in EVENTS that match no event, trimmed. In the last row "soon" lands here, while the
    // empty items between commas are not reported.
    std::vector<std::string> ignored;
    // Both 0 and x fall back to the default of 30; 5 is taken as it is.
    std::int32_t stallMinutes;
  } cases[] = {
      {"", EventKinds::Defaults(), {}, 30},
      {"[NOTIFY]\r\nSTALL_MINUTES=5\r\n", EventKinds::Defaults(), {}, 5},
      {"[NOTIFY]\r\nEVENTS=\r\nSTALL_MINUTES=0\r\n", EventKinds(), {}, 30},
      {"[notify]\r\nevents = Stalled ,UNREACHABLE, soon,,\r\nSTALL_MINUTES=x\r\n",
       [] {
         // Starts empty, so exactly the two added are expected. An empty EVENTS= chooses no event,
         // whereas a missing key leaves the defaults.
         EventKinds k;
         k.Add(EventKind::kStalled);
         k.Add(EventKind::kUnreachable);
         return k;
       }(),
       {"soon"},
       30},
  };
  for (const auto& c : cases) {
    dir.Write("Norvalume.ini", std::string("[SYSTEM]\r\nPAUSEMIN=1\r\n") + c.section);
    std::vector<std::string> ignored;
    const NoticeSettings s = LoadNoticeSettings(ini, ignored);
    EXPECT_TRUE(s.events == c.events) << c.section;
    EXPECT_EQ(ignored, c.ignored) << c.section;
    EXPECT_EQ(s.stallMinutes, c.stallMinutes) << c.section;
  }
}

}  // namespace
}  // namespace norvalume::notices
