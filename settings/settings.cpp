#include "settings/settings.h"

#include "core/number_text.h"
#include "platform/profile.h"
#include "platform/text_codec.h"
#include "settings/conversions.h"

namespace norvalume {
namespace {

const std::string kSystem(kSettingsSection);

std::string Read(const std::string& path, const char* key) {
  return ReadSetting(path, kSystem, key);
}

// A 16-bit setting; text that is no number in range counts as empty.
std::optional<std::int16_t> Read16(const std::string& path, const char* key) {
  const std::string text = Read(path, key);
  if (text.empty()) return std::nullopt;
  return ToInteger16(text);
}

std::int32_t RoundToInt32(double value) {
  return static_cast<std::int32_t>(RoundHalfEven(value));
}

}  // namespace

std::string ReadSetting(const std::string& file, const std::string& section,
                        const std::string& key) {
  using platform::Utf8ToNarrow;
  return platform::NarrowToUtf8(
      platform::ProfileRead(Utf8ToNarrow(section), Utf8ToNarrow(key), Utf8ToNarrow(file)));
}

bool WriteSetting(const std::string& file, const std::string& section, const std::string& key,
                  const std::string& value) {
  using platform::Utf8ToNarrow;
  return platform::ProfileWrite(Utf8ToNarrow(section), Utf8ToNarrow(key), Utf8ToNarrow(value),
                                Utf8ToNarrow(file));
}

bool WriteSettings(const std::string& file, const std::string& section,
                   const std::vector<std::pair<std::string, std::string>>& entries) {
  using platform::Utf8ToNarrow;
  platform::ProfileEntries narrow;
  for (const auto& [key, value] : entries)
    narrow.emplace_back(Utf8ToNarrow(key), Utf8ToNarrow(value));
  return platform::ProfileWriteAll(Utf8ToNarrow(section), narrow, Utf8ToNarrow(file));
}

std::string SettingsFilePath(platform::FileSystem& files) {
  return files.ProgramFile(kSettingsFileName);
}

std::string MissingSettingsMessage(std::string_view lineBreak) {
  return "うぐぅ…探してるのに iniファイルが見つからないの…" + std::string(lineBreak) +
         "どこかに落ちてない？";
}

std::string InvalidSkinMessage(const std::string& path) {
  return path + std::string(kLineBreak) + "無効なファイル名です";
}

std::string LoadStatePath(const std::string& path, platform::FileSystem& files) {
  std::string state = Read(path, "FILE");
  // A relative path stays relative: it is resolved against the current directory when read.
  return state.empty() ? files.ProgramFile(kDefaultStateFileName) : state;
}

bool LoadDrawingMode(const std::string& path) {
  const std::optional<std::int16_t> value = Read16(path, "BITBLT");
  return value && *value != 0;
}

std::optional<std::int32_t> LoadTextColour(const std::string& path) {
  const std::string text = Read(path, "FORECOLOR");
  if (text.empty()) return std::nullopt;
  return ToInteger32(text).value_or(kWhite);
}

std::string LoadSkinPath(const std::string& path, platform::FileSystem& files) {
  std::string skin = Read(path, "BGFILE");
  return !skin.empty() && files.IsOrdinaryFile(skin) ? skin : std::string();
}

StartPosition LoadStartPosition(const std::string& path, TwipSize window, TwipSize screen) {
  StartPosition start{Read16(path, "POSX").value_or(-1), Read16(path, "POSY").value_or(-1)};
  if (start.top < 0 && start.left < 0) {
    start.top = RoundToInt32(static_cast<double>(screen.height) / 2 -
                             static_cast<double>(window.height) / 2);
    start.left =
        RoundToInt32(static_cast<double>(screen.width) / 2 - static_cast<double>(window.width) / 2);
  }
  return start;
}

std::int32_t LoadRefreshInterval(const std::string& path) {
  return Read16(path, "PAUSEMIN").value_or(10);
}

bool SaveSettings(const std::string& path, const SavedSettings& values) {
  // One step, so that an interrupted save leaves the old file or the new one, never a mixture.
  return WriteSettings(path, kSystem,
                       {{"POSX", ShortestText(values.top)},
                        {"POSY", ShortestText(values.left)},
                        {"PAUSEMIN", std::to_string(values.refreshMinutes)},
                        {"FILE", values.statePath}});
}

}  // namespace norvalume
