#include "core/state_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/number_text.h"
#include "fake_file_system.h"

namespace norvalume {
namespace {

using system::LocalDateTime;
using testing::FakeFileSystem;

constexpr const char* kPath = "/data/state.txt";

class StateFileTest : public ::testing::Test {
 protected:
  WorkUnit Read(const std::string& content, WorkUnit before = {}) {
    fs.files[kPath].content = content;
    return ReadStateFile(kPath, fs, before);
  }
  FakeFileSystem fs;
};

TEST(SplitString, PiecesBetweenDelimiters) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitString("abc", '\n'), V{"abc"});
  EXPECT_EQ(SplitString("", '\n'), V{""});
  EXPECT_EQ(SplitString("a\n", '\n'), (V{"a", ""}));
  EXPECT_EQ(SplitString("\na", '\n'), (V{"", "a"}));
  EXPECT_EQ(SplitString("a\n\nb", '\n'), (V{"a", "", "b"}));
  EXPECT_EQ(SplitString(std::string(255, '\n'), '\n').size(), 256u);
  // Beyond 256 pieces and past position 32767 nothing is lost.
  EXPECT_EQ(SplitString(std::string(100000, '\n'), '\n').size(), 100001u);
  const std::vector<std::string> far = SplitString(std::string(40000, 'x') + "\ntail", '\n');
  ASSERT_EQ(far.size(), 2u);
  EXPECT_EQ(far[1], "tail");
}

TEST_F(StateFileTest, EveryLineEndAndOrderReadsAlike) {
  for (const char* eol : {"\r\n", "\n", "\r"}) {
    for (bool finalEol : {true, false}) {
      for (bool progFirst : {true, false}) {
        const std::string a = progFirst ? "prog=0.25" : "cpu=3600";
        const std::string b = progFirst ? "cpu=3600" : "prog=0.25";
        const WorkUnit r = Read(a + eol + b + (finalEol ? eol : ""));
        EXPECT_EQ(ProgressValue(r.progress), 0.25) << finalEol << progFirst;
        EXPECT_EQ(r.cpuSeconds, 3600);
        EXPECT_TRUE(std::holds_alternative<double>(r.progress));
      }
    }
  }
  // Mixed line ends, and LF inside a CR-ended line.
  const WorkUnit mixed = Read("x=1\rprog=0.1\ncpu=5\r\nprog=0.3\rnoise\n\rcpu=7");
  EXPECT_EQ(ProgressValue(mixed.progress), 0.3);
  EXPECT_EQ(mixed.cpuSeconds, 7);
}

TEST_F(StateFileTest, SingleLines) {
  const struct {
    const char* line;
    std::optional<double> progress;  // nullopt: unchanged
    std::optional<double> cpu;
  } cases[] = {
      {"prog=0.25", 0.25, {}},
      {"PROG=0.5", 0.5, {}},
      {"Prog=0.5", 0.5, {}},
      {"CPU=10", {}, 10},
      {"Cpu=10", {}, 10},
      {"progress=0.5", 0.5, {}},
      {"cpu_time=7", {}, 7},
      {"cpu_prog=7", 7, {}},
      {"prog 0.5", 0, {}},
      {"prog=0.5=1", 0.5, {}},
      {"prog=", 0, {}},
      {"prog= 0.5", 0.5, {}},
      {"cpu=36 00", {}, 3600},
      {"prog=.5", 0.5, {}},
      {"prog=0,5", 0, {}},
      {"prog=2.5E-1", 0.25, {}},
      {"cpu=12.5s", {}, 12.5},
      {"prog=abc", 0, {}},
      {"", {}, {}},
      {"name=x", {}, {}},
      {"  xPrOgx = 0.75", 0.75, {}},
      {"prog=1e999", 0, {}},
      {"pro g=1", {}, {}},
      {"c pu=1", {}, {}},
  };
  for (const auto& c : cases) {
    WorkUnit before;
    before.progress = 0.9;
    before.cpuSeconds = 99;
    const WorkUnit r = Read(c.line, before);
    EXPECT_EQ(ProgressValue(r.progress), c.progress.value_or(0.9)) << c.line;
    EXPECT_EQ(r.cpuSeconds, c.cpu.value_or(99)) << c.line;
  }
}

