// The Linux file, profile and text layer on the real file system.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "system/file_system.h"
#include "system/profile.h"
#include "system/profile_encoding.h"
#include "system/profile_text.h"
#include "temp_dir.h"

namespace norvalume::system {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

TEST(PosixFiles, OrdinaryFileTestAndNonBlockingOpen) {
  TempDir dir;
  const auto files = MakeSystemFileSystem();
  const std::string file = dir.Write("f.txt", "x");
  ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);
  fs::create_directory(dir.Path("d"));
  fs::create_symlink(file, dir.Path("link"));
  fs::create_symlink(dir.Path("nowhere"), dir.Path("dangling"));
  EXPECT_TRUE(files->IsOrdinaryFile(file));
  EXPECT_TRUE(files->IsOrdinaryFile(dir.Path("link")));
  for (const char* name : {"fifo", "d", "dangling", "missing"}) {
    EXPECT_FALSE(files->IsOrdinaryFile(dir.Path(name))) << name;
    EXPECT_EQ(files->OpenForReading(dir.Path(name)), nullptr) << name;  // returns at once
  }
  EXPECT_FALSE(files->IsOrdinaryFile("/dev/null"));
  EXPECT_FALSE(files->IsOrdinaryFile(""));
  // Nothing there, against a test that fails: a loop of links, a name too long, a file taken as a
  // folder (which only says nothing is there).
  fs::create_symlink(dir.Path("loop2"), dir.Path("loop1"));
  fs::create_symlink(dir.Path("loop1"), dir.Path("loop2"));
  EXPECT_EQ(files->Examine(dir.Path("missing")), PathKind::kNoOrdinaryFile);
  EXPECT_EQ(files->Examine(file + "/under"), PathKind::kNoOrdinaryFile);
  EXPECT_EQ(files->Examine(dir.Path("loop1")), PathKind::kUnexaminable);
  EXPECT_EQ(files->Examine(dir.Path(std::string(300, 'n'))), PathKind::kUnexaminable);
  char buffer[4];
  EXPECT_EQ(files->OpenForReading(file)->Read(buffer, sizeof buffer), 1);
}

TEST(PosixFiles, ModificationTimeIsLocal) {
  TempDir dir;
  const auto files = MakeSystemFileSystem();
  const std::string file = dir.Write("f.txt", "x");
  ::setenv("TZ", "JST-9", 1);
  ::tzset();
  testing::SetModified(file, 946684800 + 59);  // 2000/01/01 00:00:59 UTC
  EXPECT_EQ(files->ModificationTime(file), (LocalDateTime{2000, 1, 1, 9, 0, 59}));
  testing::UseUtc();
  EXPECT_EQ(files->ModificationTime(file), (LocalDateTime{2000, 1, 1, 0, 0, 59}));
  EXPECT_EQ(files->ModificationTime(dir.Path("missing")), std::nullopt);
}

TEST(PosixFiles, ProgramFileIsBesideTheExecutable) {
  const auto files = MakeSystemFileSystem();
  const fs::path exe = fs::read_symlink("/proc/self/exe");
  EXPECT_EQ(files->ProgramFile("Norvalume.ini"), (exe.parent_path() / "Norvalume.ini").string());
}

TEST(PosixProfile, ReadCutsAtTheLongestPath) {
  TempDir dir;
  const std::string ini = dir.Write("a.ini", "[SYSTEM]\nFILE=" + std::string(5000, 'x') + "\n");
  EXPECT_EQ(ProfileRead("SYSTEM", "FILE", ini), std::string(4095, 'x'));
  EXPECT_FALSE(ProfileValueFits("SYSTEM", "FILE", ini));
  EXPECT_EQ(ProfileRead("SYSTEM", "FILE", dir.Path("missing.ini")), "");
  EXPECT_EQ(ProfileRead("SYSTEM", "FILE", dir.Path()), "");  // a directory
}

