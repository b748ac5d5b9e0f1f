// The Windows file system's existence test: what is there, what is not, what cannot be told.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "system/file_system.h"
#include "temp_dir.h"

namespace norvalume::system {
namespace {

TEST(Win32Files, ExamineTellsMissingFromUnexaminable) {
  testing::TempDir dir;
  const auto files = MakeSystemFileSystem();
  const std::string file = dir.Write("skin.gif", "GIF89a");
  struct Case {
    std::string path;
    PathKind expected;
  };
  // A directory shares its answer with a missing file, and so does a path whose parent folder is
  // missing. The wildcard rows would match skin.gif as patterns, yet must not be taken for it or
  // for missing. The last row needs a machine with no drive Q:.
  const Case cases[] = {
      {file, PathKind::kOrdinaryFile},
      {dir.Path(), PathKind::kNoOrdinaryFile},
      {dir.Path("missing.gif"), PathKind::kNoOrdinaryFile},
      {dir.Path("missing\\skin.gif"), PathKind::kNoOrdinaryFile},
      {dir.Path("*.gif"), PathKind::kUnexaminable},
      {dir.Path("sk?n.gif"), PathKind::kUnexaminable},
      {"Q:\\no drive\\skin.gif", PathKind::kUnexaminable},
  };
  for (const Case& c : cases) EXPECT_EQ(files->Examine(c.path), c.expected) << c.path;
}

// One file, however its path is spelt: the single-instance key is taken from this.
TEST(Win32Files, EverySpellingOfAPathIsOneFile) {
  testing::TempDir dir;
  // Write creates no folders and reports no failure, so D has to exist first.
  std::filesystem::create_directory(dir.Path("D"));
  const std::string ini = dir.Write("D/Norvalume.ini", "[SYSTEM]\r\n");
  const auto files = MakeSystemFileSystem();
  const std::string identity = files->FileIdentity(ini);
  for (const std::string& spelling : {dir.Path("D/./Norvalume.ini"), dir.Path("D\\Norvalume.ini"),
                                      dir.Path("D/../D/norvalume.INI")})
    EXPECT_EQ(files->FileIdentity(spelling), identity) << spelling;
  // new.ini is never created, so letter case and "." must be evened out for a file not on disk
  // too.
  EXPECT_EQ(files->FileIdentity(dir.Path("D/new.ini")),
            files->FileIdentity(dir.Path("d/./NEW.ini")));
  // Without this, an identity that is the same for every path would pass the checks above.
  EXPECT_NE(files->FileIdentity(dir.Path("D/new.ini")), identity);
}

}  // namespace
}  // namespace norvalume::system
