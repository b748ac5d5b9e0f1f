// A Folding@home client's units read as tasks, from states as its WebSocket gives them.
#include "sources/fah_units.h"

#include <gtest/gtest.h>

namespace norvalume::sources {
namespace {

// Builds a whole client state by joining text: units goes between the list's brackets, so "" gives
// an empty list and several units need commas between them. paused is set on the group named "",
// not on a unit.
JsonValue State(const std::string& units, bool paused = false) {
  std::string error;
  std::optional<JsonValue> v =
      ParseJson(R"({"info": {"mach_name": "rig-1"}, "groups": {"": {"config": {"paused": )" +
                    std::string(paused ? "true" : "false") + R"(, "finish": false}}}, "units": [)" +
                    units + "]}",
                error);
  // EXPECT rather than ASSERT, as ASSERT's bare return does not compile in a function that returns
  // a value. When the text does not parse the test is marked failed and goes on with a default
  // JsonValue.
  EXPECT_TRUE(v) << error;
  return v ? std::move(*v) : JsonValue{};
}

// extra lands just before the closing brace, so it must be empty or begin with a comma. It may
// repeat a key written above: the parser keeps the last of a doubled key, so ', "state": "DONE"'
// replaces RUN.
std::string Unit(const std::string& extra) {
  return R"({"id": "u1", "state": "RUN", "wu_progress": 0.42, "eta": "2h 3m 4s", "ppd": 812345,
             "run_time": 3600, "assignment": {"project": 18201, "deadline": "2026-12-30T19:27:40Z"},
             "wu": {"run": 1, "clone": 22, "gen": 333})" +
         extra + "}";
}

TEST(FahUnits, AUnitAsATask) {
  // ASSERT on the size in the next line guards tasks[0], which must not be touched when the list
  // is empty.
  const std::vector<Task> tasks = FahTasks(State(Unit("")), "rig-1", 7396);
  ASSERT_EQ(tasks.size(), 1u);
  const Task& t = tasks[0];
  EXPECT_EQ(t.name, "P18201 R1 C22 G333");
  EXPECT_EQ(t.project, "Folding@home 18201");
  EXPECT_EQ(t.projectUrl, "fah:u1");  // known by its id
  EXPECT_EQ(t.state, TaskState::kRunning);
  EXPECT_DOUBLE_EQ(t.fractionDone, 0.42);
  // "2h 3m 4s" is 7200 + 180 + 4 = 7384 seconds.
  EXPECT_DOUBLE_EQ(t.remainingSeconds, 2 * 3600 + 3 * 60 + 4);
  EXPECT_EQ(t.deadline, 1798658860);
  EXPECT_EQ(t.pointsPerDay, 812345);
  EXPECT_DOUBLE_EQ(t.elapsedSeconds, 3600);
  EXPECT_EQ(FahMachineName(State("")), "rig-1");
}

TEST(FahUnits, StatesAndResults) {
  // Each row changes the same unit through extra. A nullptr reason means that no token is
  // expected, and "" that no detail is.
  const struct {
    std::string extra;
    bool groupPaused;
    TaskState state;
    const char* reason;
    const char* detail;
  } cases[] = {
      {R"(, "state": "DOWNLOAD")", false, TaskState::kDownloading, nullptr, ""},
      {R"(, "state": "CORE")", false, TaskState::kDownloading, nullptr, ""},
      {R"(, "state": "UPLOAD")", false, TaskState::kUploading, nullptr, ""},
      {R"(, "paused": true, "pause_reason": "Paused by user")", false, TaskState::kSuspended,
       "user_request", "Paused by user"},
      {"", true, TaskState::kSuspended, "user_request", ""},  // its group paused
      {R"(, "state": "DONE", "result": "credited")", false, TaskState::kFinished, nullptr, ""},
      {R"(, "state": "DONE", "result": "dumped")", false, TaskState::kFailed, "result", "dumped"},
      {R"(, "state": "DONE", "result": "expired")", false, TaskState::kFailed, "result", "expired"},
      {R"(, "state": "DUMP")", false, TaskState::kFailed, "result", "dumped"},
      {R"(, "state": "DOWNLOAD", "error": "Connection refused", "wait": "1m 30s", "retries": 3)",
       false, TaskState::kWaiting, "retrying", "Connection refused"},
  };
  for (const auto& c : cases) {
    const std::vector<Task> tasks = FahTasks(State(Unit(c.extra), c.groupPaused), "h", 7396);
    ASSERT_EQ(tasks.size(), 1u) << c.extra;
    EXPECT_EQ(tasks[0].state, c.state) << c.extra;
    // EXPECT_STREQ takes null pointers and holds them equal only when both are null, so a state
    // without a reason is checked here too.
    EXPECT_STREQ(TaskReasonToken(tasks[0]), c.reason) << c.extra;
    EXPECT_EQ(tasks[0].reasonDetail, c.detail) << c.extra;
    // A failure is never done.
    EXPECT_FALSE(c.state == TaskState::kFailed && Succeeded(tasks[0].state));
  }
  // The hold is read from the group's config, so it is found even with no unit in the list.
  EXPECT_TRUE(FahHoldOf(State("", true)).paused);
  EXPECT_FALSE(FahHoldOf(State("", false)).paused);
}

TEST(FahUnits, TimesAsTheClientWritesThem) {
  // Amounts add up over their letters: "10h 9m" is 36000 + 540 and "1d 2h" is 86400 + 7200. A
  // blank between number and letter, or an unknown letter, gives no value rather than 0.
  const struct {
    const char* text;
    std::optional<double> seconds;
  } times[] = {{"2m 57s", 177},       {"10h 9m", 36540},         {"1d 2h", 93600},
               {"40.5s", 40.5},       {"unknown", std::nullopt}, {"", std::nullopt},
               {"5 m", std::nullopt}, {"3x", std::nullopt}};
  for (const auto& t : times) EXPECT_EQ(FahSeconds(t.text), t.seconds) << t.text;
  EXPECT_EQ(IsoUtcSeconds("1970-01-01T00:00:00Z"), 0);
  // A leap day at noon: 951782400 for its midnight plus 43200. The quarter of a second is dropped.
  EXPECT_EQ(IsoUtcSeconds("2000-02-29T12:00:00.250Z"), 951825600);
  EXPECT_EQ(IsoUtcSeconds("2026-12-30T19:27:40"), std::nullopt);  // no zone: not UTC
  EXPECT_EQ(IsoUtcSeconds("2026-13-30T19:27:40Z"), std::nullopt);
}

// Units without an id, or no list of units, give nothing made up.
TEST(FahUnits, WhatIsNoUnitIsLeftOut) {
  // An object without an id, a number and a string: each is passed over, and none ends in a task.
  EXPECT_TRUE(FahTasks(State(R"({"state": "RUN"}, 5, "x")"), "h", 1).empty());
  std::string error;
  // Here units is an object instead of a list, which counts as having no units.
  EXPECT_TRUE(FahTasks(*ParseJson(R"({"units": {"a": 1}})", error), "h", 1).empty());
  const std::vector<Task> bare = FahTasks(State(R"({"id": "z"})"), "h", 1);
  ASSERT_EQ(bare.size(), 1u);
  // Numbers the unit lacks show as "?", and progress is flagged as unknown instead of passing for
  // a real 0%.
  EXPECT_EQ(bare[0].name, "P? R? C? G?");
  EXPECT_FALSE(bare[0].fractionKnown);
}

}  // namespace
}  // namespace norvalume::sources