// A file is read in pieces of 64 KiB: lines, line ends and a byte-order mark cut by a piece's end
// must read as in the whole text.
TEST(PosixProfile, ReadInPiecesAsTheWholeText) {
  TempDir dir;
  constexpr std::size_t kPiece = 64 * 1024;
  const auto filler = [](std::size_t bytes) {  // comment lines, bytes long in all
    std::string text;
    while (text.size() + 40 < bytes) text += "; a comment of the user's, kept as it is\r\n";
    return text + std::string(bytes - text.size() - 2, ' ') + "\r\n";
  };
  struct Case {
    std::string name, text;
  };
  std::vector<Case> cases;
  for (std::size_t before : {kPiece - 12, kPiece - 9, kPiece - 8, kPiece - 1, kPiece, kPiece + 1}) {
    // The key line "PAUSEMIN=3" (10 bytes) and its CR LF end on either side of the piece's end.
    cases.push_back({"key at " + std::to_string(before),
                     "[SYSTEM]\r\n" + filler(before - 10) + "PAUSEMIN=3\r\nPOSX=7\r\n"});
  }
  cases.push_back({"section after a piece", filler(kPiece - 3) + "[SYSTEM]\nPAUSEMIN=4\n"});
  cases.push_back({"a line longer than three pieces",
                   "[SYSTEM]\rFILE=" + std::string(3 * kPiece, 'p') + "\rPAUSEMIN=5"});
  cases.push_back({"second section of the name",
                   "\xEF\xBB\xBF[system]\n" + filler(kPiece) + "[SYSTEM]\nPAUSEMIN=6\n"});
  cases.push_back({"no section", filler(2 * kPiece)});
  cases.push_back({"tiny", "["});
  for (const Case& c : cases) {
    const std::string ini = dir.Write("pieces.ini", c.text);
    for (const char* key : {"PAUSEMIN", "POSX", "FILE", "MISSING"}) {
      std::string whole = ProfileTextRead(c.text, "SYSTEM", key, "fallback");
      if (whole.size() > ProfileValueLimit()) whole.resize(ProfileValueLimit());
      EXPECT_EQ(ProfileRead("SYSTEM", key, ini, "fallback"), whole) << c.name << " " << key;
    }
    EXPECT_EQ(ProfileValueFits("SYSTEM", "FILE", ini),
              ProfileTextRead(c.text, "SYSTEM", "FILE").size() <= ProfileValueLimit())
        << c.name;
  }
}

TEST(PosixProfile, WriteReplacesKeepingModeAndLinks) {
  TempDir dir;
  const std::string ini = dir.Write("real.ini", "[SYSTEM]\nA=1\n");
  ::chmod(ini.c_str(), 0640);
  fs::create_symlink("real.ini", dir.Path("link.ini"));
  ASSERT_TRUE(ProfileWrite("SYSTEM", "A", "2", dir.Path("link.ini")));
  EXPECT_TRUE(fs::is_symlink(dir.Path("link.ini")));
  EXPECT_EQ(TempDir::Contents(ini), "[SYSTEM]\nA=2\n");
  struct stat st {};
  ::stat(ini.c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);
  // A missing file is created.
  ASSERT_TRUE(ProfileWrite("SYSTEM", "A", "1", dir.Path("new.ini")));
  EXPECT_EQ(TempDir::Contents(dir.Path("new.ini")), "[SYSTEM]\r\nA=1\r\n");
}

