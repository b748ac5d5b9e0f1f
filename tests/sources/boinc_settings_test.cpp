/*
 * The [BOINC] section of the ini file is turned into hosts, a password and a project filter, and a
 * source built from them is watched as its password file changes. Host lists are either parsed
 * directly or written to an ini file in a temporary directory and loaded through the real file
 * system. Entries that cannot be used, and a value too long to read, come back through arguments
 * beside the result.
 */
#include "sources/boinc_settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "system/profile.h"
#include "temp_dir.h"

namespace norvalume::sources {
namespace {

TEST(BoincSettings, HostsWithAndWithoutPorts) {
  std::vector<std::string> rejected;
  // Blanks are trimmed and an empty entry is dropped without a word. An IPv6 address needs
  // brackets to carry a port; a bare ::1 is all address. Ports run from 1 to 65535, so 0 and 65536
  // are rejected, and the repeated farm-2:31417 appears in neither list.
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
  // Only the first line counts, without the blanks and the carriage return around it. The unnamed
  // stream closes at the end of the statement, so the text is on disk before anything reads it.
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
  // A missing password file reads as an empty password, not as a failure.
  EXPECT_EQ(ReadPasswordFile(dir.Path("missing"), *files), "");
}

TEST(BoincSettings, OneAddressUnderManySpellingsIsAskedOnce) {
  std::vector<std::string> rejected;
  const std::vector<HostAddress> hosts = ParseHosts(
      "127.0.0.1, 127.1, 127.0.1, 2130706433, 127.1:31417, Rig-2, rig-2, [0:0::1], ::1", rejected);
  // The first spelling is kept as typed. 127.1 stays in the list because its port differs, which
  // makes it another client.
  const std::vector<HostAddress> expected = {
      {"127.0.0.1", 31416}, {"127.1", 31417}, {"Rig-2", 31416}, {"0:0::1", 31416}};
  EXPECT_EQ(hosts, expected);
  EXPECT_TRUE(rejected.empty());
}

// The client restarted with a new password: the next refresh asks with it. A mark that an
// editor put before it is no part of it.
TEST(BoincSettings, APasswordFileIsReadAgainWhenItChanges) {
  testing::TempDir dir;
  const std::string ini = dir.Path("Norvalume.ini");
  const std::string passwordFile = dir.Path("gui_rpc_auth.cfg");
  // The literal is in two parts because the f of "first" is a hex digit and would otherwise be
  // taken into the escape \xBF.
  std::ofstream(passwordFile) << "\xEF\xBB\xBF"
                                 "first\n";
  std::ofstream(ini) << "[BOINC]\r\nHOSTS=h\r\nPASSWORD_FILE=" << passwordFile << "\r\n";
  const auto files = system::MakeSystemFileSystem();
  std::vector<std::string> rejected;
  std::optional<BoincSettings> settings = LoadBoincSettings(ini, *files, rejected);
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->password, "first");
  std::vector<std::string> asked;
  BoincSource source(std::move(*settings),
                     [&](const HostAddress& host, const std::string& pw, system::Deadline) {
                       asked.push_back(pw);
                       HostReport report;
                       report.condition = {host.host, host.port, HostStatus::kOk, "", false};
                       return report;
                     });
  source.Read();
  // The new text also differs from the old in length, 15 bytes against 9, so the two files are
  // unlike even if both writes get the same time.
  std::ofstream(passwordFile) << "the second one\n";
  source.Read();
  source.Read();
  EXPECT_EQ(asked, (std::vector<std::string>{"first", "the second one", "the second one"}));
}

// A farm's HOSTS longer than any path is read whole; past what can be read, it is refused, said.
TEST(BoincSettings, HostsOfAnyLengthAreReadWholeOrRefused) {
  testing::TempDir dir;
  const std::string ini = dir.Path("Norvalume.ini");
  std::string hosts;
  for (int i = 0; i < 600; ++i)
    hosts += (i == 0 ? "" : ", ") + ("rig-" + std::to_string(i) + ".farm.example:31416");
  // Makes sure that the list, 16688 characters, really is longer than a path buffer of 4096 would
  // hold.
  ASSERT_GT(hosts.size(), 4095u);
  std::ofstream(ini) << "[BOINC]\r\nHOSTS=" << hosts << "\r\n";
  const auto files = system::MakeSystemFileSystem();
  std::vector<std::string> rejected;
  // Starts as true so that the check below proves the loader clears it.
  bool tooLong = true;
  const auto settings = LoadBoincSettings(ini, *files, rejected, &tooLong);
  ASSERT_TRUE(settings);
  EXPECT_FALSE(tooLong);
  ASSERT_EQ(settings->hosts.size(), 600u);
  EXPECT_EQ(settings->hosts.back().host, "rig-599.farm.example");
  EXPECT_TRUE(rejected.empty());
  std::ofstream(ini) << "[BOINC]\r\nHOSTS=" << std::string(system::kLongestWholeValue + 1, 'h')
                     << "\r\n";
  // No settings come back for a missing HOSTS either; the flag is what tells the two apart.
  EXPECT_FALSE(LoadBoincSettings(ini, *files, rejected, &tooLong));
  EXPECT_TRUE(tooLong);
}

}  // namespace
}  // namespace norvalume::sources
