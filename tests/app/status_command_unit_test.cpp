#include "app/status_command.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_file_system.h"

namespace norvalume {
namespace {

// The output of one run over an in-memory state file; the process test covers the real files.
TEST(StatusCommand, ExtremeProgressValuesGiveDefinedTexts) {
  testing::FakeFileSystem files;
  const struct {
    const char* content;
    const char* expected;
  } cases[] = {
      {"prog=12.5\ncpu=3600\n",
       "1250.000%\n1250\n[FinTime:1999/12/31 23:04][Now:1250.%]\nFin: 1999/12/31 23:04\n"},
      {"prog=1e300\ncpu=1\n", nullptr},
      {"prog=-1e300\ncpu=1\n", nullptr},
  };
  for (const auto& c : cases) {
    files.files["/s"].content = c.content;
    std::string out, err;
    EXPECT_EQ(RunStatusCommand({"/s"}, files, out, err), 0);
    if (c.expected != nullptr) {
      EXPECT_EQ(out, c.expected);
    } else {
      // A progress beyond single precision: an infinite bar value, never undefined behaviour.
      EXPECT_NE(out.find("inf\n[FinTime:"), std::string::npos) << out;
    }
  }
}

// --follow: each refresh written as it comes, the file read anew after each wait, until the
// output is gone.
TEST(StatusCommand, FollowWritesEveryRefreshUntilTheOutputIsGone) {
  testing::FakeFileSystem files;
  files.files["/s"].content = "prog=0.25\ncpu=3600\n";
  std::vector<std::string> written;
  std::vector<int> waits;
  const StatusFollower follower{[&](std::string& out, std::string& err) {
                                  written.push_back(out);
                                  out.clear();
                                  err.clear();
                                  return written.size() <
                                         3;  // the reader goes away after the third
                                },
                                [&](int minutes) {
                                  waits.push_back(minutes);
                                  files.files["/s"].content = "prog=0.5\ncpu=3600\n";
                                }};
  std::string out, err;
  EXPECT_EQ(RunStatusCommand({"--follow", "--json", "/s"}, files, out, err, follower), 1);
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(written[0].rfind("{\"text\": \"25.000%\"", 0), 0u) << written[0];
  EXPECT_EQ(written[1].rfind("{\"text\": \"50.000%\"", 0), 0u) << written[1];
  EXPECT_EQ(waits, (std::vector<int>{10, 10}));
  // Without --follow, one refresh and no wait.
  written.clear();
  EXPECT_EQ(RunStatusCommand({"/s"}, files, out, err, follower), 0);
  EXPECT_TRUE(written.empty());
  EXPECT_EQ(out.substr(0, 8), "50.000%\n");
}

}  // namespace
}  // namespace norvalume