TEST_F(StateFileTest, LastLineOfAKindWins) {
  const WorkUnit r = Read("prog=0.1\ncpu=1\nprog=0.2\ncpu=2\n");
  EXPECT_EQ(ProgressValue(r.progress), 0.2);
  EXPECT_EQ(r.cpuSeconds, 2);
}

TEST_F(StateFileTest, WordsAndLinesAcrossReadBoundaries) {
  // The reader is fed one byte at a time, then in odd chunks: nothing may depend on where a read
  // ends.
  const std::string content =
      std::string(300000, 'x') + "\nnoise p\nxpr\nprog=0.625\r\ncpu=4" + "2\rc";
  for (std::size_t chunk : {1u, 3u, 4096u, 262143u}) {
    fs.files[kPath].chunk = chunk;
    const WorkUnit r = Read(content);
    EXPECT_EQ(ProgressValue(r.progress), 0.625) << chunk;
    EXPECT_EQ(r.cpuSeconds, 42) << chunk;
  }
  // A progress line longer than the read buffer, its value far from its word.
  const WorkUnit longLine =
      Read("prog" + std::string(600000, ' ') + "=" + std::string(600000, ' ') + "0.5");
  EXPECT_EQ(ProgressValue(longLine.progress), 0.5);
  // The value's "=" before the word, the line's end several reads after it.
  const WorkUnit before = Read("cpu=1\nx=0.75 prog" + std::string(700000, ' ') + "\ncpu=2");
  EXPECT_EQ(ProgressValue(before.progress), 0.75);
  EXPECT_EQ(before.cpuSeconds, 2);
}

TEST_F(StateFileTest, LinesBeyondAMegabyteAreTakenInPieces) {
  const std::string digits(3 << 20, '5'), junk(3 << 20, 'x'), spaces(2 << 20, ' ');
  std::string wide;
  for (int i = 0; i < 700000; ++i) wide += "\xe3\x81\x82";  // not ASCII: taken through the codec
  const struct {
    std::string content;
    double progress, cpu;
  } cases[] = {
      {"cpu=5\r\nprog=0." + digits, ParseNumber("0." + digits), 5},
      {junk + " prog=0.25\r\ncpu=7", 0.25, 7},
      {"prog=0.5\r\n" + junk + "\r\ncpu=3", 0.5, 3},
      {"prog=0.5\r\n" + spaces + "cpu" + spaces + "=  12\r\n", 0.5, 12},
      {"cpu=1\nx=0.75 " + junk + " prog", 0.75, 1},
      {"prog=0.5\r\n" + wide + " cpu=9" + wide, 0.5, 9},
      {"prog=0.5\r\nprog=" + junk + "\ncpu=2", 0, 2},  // no number after "=": zero
  };
  for (const auto& c : cases) {
    for (std::size_t chunk : {0u, 4096u}) {
      fs.files[kPath].chunk = chunk;
      const WorkUnit r = Read(c.content);
      EXPECT_EQ(ProgressValue(r.progress), c.progress) << c.content.substr(0, 12) << " " << chunk;
      EXPECT_EQ(r.cpuSeconds, c.cpu) << c.content.substr(0, 12) << " " << chunk;
    }
  }
}

// Read from the end in blocks of any size, a file gives what the forward pass gives: line ends
// and words across block edges, CR LF split between blocks, long lines, no progress line.
TEST_F(StateFileTest, FromTheEndAsForwards) {
  const std::string longLine = "x=" + std::string(5000, 'y') + " prog=0.9";
  const std::string contents[] = {
      "ncfft=458752\r\ncpu=21947.25\r\nprog=0.631873\r\nbs_power=21.4\r\n",
      "prog=0.1\ncpu=1\nprog=0.2\ncpu=2\n",
      "cpu=1\r\nprog=0.5\r\n\r\ncpu=2\rprog=0.75",
      "x=1\rprog=0.1\ncpu=5\r\nprog=0.3\rnoise\n\rcpu=7",
      "PROG=0.4\r\nCpU=9\n",
      "cpu=3 prog=0.6\ncpu=4",  // a line with both words is a progress line
      "cpu=1\n" + longLine + "\ncpu=2\n",
      "cpu=5\nnothing\n",  // no progress line: read forwards
      "prog=0.7",
      "\xE3\x83\x97prog=0.2\ncpu=\xE3\x81\x82"
      "3\n",
      "",
      "\r\n\r\n",
  };
  for (const std::string& content : contents) {
    fs.files[kPath].content = content;
    const WorkUnit forwards = ReadStateFileForwards(kPath, fs, {0.9, 99});
    for (const std::size_t block : {1u, 2u, 3u, 4u, 5u, 7u, 13u, 64u, 65536u}) {
      const WorkUnit tail = ReadStateFile(kPath, fs, {0.9, 99}, block);
      EXPECT_EQ(tail.progress, forwards.progress) << content.substr(0, 40) << " / " << block;
      EXPECT_EQ(tail.cpuSeconds, forwards.cpuSeconds) << content.substr(0, 40) << " / " << block;
    }
  }
}