// A link in a folder others may write, or another user's link, could point anywhere the user may
// write (a .bashrc): not followed, and neither file is touched.
TEST(PosixProfile, LinksOthersCouldHavePlantedAreNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  TempDir dir;
  const std::string victim = dir.Write("bashrc", "export PATH\n");
  fs::create_directory(dir.Path("shared"));
  ASSERT_EQ(::chmod(dir.Path("shared").c_str(), 01777), 0);
  fs::create_symlink(victim, dir.Path("shared/Norvalume.ini"));
  fs::create_directory(dir.Path("mine"));
  ASSERT_EQ(::chmod(dir.Path("mine").c_str(), 0755), 0);
  fs::create_symlink(victim, dir.Path("mine/Norvalume.ini"));
  ASSERT_EQ(::lchown(dir.Path("mine/Norvalume.ini").c_str(), 65534, 65534), 0);  // nobody's link
  for (const char* link : {"shared/Norvalume.ini", "mine/Norvalume.ini"}) {
    EXPECT_FALSE(ProfileWriteAll("SYSTEM", {{"POSX", "1"}}, dir.Path(link))) << link;
    EXPECT_TRUE(fs::is_symlink(dir.Path(link))) << link;
  }
  EXPECT_EQ(TempDir::Contents(victim), "export PATH\n");
  // The user's own link in the user's own folder is followed, as before.
  ASSERT_EQ(::lchown(dir.Path("mine/Norvalume.ini").c_str(), ::getuid(), ::getgid()), 0);
  EXPECT_TRUE(ProfileWriteAll("SYSTEM", {{"POSX", "1"}}, dir.Path("mine/Norvalume.ini")));
  EXPECT_EQ(TempDir::Contents(victim), "export PATH\n[SYSTEM]\nPOSX=1\n");
}

// A settings file as Notepad writes it, UTF-16 with its mark: read, and saved as UTF-16 again.
TEST(PosixProfile, Utf16FilesAreReadAndSavedAsUtf16) {
  TempDir dir;
  for (const ProfileEncoding encoding : {ProfileEncoding::kUtf16Le, ProfileEncoding::kUtf16Be}) {
    const std::string ini = dir.Write(
        "u.ini",
        EncodeProfileFile("; メモ\r\n[SYSTEM]\r\nPAUSEMIN=3\r\nFILE=/データ/s.txt\r\n", encoding));
    EXPECT_EQ(ProfileRead("SYSTEM", "FILE", ini), "/データ/s.txt");
    EXPECT_EQ(ProfileRead("SYSTEM", "PAUSEMIN", ini), "3");
    ASSERT_TRUE(ProfileWriteAll("SYSTEM", {{"POSX", "1500"}, {"FILE", "/データ/t.txt"}}, ini));
    const ProfileFileText saved = DecodeProfileFile(TempDir::Contents(ini));
    EXPECT_EQ(saved.encoding, encoding);
    EXPECT_EQ(saved.text,
              "; メモ\r\n[SYSTEM]\r\nPAUSEMIN=3\r\nFILE=/データ/t.txt\r\nPOSX=1500\r\n");
  }
}

// What saves cut short by a kill leave beside the file, and what merely looks like it.
TEST(PosixFiles, LeftoverTemporariesOfOursAloneAreRemoved) {
  TempDir dir;
  const std::string ini = dir.Write("Norvalume.ini", "[SYSTEM]\n");
  dir.Write(".Norvalume.ini.a1B2c3", "[SYSTEM]\nPOSX=");  // ours
  dir.Write(".Norvalume.ini.a1B2c", "not ours: five letters");
  dir.Write(".Other.ini.a1B2c3", "another file's");
  dir.Write("target", "a link's target");
  fs::create_symlink("target", dir.Path(".Norvalume.ini.Link00"));
  fs::create_directory(dir.Path(".Norvalume.ini.Dir000"));
  const bool root = ::geteuid() == 0;
  if (root) {
    dir.Write(".Norvalume.ini.nobody", "another user's");
    ASSERT_EQ(::chown(dir.Path(".Norvalume.ini.nobody").c_str(), 65534, 65534), 0);
  }
  MakeSystemFileSystem()->RecoverInterruptedSaves(ini);
  EXPECT_FALSE(fs::exists(dir.Path(".Norvalume.ini.a1B2c3")));
  for (const char* kept : {"Norvalume.ini", ".Norvalume.ini.a1B2c", ".Other.ini.a1B2c3", "target",
                           ".Norvalume.ini.Link00", ".Norvalume.ini.Dir000"})
    EXPECT_TRUE(fs::exists(fs::symlink_status(dir.Path(kept)))) << kept;
  if (root) {
    EXPECT_TRUE(fs::exists(dir.Path(".Norvalume.ini.nobody")));
  }
}

