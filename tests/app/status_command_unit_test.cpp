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

}  // namespace
}  // namespace norvalume
