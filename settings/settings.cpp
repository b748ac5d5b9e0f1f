#include "settings/settings.h"

#include <optional>

#include "core/number_text.h"
#include "platform/profile.h"
#include "platform/text_codec.h"
#include "settings/conversions.h"

namespace norvalume {
namespace {

const std::string kSystem(kSection);

std::string Read(const StatusRecord& record, const char* key) {
  return GetIniString(record.m_stCurrentIniFile, kSystem, key);
}

// A 16-bit setting; text that is no number in range counts as empty.
std::optional<std::int16_t> Read16(const StatusRecord& record, const char* key) {
  const std::string text = Read(record, key);
  if (text.empty()) return std::nullopt;
  return ToInteger16(text);
}

std::int32_t RoundToInt32(double value) {
  return static_cast<std::int32_t>(RoundHalfEven(value));
}

}  // namespace

std::string GetIniString(const std::string& file, const std::string& section,
                         const std::string& key) {
  using platform::Utf8ToNarrow;
  return platform::NarrowToUtf8(
      platform::ProfileRead(Utf8ToNarrow(section), Utf8ToNarrow(key), Utf8ToNarrow(file)));
}

bool WriteIniString(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& value) {
  using platform::Utf8ToNarrow;
  return platform::ProfileWrite(Utf8ToNarrow(section), Utf8ToNarrow(key), Utf8ToNarrow(value),
                                Utf8ToNarrow(file));
}

bool WriteIniStrings(const std::string& file, const std::string& section,
                     const std::vector<std::pair<std::string, std::string>>& entries) {
  using platform::Utf8ToNarrow;
  platform::ProfileEntries narrow;
  for (const auto& [key, value] : entries)
    narrow.emplace_back(Utf8ToNarrow(key), Utf8ToNarrow(value));
  return platform::ProfileWriteAll(Utf8ToNarrow(section), narrow, Utf8ToNarrow(file));
}

void GetFileName(StatusRecord& record, platform::FileSystem& files) {
  std::string path = Read(record, "FILE");
  // A relative path stays relative: it is resolved against the current directory when read.
  record.m_stStateFileName =
      path.empty() ? files.ProgramFile(kDefaultStateFileName) : std::move(path);
}

void GetBitBltSw(StatusRecord& record) {
  const std::optional<std::int16_t> value = Read16(record, "BITBLT");
  record.m_blBitBlt = (value && *value != 0) ? kTrue : kFalse;
}

void GetForeColor(const StatusRecord& record, SettingsHost& window) {
  const std::string text = Read(record, "FORECOLOR");
  if (text.empty()) return;
  const std::optional<std::int32_t> colour = ToInteger32(text);
  if (!colour || !window.SetForeColor(*colour)) window.SetForeColor(kWhite);
}

void GetBGFileName(const StatusRecord& record, SettingsHost& window, platform::FileSystem& files) {
  const std::string path = Read(record, "BGFILE");
  if (path.empty() || !files.IsOrdinaryFile(path)) return;
  if (!window.LoadPicture(path)) window.ShowMessage(path + record.DEF_CR + "無効なファイル名です");
}

void SetInitPosition(StatusRecord& record, SettingsHost& window) {
  record.m_nmPosX = Read16(record, "POSX").value_or(-1);
  record.m_nmPosY = Read16(record, "POSY").value_or(-1);
  if (record.m_nmPosX < 0 && record.m_nmPosY < 0) {
    // Centred by the window's design size, which it still has at this point.
    record.m_nmPosX = RoundToInt32(static_cast<double>(window.ScreenHeight()) / 2 -
                                   static_cast<double>(window.WindowHeight()) / 2);
    record.m_nmPosY = RoundToInt32(static_cast<double>(window.ScreenWidth()) / 2 -
                                   static_cast<double>(window.WindowWidth()) / 2);
  }
}

void SetPauseMin(StatusRecord& record) {
  record.m_nmPauseMin = Read16(record, "PAUSEMIN").value_or(10);
}

void SaveConfigration(const StatusRecord& record, SettingsHost& window) {
  // One step, so that an interrupted save leaves the old file or the new one, never a mixture.
  WriteIniStrings(record.m_stCurrentIniFile, kSystem,
                  {{"POSX", ShortestText(window.WindowTop())},
                   {"POSY", ShortestText(window.WindowLeft())},
                   {"PAUSEMIN", std::to_string(record.m_nmPauseMin)},
                   {"FILE", record.m_stStateFileName}});
}

}  // namespace norvalume