TEST_F(StateFileTest, FromTheEndFallsBackToForwards) {
  // A reader that cannot tell its size, and a file that grows while it is read from the end.
  const struct {
    bool sizeKnown;
    int growsAfterReads;
    const char* content;
    const char* grownBy;
    double progress;
  } cases[] = {
      {false, -1, "prog=0.1\ncpu=1\nprog=0.2\n", "", 0.2},
      {true, 0, "cpu=1\nprog=0.3\n", "", 0.3},  // doubled: forwards, the last line is still 0.3
      {true, 0, "cpu=1\nprog=0.3\n", "prog=0.4\n", 0.4},  // the tail read was no longer the end
  };
  for (const auto& c : cases) {
    fs.files[kPath] = {};
    fs.files[kPath].content = c.content;
    fs.files[kPath].sizeKnown = c.sizeKnown;
    fs.files[kPath].growsAfterReads = c.growsAfterReads;
    fs.files[kPath].grownBy = c.grownBy;
    EXPECT_EQ(ProgressValue(ReadStateFile(kPath, fs, {}, 4).progress), c.progress) << c.content;
  }
}

TEST_F(StateFileTest, NoFileGivesIntegerZero) {
  WorkUnit r{0.3, 10};
  r = ReadStateFile("/missing", fs, r);
  ASSERT_TRUE(std::holds_alternative<std::int16_t>(r.progress));
  EXPECT_EQ(std::get<std::int16_t>(r.progress), 0);
  EXPECT_EQ(r.cpuSeconds, 0);
  // A directory (or FIFO) at the path is no ordinary file either.
  fs.files["/dir"].ordinary = false;
  r.progress = 0.3;
  r = ReadStateFile("/dir", fs, r);
  EXPECT_TRUE(std::holds_alternative<std::int16_t>(r.progress));
}

TEST_F(StateFileTest, FilesThatGiveNothingKeepTheValues) {
  const WorkUnit before{0.3, 50};
  for (const char* content : {"", "name=x\r\n\r\n"}) {
    const WorkUnit r = Read(content, before);
    EXPECT_EQ(ProgressValue(r.progress), 0.3);
    EXPECT_EQ(r.cpuSeconds, 50);
  }
  fs.files[kPath].openFails = true;
  WorkUnit locked = Read("prog=0.9\ncpu=1\n", before);
  EXPECT_EQ(ProgressValue(locked.progress), 0.3);
  fs.files[kPath].openFails = false;
  fs.files[kPath].failAfter = 10;  // the read fails after the first line
  WorkUnit broken = Read("prog=0.9\ncpu=1\nprog=0.95\n", before);
  EXPECT_EQ(ProgressValue(broken.progress), 0.3);
  EXPECT_EQ(broken.cpuSeconds, 50);
  // At start-up a file without a progress line leaves the progress empty.
  fs.files[kPath].failAfter = -1;
  EXPECT_TRUE(std::holds_alternative<std::monostate>(Read("cpu=5").progress));
}

struct FinishCase {
  Progress progress;
  double cpu;
  LocalDateTime modified;
  const char* expected;
};

