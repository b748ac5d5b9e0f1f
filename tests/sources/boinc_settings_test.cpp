#include "sources/boinc_settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "temp_dir.h"

namespace norvalume::sources {
namespace {

TEST(BoincSettings, HostsWithAndWithoutPorts) {
  std::vector<std::string> rejected;
  const std::vector<HostAddress> hosts = ParseHosts(
      " localhost, farm-2:31417 ,[::1]:31418, [fe80::1], ::1, 10.0.0.7:1, , bad:port, x:0, "
      "y:65536, [::1, farm-2:31417",
      rejected);
  const std::vector<HostAddress> expected = {{"localhost", 31416}, {"farm-2", 31417},
                                             {"::1", 31418},       {"fe80::1", 31416},
                                             {"::1", 31416},       {"10.0.0.7", 1}};
  EXPECT_EQ(hosts, expected);
  EXPECT_EQ(rejected, (std::vector<std::string>{"bad:port", "x:0", "y:65536", "[::1"}));
}

TEST(BoincSettings, TheSectionAndItsPasswordFile) {
  testing::TempDir dir;
  const std::string ini = dir.Path("Norvalume.ini");
  const std::string passwordFile = dir.Path("auth.cfg");
  std::ofstream(passwordFile) << "  s3cret \r\nsecond line\n";
  std::ofstream(ini) << "[SYSTEM]\r\nFILE=x\r\n[BOINC]\r\nHOSTS=localhost\r\nPASSWORD_FILE="
                     << passwordFile << "\r\nPROJECT=alpha\r\n";
  const auto files = system::MakeSystemFileSystem();
  std::vector<std::string> rejected;
  const auto settings = LoadBoincSettings(ini, *files, rejected);
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->hosts, (std::vector<HostAddress>{{"localhost", 31416}}));
  EXPECT_EQ(settings->password, "s3cret");
  EXPECT_EQ(settings->projectFilter, "alpha");
  // No HOSTS, or an empty one: the classic state file is watched.
  std::ofstream(ini) << "[SYSTEM]\r\n[BOINC]\r\nHOSTS=\r\n";
  EXPECT_FALSE(LoadBoincSettings(ini, *files, rejected));
  EXPECT_EQ(ReadPasswordFile(dir.Path("missing"), *files), "");
}

}  // namespace
}  // namespace norvalume::sources