TEST(PosixProfile, FailedWritesLeaveTheFileAlone) {
  TempDir dir;
  const std::string ini = dir.Write("ro.ini", "[SYSTEM]\nA=1\n");
  ::chmod(ini.c_str(), 0444);
  EXPECT_FALSE(ProfileWrite("SYSTEM", "A", "2", ini));
  EXPECT_EQ(TempDir::Contents(ini), "[SYSTEM]\nA=1\n");
  EXPECT_FALSE(ProfileWrite("SYSTEM", "A", "2", dir.Path("no/such/dir.ini")));
  EXPECT_FALSE(ProfileWrite("SYSTEM", "A", "2", dir.Path()));
  ASSERT_EQ(::mkfifo(dir.Path("fifo.ini").c_str(), 0600), 0);
  EXPECT_FALSE(ProfileWrite("SYSTEM", "A", "2", dir.Path("fifo.ini")));  // and does not block
  EXPECT_TRUE(fs::is_fifo(dir.Path("fifo.ini")));
}

TEST(PosixProfile, OneValueThatCannotBeWrittenDoesNotStopTheOthers) {
  TempDir dir;
  const std::string ini = dir.Write("a.ini", "[SYSTEM]\nPOSX=1\n");
  EXPECT_FALSE(ProfileWriteAll(
      "SYSTEM", {{"POSX", "2"}, {"FILE", "a\nBGFILE=/evil"}, {"PAUSEMIN", "5"}}, ini));
  EXPECT_EQ(TempDir::Contents(ini), "[SYSTEM]\nPOSX=2\nPAUSEMIN=5\n");
}

// A user who may write the file but not its folder (a shared folder): no temporary file can be
// made there, so the file is written in place, keeping its hard links.
TEST(PosixProfile, FolderNotWritableButTheFileIs) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  TempDir dir;
  const std::string ini = dir.Write("shared.ini", "; mine\n[SYSTEM]\nPOSX=1\n");
  fs::create_hard_link(ini, dir.Path("link.ini"));
  constexpr uid_t kNobody = 65534;
  ASSERT_EQ(::chown(ini.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);  // root's folder: nobody may not create in it
  const pid_t child = ::fork();
  if (child == 0) {
    const bool ok = ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 &&
                    ProfileWriteAll("SYSTEM", {{"POSX", "3000"}, {"FILE", "/data/s.txt"}}, ini);
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(TempDir::Contents(ini), "; mine\n[SYSTEM]\nPOSX=3000\nFILE=/data/s.txt\n");
  EXPECT_EQ(TempDir::Contents(dir.Path("link.ini")), TempDir::Contents(ini));  // still one file
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);
}

// One file, however its path is spelt: the single-instance key is taken from this.
TEST(PosixFiles, EverySpellingOfAPathIsOneFile) {
  TempDir dir;
  fs::create_directory(dir.Path("D"));
  const std::string ini = dir.Write("D/Norvalume.ini", "[SYSTEM]\n");
  fs::create_symlink(dir.Path("D"), dir.Path("L"));
  const auto files = MakeSystemFileSystem();
  const std::string identity = files->FileIdentity(ini);
  const fs::path before = fs::current_path();
  fs::current_path(dir.Path("D"));
  for (const std::string& spelling : {dir.Path("D/./Norvalume.ini"), dir.Path("D//Norvalume.ini"),
                                      dir.Path("D/../D/Norvalume.ini"), dir.Path("L/Norvalume.ini"),
                                      std::string("Norvalume.ini")})
    EXPECT_EQ(files->FileIdentity(spelling), identity) << spelling;
  // A file not made yet, through its folder's spellings alike; another file is another.
  EXPECT_EQ(files->FileIdentity("new.ini"), files->FileIdentity(dir.Path("L/../D/new.ini")));
  EXPECT_NE(files->FileIdentity("new.ini"), identity);
  fs::current_path(before);
}

}  // namespace
}  // namespace norvalume::system
