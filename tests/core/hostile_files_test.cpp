// Files no client writes, read through the real file system: none may crash, hang, or take memory
// out of proportion to what it holds.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <string>

#include "core/catalogue.h"
#include "core/state_file.h"
#include "settings/settings.h"
#include "system/profile.h"
#include "temp_dir.h"

namespace norvalume {
namespace {

using testing::TempDir;

long PeakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

WorkUnit ReadState(const TempDir& dir, const std::string& content) {
  const auto files = system::MakeSystemFileSystem();
  return ReadStateFile(dir.Write("state.txt", content), *files, {});
}

TEST(HostileFiles, OneLineOf50MegabytesWithNoLineEnd) {
  TempDir dir;
  const long before = PeakKiB();
  const WorkUnit r = ReadState(dir, "cpu=1 " + std::string(50 << 20, 'x') + " prog=0.5");
  EXPECT_EQ(ProgressValue(r.progress),
            1.0);  // "cpu…prog…": a progress line, its value after the first "="
  EXPECT_LT(PeakKiB() - before, 4 * (50 << 10));  // the line, the buffer, no more
}

TEST(HostileFiles, OddBytes) {
  TempDir dir;
  const struct {
    std::string content;
    double progress;
    double cpu;
  } cases[] = {
      {"prog=0.25\r" + std::string(100000, '\n') + "cpu=3600\r", 0.25,
       3600},  // 100,000 LFs in one CR line
      {std::string("prog=0.5\0\0cpu\0=7", 17) + "\n" + std::string("\0cpu=8\0", 7), 0.5, 8},
      {"\xff\xfe\x80prog=0.75\xc3\x28\n\xe3\x81"
       "cpu=9\xf0\x90\n",
       0.75, 9},  // not UTF-8
      {"\x83\x76\x83\x8d\x83\x4f"
       "prog=0.125\n\x82\xa0"
       "cpu=4\n",
       0.125, 4},                                             // Shift-JIS bytes
      {"prog=" + std::string(400, '9') + "\ncpu=1\n", 0, 1},  // beyond a double
      {"prog=1e999\ncpu=1e-999\n", 0, 0},
      {"prog=" + std::string(100000, ' ') + "0.5\n", 0.5, 0},
  };
  for (const auto& c : cases) {
    const WorkUnit r = ReadState(dir, c.content);
    EXPECT_EQ(ProgressValue(r.progress), c.progress) << c.content.substr(0, 40);
    EXPECT_EQ(r.cpuSeconds, c.cpu) << c.content.substr(0, 40);
    const std::string finish =
        FinishTimeText(r, dir.Path("state.txt"), *system::MakeSystemFileSystem());
    EXPECT_EQ(finish.size(),
              c.progress != 0 && c.cpu != 0 ? 16u : Say(Text::kCannotCalculate).size())
        << finish;
  }
}

TEST(HostileFiles, SettingsFiles) {
  TempDir dir;
  const std::string ini = dir.Path("Norvalume.ini");
  // Ten megabytes of other sections before ours.
  std::string big;
  for (int i = 0; big.size() < (10u << 20); ++i)
    big += "[S" + std::to_string(i) + "]\r\nKEY=" + std::string(64, 'v') + "\r\n";
  dir.Write("Norvalume.ini",
            big + "[SYSTEM]\r\nPAUSEMIN=3\r\nFILE=" + std::string(100000, 'f') + "\r\n");
  EXPECT_EQ(ReadSetting(ini, "SYSTEM", "PAUSEMIN"), "3");
  EXPECT_EQ(ReadSetting(ini, "SYSTEM", "FILE"), std::string(system::ProfileValueLimit(), 'f'));
  EXPECT_TRUE(WriteSetting(ini, "SYSTEM", "POSX", "15"));
  EXPECT_EQ(TempDir::Contents(ini).substr(0, big.size()), big);
  // A directory where the settings file should be.
  std::filesystem::remove(ini);
  std::filesystem::create_directory(ini);
  EXPECT_EQ(ReadSetting(ini, "SYSTEM", "PAUSEMIN"), "");
  EXPECT_FALSE(WriteSetting(ini, "SYSTEM", "POSX", "15"));
  EXPECT_TRUE(std::filesystem::is_directory(ini));
}

}  // namespace
}  // namespace norvalume
