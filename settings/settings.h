#pragma once
// The settings file "Norvalume.ini": its access routines, the six loaders and the save.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/status_record.h"
#include "platform/file_system.h"

namespace norvalume {

inline constexpr std::string_view kIniFileName = "Norvalume.ini";
inline constexpr std::string_view kDefaultStateFileName = "state.txt";
inline constexpr std::string_view kSection = "SYSTEM";
inline constexpr std::int32_t kWhite = 16777215;

// The value of key in section of file (UTF-8 texts), without blanks around it; "" when missing.
std::string GetIniString(const std::string& file, const std::string& section,
                         const std::string& key);
// Sets key in section of file; true when the file now holds the value.
bool WriteIniString(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& value);
// Sets several keys of section in order, as WriteIniString one after another would; on Linux the
// file then holds all of them or none.
bool WriteIniStrings(const std::string& file, const std::string& section,
                     const std::vector<std::pair<std::string, std::string>>& entries);

// What the loaders and the save use of the status window.
class SettingsHost {
 public:
  virtual ~SettingsHost() = default;
  // The window's outer height, width, top and left edges, in twips.
  virtual float WindowHeight() = 0;
  virtual float WindowWidth() = 0;
  virtual float WindowTop() = 0;
  virtual float WindowLeft() = 0;
  // The screen's height and width, in twips.
  virtual float ScreenHeight() = 0;
  virtual float ScreenWidth() = 0;
  // Text colour (0x00BBGGRR) of the window and of Label1; false when colour is not acceptable.
  virtual bool SetForeColor(std::int32_t colour) = 0;
  // Replaces the picture of Picture1 by the image in the file; false when it cannot be loaded.
  virtual bool LoadPicture(const std::string& path) = 0;
  // A modal message box titled "Norvalume" with one OK button; returns when it is closed.
  virtual void ShowMessage(const std::string& text) = 0;
};

// Loaders, run once at start-up in this order: the state-file path, the drawing mode, the text
// colour, the skin image; after the skin is painted, the start position and the refresh interval.
void GetFileName(StatusRecord& record, platform::FileSystem& files);
void GetBitBltSw(StatusRecord& record);
void GetForeColor(const StatusRecord& record, SettingsHost& window);
void GetBGFileName(const StatusRecord& record, SettingsHost& window, platform::FileSystem& files);
void SetInitPosition(StatusRecord& record, SettingsHost& window);
void SetPauseMin(StatusRecord& record);

// Writes the window's live position, the refresh interval and the state-file path back.
void SaveConfigration(const StatusRecord& record, SettingsHost& window);

}  // namespace norvalume
