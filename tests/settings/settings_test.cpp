#include "settings/settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "fake_file_system.h"
#include "settings/conversions.h"
#include "system/profile.h"
#include "system/profile_encoding.h"
#include "system/text_codec.h"
#include "temp_dir.h"

namespace norvalume {
namespace {

using testing::TempDir;

constexpr TwipSize kDesignSize{4740, 1605};
constexpr TwipSize kScreen{15360, 11520};  // 1024 × 768 pixels at 15 twips

class SettingsTest : public ::testing::Test {
 protected:
  SettingsTest() : files(dir.Path()) {}
  const std::string& Ini(const std::string& body) {
    path = dir.Write("Norvalume.ini", body);
    return path;
  }

  TempDir dir;
  testing::ProgramDirFileSystem files;
  std::string path;
};

TEST(Conversions, SixteenAndThirtyTwoBits) {
  const struct {
    const char* text;
    std::optional<std::int16_t> value;
  } cases16[] = {{"0", 0},      {"7.5", 8},     {"6.5", 6},       {"-15", -15},
                 {" 12 ", 12},  {"+3", 3},      {"32767", 32767}, {"-32768", -32768},
                 {"32768", {}}, {"-32769", {}}, {"32767.5", {}},  {"-32768.5", -32768},
                 {"0.4", 0},    {"0.6", 1},     {".5", 0},        {"5.", 5},
                 {"abc", {}},   {"1e3", {}},    {"0x10", {}},     {"1,000", {}},
                 {"--1", {}},   {"", {}},       {"-", {}},        {"1 2", {}}};
  for (const auto& c : cases16) EXPECT_EQ(ToInteger16(c.text), c.value) << c.text;
  EXPECT_EQ(ToInteger32("65535"), 65535);
  EXPECT_EQ(ToInteger32("2147483647"), 2147483647);
  EXPECT_EQ(ToInteger32("2147483648"), std::nullopt);
  EXPECT_EQ(ToInteger32("-2147483648"), -2147483647 - 1);
  EXPECT_EQ(ToInteger32(std::string(400, '9')), std::nullopt);
}

TEST_F(SettingsTest, EmptyFileGivesTheDefaults) {
  Ini("");
  EXPECT_EQ(LoadStatePath(path, dir.Path("state.txt")), dir.Path("state.txt"));
  EXPECT_FALSE(LoadDrawingMode(path));
  EXPECT_EQ(LoadTextColour(path), std::nullopt);  // the colours stay white
  EXPECT_EQ(LoadSkinPath(path, files), "");       // the default skin stays, no message
  EXPECT_EQ(LoadRefreshInterval(path), 10);
  // 11520 / 2 - 1605 / 2 = 4957.5, to the even 4958; 15360 / 2 - 4740 / 2 = 5310.
  const StartPosition start = LoadStartPosition(path, kDesignSize, kScreen);
  EXPECT_EQ(start.top, 4958);
  EXPECT_EQ(start.left, 5310);
}

TEST_F(SettingsTest, Position) {
  const struct {
    const char* body;
    std::int32_t top, left;
  } cases[] = {
      {"POSX=3000\nPOSY=6000", 3000, 6000},
      {"POSX=0\nPOSY=0", 0, 0},
      {"POSX=-15\nPOSY=-15", 4958, 5310},
      {"POSX=300", 300, -1},
      {"POSY=-1", 4958, 5310},
      {"POSX=abc\nPOSY=-99999", 4958, 5310},
      {"POSX=-5\nPOSY=7", -5, 7},
      {"posx=1.5\nposy=2.5", 2, 2},
      // What the save writes for a second monitor, far past 16 bits, reads back.
      {"POSX=3000\nPOSY=37500", 3000, 37500},
      {"POSX=2147483647\nPOSY=-2147483648", 2147483647, -2147483647 - 1},
      {"POSX=2147483648\nPOSY=1e3", 4958, 5310},  // beyond 32 bits, or no decimal: missing
  };
  for (const auto& c : cases) {
    Ini(std::string("[SYSTEM]\n") + c.body + "\n");
    const StartPosition start = LoadStartPosition(path, kDesignSize, kScreen);
    EXPECT_EQ(start.top, c.top) << c.body;
    EXPECT_EQ(start.left, c.left) << c.body;
  }
}

TEST_F(SettingsTest, DrawingModeAndRefreshInterval) {
  const struct {
    const char* text;
    bool blit;
    std::int32_t minutes;
  } cases[] = {{"0", false, 0},    {"1", true, 1},       {"-1", true, -1}, {"2", true, 2},
               {"0.4", false, 0},  {"0.6", true, 1},     {"7.5", true, 8}, {"6.5", true, 6},
               {"abc", false, 10}, {"40000", false, 10}, {"", false, 10}};
  for (const auto& c : cases) {
    Ini(std::string("[SYSTEM]\nBITBLT=") + c.text + "\nPAUSEMIN=" + c.text + "\n");
    EXPECT_EQ(LoadDrawingMode(path), c.blit) << c.text;
    EXPECT_EQ(LoadRefreshInterval(path), c.minutes) << c.text;
  }
}

TEST_F(SettingsTest, TextColour) {
  const struct {
    const char* text;
    std::optional<std::int32_t> colour;  // what the window is asked to take
  } cases[] = {
      {"", std::nullopt},      {"255", 255},           {"65535", 65535},
      {"abc", kWhite},         {"16777216", 16777216},  // the window refuses it, then takes white
      {"99999999999", kWhite},
  };
  for (const auto& c : cases) {
    Ini(std::string("[SYSTEM]\nFORECOLOR=") + c.text + "\n");
    EXPECT_EQ(LoadTextColour(path), c.colour) << c.text;
  }
}

TEST_F(SettingsTest, SkinPath) {
  const std::string text = dir.Write("notes.txt", "not a picture");
  Ini("[SYSTEM]\nBGFILE=" + dir.Path("missing.bmp") + "\n");
  EXPECT_EQ(LoadSkinPath(path, files), "");
  Ini("[SYSTEM]\nBGFILE=" + dir.Path() + "\n");  // a directory is no ordinary file
  EXPECT_EQ(LoadSkinPath(path, files), "");
  Ini("[SYSTEM]\nBGFILE=" + text + "\n");  // whether it is a picture is the window's to say
  EXPECT_EQ(LoadSkinPath(path, files), text);
  EXPECT_EQ(InvalidSkinMessage(text), text + "\r\n無効なファイル名です");
  // A path the existence test cannot examine is kept, so that loading fails with the message.
  testing::FakeFileSystem fake;
  fake.files["Q:\\skins\\*.gif"].unexaminable = true;
  Ini("[SYSTEM]\nBGFILE=Q:\\skins\\*.gif\n");
  EXPECT_EQ(LoadSkinPath(path, fake), "Q:\\skins\\*.gif");
  Ini("[SYSTEM]\nBGFILE=Q:\\skins\\missing.gif\n");
  EXPECT_EQ(LoadSkinPath(path, fake), "");
}

TEST_F(SettingsTest, StatePathAndLongValues) {
  Ini("[system]\nfile = relative/state.txt \n");
  EXPECT_EQ(LoadStatePath(path, dir.Path("state.txt")), "relative/state.txt");
  // A value the program can read whole is saved back whole; a longer one is cut when read, and
  // its line kept as the user wrote it.
  const std::size_t limit = system::ProfileValueLimit();
  for (const std::size_t length : {std::size_t{1023}, limit, limit + 1, limit + 977}) {
    const std::string line = "FILE=" + std::string(length, 'a') + "\n";
    Ini("[SYSTEM]\n" + line);
    const auto lineKept = [&] {  // Windows may end the lines it writes with CR LF
      const std::string text = testing::TempDir::Contents(path);
      const std::size_t at = text.find(line.substr(0, line.size() - 1));
      return at != std::string::npos && text.find_first_of("\r\n", at) == at + line.size() - 1;
    };
    EXPECT_EQ(LoadStatePath(path, dir.Path("state.txt")),
              std::string(std::min(length, limit), 'a'));
    const bool whole = length <= limit;
    EXPECT_EQ(StatePathReadWhole(path), whole) << length;
    const std::optional<std::string> saved =
        whole ? std::optional<std::string>(LoadStatePath(path, "")) : std::nullopt;
    EXPECT_TRUE(SaveSettings(path, {StartPosition{1, 2}, 5, saved}));
    EXPECT_TRUE(lineKept()) << length;
  }
  // Windows keeps a value as a C string: the text before a NUL is the value.
  Ini(std::string("[SYSTEM]\nPAUSEMIN=3") + '\0' + "x\n");
  EXPECT_EQ(LoadRefreshInterval(path), 3);
  // The file is in the narrow code page: UTF-8 on Linux, the ANSI code page on Windows, which may
  // lack these characters (then they read back as its default character).
  const std::string state = "/data/ステート.txt";
  Ini(system::Utf8ToNarrow("[SYSTEM]\nFILE=" + state + "\n"));
  EXPECT_EQ(LoadStatePath(path, dir.Path("state.txt")),
            system::NarrowToUtf8(system::Utf8ToNarrow(state)));
}

// A settings file as Notepad writes it: UTF-16 with its mark, read and saved as UTF-16.
TEST_F(SettingsTest, Utf16SettingsFile) {
  Ini(system::EncodeProfileFile("[SYSTEM]\r\nPAUSEMIN=3\r\nFILE=/データ/s.txt\r\n",
                                system::ProfileEncoding::kUtf16Le));
  EXPECT_EQ(LoadRefreshInterval(path), 3);
  EXPECT_EQ(LoadStatePath(path, ""), "/データ/s.txt");
  EXPECT_TRUE(SaveSettings(path, {StartPosition{1500, 4500}, 3, "/データ/t.txt"}));
  const system::ProfileFileText saved = system::DecodeProfileFile(TempDir::Contents(path));
  EXPECT_EQ(saved.encoding, system::ProfileEncoding::kUtf16Le);
  EXPECT_NE(saved.text.find("FILE=/データ/t.txt"), std::string::npos);
  EXPECT_NE(saved.text.find("POSX=1500"), std::string::npos);
  EXPECT_EQ(LoadStatePath(path, ""), "/データ/t.txt");
}

TEST_F(SettingsTest, SaveWritesFourKeysAndKeepsTheRest) {
  const std::string sample =
      "[SYSTEM]\r\nPOSX=6300\r\nPOSY=9450\r\nPAUSEMIN=10\r\nFILE=C:\\CLIENT\\state.txt\r\n"
      "BITBLT=1\r\nBGFILE=C:\\CLIENT\\skin.bmp\r\nFORECOLOR=65535\r\n";
  Ini(sample);
  // The top more than 16 bits: saved as it is.
  EXPECT_TRUE(SaveSettings(path, {StartPosition{40000, -15}, 0, "/data/state.txt"}));
  EXPECT_EQ(TempDir::Contents(path),
            "[SYSTEM]\r\nPOSX=40000\r\nPOSY=-15\r\nPAUSEMIN=0\r\nFILE=/data/state.txt\r\n"
            "BITBLT=1\r\nBGFILE=C:\\CLIENT\\skin.bmp\r\nFORECOLOR=65535\r\n");
  // From an empty file the keys come in this order.
  Ini("");
  EXPECT_TRUE(SaveSettings(path, {StartPosition{4958, -15}, 0, "/data/state.txt"}));
  EXPECT_EQ(TempDir::Contents(path),
            "[SYSTEM]\r\nPOSX=4958\r\nPOSY=-15\r\nPAUSEMIN=0\r\nFILE=/data/state.txt\r\n");
}

TEST_F(SettingsTest, SavedPlacesAreWholeTwipsAndAnUnknownPlaceIsKept) {
  // Whole twips, written as plain integers at every size: never "3e+05" nor "2997.818".
  const struct {
    double twips;
    const char* text;
  } places[] = {
      {300000, "300000"},           {2997.818, "2998"},   {-15, "-15"},           {4957.5, "4958"},
      {2147483647.0, "2147483647"}, {1e12, "2147483647"}, {-1e12, "-2147483648"},
  };
  for (const auto& p : places) {
    Ini("[SYSTEM]\r\n");
    EXPECT_TRUE(SaveSettings(path, {StartPosition{WholeTwips(p.twips), 0}, 10, "/s"}));
    EXPECT_EQ(ReadSetting(path, "SYSTEM", "POSX"), p.text) << p.twips;
  }
  // At 1440 / 110 twips per pixel, pixels → whole twips → pixels comes back to the same pixel.
  const double tpp = 1440.0 / 110;
  for (int pixel = -3000; pixel <= 3000; ++pixel)
    ASSERT_EQ(std::lround(WholeTwips(pixel * tpp) / tpp), pixel);
  // Where the window system cannot tell where the window is, POSX and POSY stay as they were.
  Ini("[SYSTEM]\r\nPOSX=3000\r\nPOSY=6000\r\n");
  EXPECT_TRUE(SaveSettings(path, {std::nullopt, 5, "/s"}));
  EXPECT_EQ(TempDir::Contents(path),
            "[SYSTEM]\r\nPOSX=3000\r\nPOSY=6000\r\nPAUSEMIN=5\r\nFILE=/s\r\n");
}

TEST_F(SettingsTest, OneValueThatCannotBeWrittenDoesNotStopTheOthers) {
  Ini("[SYSTEM]\r\n");
  EXPECT_FALSE(SaveSettings(path, {StartPosition{3000, 6000}, 5, "/data/a\nBGFILE=/evil"}));
  EXPECT_EQ(LoadRefreshInterval(path), 5);
  EXPECT_EQ(LoadStartPosition(path, kDesignSize, kScreen).left, 6000);
  EXPECT_EQ(ReadSetting(path, "SYSTEM", "BGFILE"), "");
}

// A program folder whose name the ANSI code page may not spell (a Japanese folder on a Western
// Windows): the settings file is still found, read and written.
TEST_F(SettingsTest, AFolderNameOutsideTheCodePage) {
  const std::filesystem::path folder = std::filesystem::path(dir.Path()) / u8"設定フォルダ";
  std::filesystem::create_directory(folder);
  const std::filesystem::path file = folder / "Norvalume.ini";
  std::ofstream(file, std::ios::binary) << "[SYSTEM]\r\nPAUSEMIN=3\r\n";
  const std::string utf8 = dir.Path() + "/設定フォルダ/Norvalume.ini";
#ifdef _WIN32
  // The case in point: this code page (1252 under the test's Wine) cannot spell the folder.
  ASSERT_NE(system::NarrowToUtf8(system::Utf8ToNarrow("設定フォルダ")), "設定フォルダ");
#endif
  EXPECT_EQ(LoadRefreshInterval(utf8), 3);
  EXPECT_TRUE(SaveSettings(utf8, {StartPosition{3000, 6000}, 7, "/s"}));
  EXPECT_EQ(LoadRefreshInterval(utf8), 7);
  EXPECT_EQ(LoadStartPosition(utf8, kDesignSize, kScreen).top, 3000);
}

// Installed, with nowhere to keep the settings: the program still runs, and says so.
TEST(SettingsFileLocation, InstalledButUnwritable) {
  testing::FakeFileSystem files;
  files.programDirectory = "/usr/bin";
  files.files["/usr/share/norvalume"].ordinary = false;
  // The copy cannot be made (here: the package's default is gone).
  EXPECT_EQ(PrepareSettings(LocateSettings(files), files), SettingsState::kUnwritable);
  // It exists, but cannot be written.
  files.files["/home/user/.config/norvalume/Norvalume.ini"].writable = false;
  EXPECT_EQ(PrepareSettings(LocateSettings(files), files), SettingsState::kUnwritable);
  EXPECT_EQ(UnwritableSettingsMessage("/x/Norvalume.ini"),
            "/x/Norvalume.ini\r\n設定ファイルを保存できません。設定は保存されません。");
}

// Portable or installed, by the layout alone.
TEST(SettingsFileLocation, PortableOrInstalled) {
  const struct {
    const char* what;
    std::string programDirectory, configFolder;
    std::vector<std::string> files, folders;
    std::string path, defaultState, packageDefaults;
    bool ready;
  } cases[] = {
      {"portable",
       "/opt/nv",
       "/home/u/.config",
       {"/opt/nv/Norvalume.ini"},
       {},
       "/opt/nv/Norvalume.ini",
       "/opt/nv/state.txt",
       "",
       true},
      {"portable, missing",
       "/opt/nv",
       "/home/u/.config",
       {},
       {},
       "/opt/nv/Norvalume.ini",
       "/opt/nv/state.txt",
       "",
       false},
      {"installed, first start",
       "/usr/bin",
       "/home/u/.config",
       {"/usr/share/norvalume/Norvalume.ini"},
       {"/usr/share/norvalume"},
       "/home/u/.config/norvalume/Norvalume.ini",
       "/home/u/.config/norvalume/state.txt",
       "/usr/share/norvalume/Norvalume.ini",
       true},
      {"a settings file beside an installed program wins",
       "/usr/bin",
       "/home/u/.config",
       {"/usr/bin/Norvalume.ini"},
       {"/usr/share/norvalume"},
       "/usr/bin/Norvalume.ini",
       "/usr/bin/state.txt",
       "",
       true},
      {"a bin folder of no installation",
       "/home/u/bin",
       "/home/u/.config",
       {},
       {},
       "/home/u/bin/Norvalume.ini",
       "/home/u/bin/state.txt",
       "",
       false},
      {"no config folder (Windows)",
       "/usr/bin",
       "",
       {},
       {"/usr/share/norvalume"},
       "/usr/bin/Norvalume.ini",
       "/usr/bin/state.txt",
       "",
       false},
  };
  for (const auto& c : cases) {
    testing::FakeFileSystem files;
    files.programDirectory = c.programDirectory;
    files.configFolder = c.configFolder;
    for (const std::string& f : c.files) files.files[f].content = "[SYSTEM]\r\n";
    for (const std::string& d : c.folders) files.files[d].ordinary = false;
    const SettingsFile located = LocateSettings(files);
    EXPECT_EQ(located.path, c.path) << c.what;
    EXPECT_EQ(located.defaultStatePath, c.defaultState) << c.what;
    EXPECT_EQ(located.packageDefaults, c.packageDefaults) << c.what;
    EXPECT_EQ(PrepareSettings(located, files),
              c.ready ? SettingsState::kReady : SettingsState::kMissing)
        << c.what;
    EXPECT_EQ(files.IsOrdinaryFile(c.path), c.ready) << c.what;  // made by the first start
  }
}

TEST(SettingsMessages, MissingSettingsFile) {
  EXPECT_EQ(MissingSettingsMessage("\r\n"),
            "うぐぅ…探してるのに iniファイルが見つからないの…\r\nどこかに落ちてない？");
}

}  // namespace
}  // namespace norvalume