TEST_F(StateFileTest, FinishTime) {
  const LocalDateTime y2k{2000, 1, 1, 0, 0, 0};
  const FinishCase cases[] = {
      {0.25, 3600, y2k, "2000/01/01 03:00"},
      {0.4, 1000.3, {2000, 1, 1, 23, 50, 10}, "2000/01/02 00:15"},
      {1.0, 3600, {2000, 1, 1, 12, 34, 59}, "2000/01/01 12:34"},
      {2.0, 3600, y2k, "1999/12/31 23:30"},
      {-1.0, 10, y2k, "1999/12/31 23:59"},
      {0.5, 10800.5, y2k, "2000/01/01 03:00"},
      {Progress{0.5}, 59.0, {1999, 12, 31, 23, 59, 30}, "2000/01/01 00:00"},
      {0.5, 86400.0 * 366, {2000, 1, 31, 0, 0, 0}, "2001/01/31 00:00"},
      {0.5, 60, {2000, 2, 28, 23, 59, 0}, "2000/02/29 00:00"},
      {Progress{}, 3600, y2k, "Can't calculation"},
      {Progress{std::int16_t{0}}, 3600, y2k, "Can't calculation"},
      {0.0, 3600, y2k, "Can't calculation"},
      {0.5, 0.0, y2k, "Can't calculation"},
      {1e-7, 3600, y2k, "Can't calculation"},                  // beyond 32-bit seconds
      {1e-310, 3600, y2k, "Can't calculation"},                // the quotient is infinite
      {0.5, 2e9, {9990, 1, 1, 0, 0, 0}, "Can't calculation"},  // past year 9999
  };
  for (const FinishCase& c : cases) {
    fs.files[kPath].modified = c.modified;
    const WorkUnit unit{c.progress, c.cpu};
    EXPECT_EQ(FinishTimeText(unit, kPath, fs), c.expected)
        << ProgressValue(c.progress) << " " << c.cpu;
  }
}

TEST_F(StateFileTest, FinishTimeTiesAndAVanishedFile) {
  WorkUnit r;
  // progress 0.5 makes remaining = cpu; the second of the base time shows which way a tie went.
  r.progress = 0.5;
  fs.files[kPath].modified = {2000, 1, 1, 0, 0, 59};
  r.cpuSeconds = 10800.5;  // 10800 s: 03:00:59; 10801 s would be 03:01:00
  EXPECT_EQ(FinishTimeText(r, kPath, fs), "2000/01/01 03:00");
  fs.files[kPath].modified = {2000, 1, 1, 0, 0, 58};
  r.cpuSeconds = 10801.5;  // 10802 s: 03:01:00; 10801 s would be 03:00:59
  EXPECT_EQ(FinishTimeText(r, kPath, fs), "2000/01/01 03:01");
  fs.files[kPath].timeGone = true;
  EXPECT_EQ(FinishTimeText(r, kPath, fs), "Can't calculation");
}

TEST(AddSeconds, CalendarCarries) {
  EXPECT_EQ(AddSeconds({2000, 12, 31, 23, 59, 59}, 1), (LocalDateTime{2001, 1, 1, 0, 0, 0}));
  EXPECT_EQ(AddSeconds({2001, 3, 1, 0, 0, 0}, -1), (LocalDateTime{2001, 2, 28, 23, 59, 59}));
  EXPECT_EQ(AddSeconds({2024, 2, 28, 12, 0, 0}, 86400), (LocalDateTime{2024, 2, 29, 12, 0, 0}));
  EXPECT_EQ(AddSeconds({2000, 1, 1, 0, 0, 0}, 2147483647), (LocalDateTime{2068, 1, 19, 3, 14, 7}));
  EXPECT_EQ(AddSeconds({2000, 1, 1, 0, 0, 0}, -2147483648LL),
            (LocalDateTime{1931, 12, 13, 20, 45, 52}));
}

TEST(FormatFinishTime, PatternAndRange) {
  EXPECT_EQ(FormatFinishTime({2000, 1, 2, 0, 15, 10}), "2000/01/02 00:15");
  EXPECT_EQ(FormatFinishTime({9999, 12, 31, 23, 59, 59}), "9999/12/31 23:59");
  EXPECT_EQ(FormatFinishTime({10000, 1, 1, 0, 0, 0}), std::nullopt);
  EXPECT_EQ(FormatFinishTime({99, 12, 31, 0, 0, 0}), std::nullopt);
}

}  // namespace
}  // namespace norvalume
