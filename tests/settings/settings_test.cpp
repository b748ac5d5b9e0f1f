#include "settings/settings.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_status_window.h"
#include "platform/text_codec.h"
#include "settings/conversions.h"
#include "temp_dir.h"

namespace norvalume {
namespace {

using testing::FakeStatusWindow;
using testing::TempDir;

class SettingsTest : public ::testing::Test {
 protected:
  SettingsTest() : files(dir.Path()) { record.DEF_CR = "\r\n"; }
  void Ini(const std::string& body) {
    record.m_stCurrentIniFile = dir.Write("Norvalume.ini", body);
  }

  TempDir dir;
  testing::ProgramDirFileSystem files;
  FakeStatusWindow window;
  StatusRecord record;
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
  GetFileName(record, files);
  GetBitBltSw(record);
  GetForeColor(record, window);
  GetBGFileName(record, window, files);
  SetInitPosition(record, window);
  SetPauseMin(record);
  EXPECT_EQ(record.m_stStateFileName, dir.Path("state.txt"));
  EXPECT_EQ(record.m_blBitBlt, kFalse);
  EXPECT_EQ(record.m_nmPauseMin, 10);
  // 11520 / 2 - 1605 / 2 = 4957.5, to the even 4958; 15360 / 2 - 4740 / 2 = 5310.
  EXPECT_EQ(record.m_nmPosX, 4958);
  EXPECT_EQ(record.m_nmPosY, 5310);
  EXPECT_TRUE(window.calls.empty());  // colours stay white, the default skin stays, no message
}

TEST_F(SettingsTest, Position) {
  const struct {
    const char* body;
    std::int32_t x, y;
  } cases[] = {
      {"POSX=3000\nPOSY=6000", 3000, 6000},
      {"POSX=0\nPOSY=0", 0, 0},
      {"POSX=-15\nPOSY=-15", 4958, 5310},
      {"POSX=300", 300, -1},
      {"POSY=-1", 4958, 5310},
      {"POSX=abc\nPOSY=99999", 4958, 5310},
      {"POSX=-5\nPOSY=7", -5, 7},
      {"posx=1.5\nposy=2.5", 2, 2},
  };
  for (const auto& c : cases) {
    Ini(std::string("[SYSTEM]\n") + c.body + "\n");
    SetInitPosition(record, window);
    EXPECT_EQ(record.m_nmPosX, c.x) << c.body;
    EXPECT_EQ(record.m_nmPosY, c.y) << c.body;
  }
}

TEST_F(SettingsTest, BitBltAndPauseMin) {
  const struct {
    const char* text;
    std::int16_t bitblt;
    std::int32_t pause;
  } cases[] = {{"0", kFalse, 0},    {"1", kTrue, 1},       {"-1", kTrue, -1}, {"2", kTrue, 2},
               {"0.4", kFalse, 0},  {"0.6", kTrue, 1},     {"7.5", kTrue, 8}, {"6.5", kTrue, 6},
               {"abc", kFalse, 10}, {"40000", kFalse, 10}, {"", kFalse, 10}};
  for (const auto& c : cases) {
    Ini(std::string("[SYSTEM]\nBITBLT=") + c.text + "\nPAUSEMIN=" + c.text + "\n");
    GetBitBltSw(record);
    SetPauseMin(record);
    EXPECT_EQ(record.m_blBitBlt, c.bitblt) << c.text;
    EXPECT_EQ(record.m_nmPauseMin, c.pause) << c.text;
  }
}

TEST_F(SettingsTest, ForeColor) {
  const struct {
    const char* text;
    std::vector<std::string> calls;
  } cases[] = {
      {"", {}},
      {"255", {"SetForeColor 255"}},
      {"65535", {"SetForeColor 65535"}},
      {"abc", {"SetForeColor 16777215"}},
      {"16777216", {"SetForeColor 16777216 refused", "SetForeColor 16777215"}},
      {"99999999999", {"SetForeColor 16777215"}},
  };
  for (const auto& c : cases) {
    Ini(std::string("[SYSTEM]\nFORECOLOR=") + c.text + "\n");
    window.calls.clear();
    GetForeColor(record, window);
    EXPECT_EQ(window.calls, c.calls) << c.text;
  }
}

TEST_F(SettingsTest, BackgroundFile) {
  const std::string text = dir.Write("notes.txt", "not a picture");
  Ini("[SYSTEM]\nBGFILE=" + dir.Path("missing.bmp") + "\n");
  GetBGFileName(record, window, files);
  EXPECT_TRUE(window.calls.empty());
  Ini("[SYSTEM]\nBGFILE=" + dir.Path() + "\n");  // a directory is no ordinary file
  GetBGFileName(record, window, files);
  EXPECT_TRUE(window.calls.empty());
  Ini("[SYSTEM]\nBGFILE=" + text + "\n");
  window.pictureLoads = false;
  GetBGFileName(record, window, files);
  EXPECT_EQ(window.calls,
            (std::vector<std::string>{"LoadPicture " + text + " refused",
                                      "ShowMessage " + text + "\r\n無効なファイル名です"}));
}

TEST_F(SettingsTest, FileNameAndLongValues) {
  Ini("[system]\nfile = relative/state.txt \n");
  GetFileName(record, files);
  EXPECT_EQ(record.m_stStateFileName, "relative/state.txt");
  Ini("[SYSTEM]\nFILE=" + std::string(2000, 'a') + "\n");
  GetFileName(record, files);
  EXPECT_EQ(record.m_stStateFileName, std::string(1023, 'a'));
  // The file is in the narrow code page: UTF-8 on Linux, the ANSI code page on Windows, which may
  // lack these characters (then they read back as its default character).
  const std::string path = "/data/ステート.txt";
  Ini(platform::Utf8ToNarrow("[SYSTEM]\nFILE=" + path + "\n"));
  GetFileName(record, files);
  EXPECT_EQ(record.m_stStateFileName, platform::NarrowToUtf8(platform::Utf8ToNarrow(path)));
}

TEST_F(SettingsTest, SaveWritesFourKeysAndKeepsTheRest) {
  const std::string sample =
      "[SYSTEM]\r\nPOSX=6300\r\nPOSY=9450\r\nPAUSEMIN=10\r\nFILE=C:\\CLIENT\\state.txt\r\n"
      "BITBLT=1\r\nBGFILE=C:\\CLIENT\\skin.bmp\r\nFORECOLOR=65535\r\n";
  Ini(sample);
  record.m_nmPauseMin = 0;
  record.m_stStateFileName = "/data/state.txt";
  window.top = 40000;  // more than 16 bits, saved as it is
  window.left = -15;
  SaveConfigration(record, window);
  EXPECT_EQ(TempDir::Contents(record.m_stCurrentIniFile),
            "[SYSTEM]\r\nPOSX=40000\r\nPOSY=-15\r\nPAUSEMIN=0\r\nFILE=/data/state.txt\r\n"
            "BITBLT=1\r\nBGFILE=C:\\CLIENT\\skin.bmp\r\nFORECOLOR=65535\r\n");
  // From an empty file the keys come in this order.
  Ini("");
  window.top = 4957.5f;
  SaveConfigration(record, window);
  EXPECT_EQ(TempDir::Contents(record.m_stCurrentIniFile),
            "[SYSTEM]\r\nPOSX=4957.5\r\nPOSY=-15\r\nPAUSEMIN=0\r\nFILE=/data/state.txt\r\n");
}

}  // namespace
}  // namespace norvalume
