#pragma once
// The settings file "Norvalume.ini" beside the program: the access routines, the loaders that read
// one setting each into a value, and the save of what the user changed while it ran.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "system/file_system.h"

namespace norvalume {

inline constexpr std::string_view kSettingsFileName = "Norvalume.ini";
inline constexpr std::string_view kDefaultStateFileName = "state.txt";
inline constexpr std::string_view kSettingsSection = "SYSTEM";
inline constexpr std::string_view kLineBreak = "\r\n";  // joins the lines of a message
inline constexpr std::int32_t kWhite = 16777215;        // 0x00BBGGRR

// The value of key in section of file (UTF-8 texts), without blanks around it; "" when missing.
std::string ReadSetting(const std::string& file, const std::string& section,
                        const std::string& key);
// As ReadSetting, but whole however long; nullopt when longer than the profile functions read.
std::optional<std::string> ReadWholeSetting(const std::string& file, const std::string& section,
                                            const std::string& key);
// text without the blanks (spaces, tabs) around it.
std::string_view TrimBlanks(std::string_view text);
// The items of a comma-separated setting, each without blanks around it; empty ones left out.
std::vector<std::string_view> ListItems(std::string_view text);

// Whether key is in section of file at all, with a value or set to nothing.
bool HasSetting(const std::string& file, const std::string& section, const std::string& key);
// Sets key in section of file; true when the file now holds the value.
bool WriteSetting(const std::string& file, const std::string& section, const std::string& key,
                  const std::string& value);
// Sets several keys of section in order, as WriteSetting one after another would; on Linux the
// file then holds all of them or none.
bool WriteSettings(const std::string& file, const std::string& section,
                   const std::vector<std::pair<std::string, std::string>>& entries);

// Where the settings live, and what goes with that.
struct SettingsFile {
  std::string path;              // the settings file
  std::string defaultStatePath;  // the state file when "FILE" names none
  std::string packageDefaults;   // installed use: the file a first start copies; "" otherwise
};

// Portable use, when Norvalume.ini stands beside the program, or the program stands in no
// installation: that file, and state.txt beside the program. Installed use, when the program
// stands in the bin folder of a prefix that holds share/norvalume/: Norvalume.ini and state.txt in
// the user's config folder, under norvalume/. Decided by the layout, never by what is writable.
SettingsFile LocateSettings(system::FileSystem& files);
// A settings file the user named (--settings PATH): that file, state.txt beside it, used as a
// program folder's own is (it must exist; nothing is made from a package's default).
SettingsFile NamedSettings(const std::string& path);

enum class SettingsState {
  kReady,       // there to read and write
  kMissing,     // portable use without a settings file: the program cannot start
  kUnwritable,  // installed use, but the file could not be made, or cannot be written
};

// Whether the settings file can be used; in installed use a first start makes it from the
// package's default. Nothing is written in portable use.
SettingsState PrepareSettings(const SettingsFile& settings, system::FileSystem& files);

// What the user is told, once, when the installed program's settings cannot be kept at path.
std::string UnwritableSettingsMessage(const std::string& path);
// What the user is told when there is no settings file, its two lines joined by lineBreak.
std::string MissingSettingsMessage(std::string_view lineBreak);
// What the user is told when the skin picture at path cannot be loaded.
std::string InvalidSkinMessage(const std::string& path);

struct TwipSize {
  float width = 0, height = 0;
};

// Where the window goes at start-up, in twips. "POSX" holds the top edge, "POSY" the left edge.
struct StartPosition {
  std::int32_t top = 0;
  std::int32_t left = 0;
};

// The loaders, each reading its key of the settings file at path. At start-up they run in this
// order: state path, drawing mode, text colour, skin; then, after the skin is painted, the start
// position and the refresh interval.

// "FILE", else defaultStatePath; a relative path stays relative.
std::string LoadStatePath(const std::string& path, const std::string& defaultStatePath);
// Whether "FILE" was read whole (or is missing): a longer one is cut, and must not be saved cut.
bool StatePathReadWhole(const std::string& path);
// "BITBLT": true when the skin is copied with blits instead of painted.
bool LoadDrawingMode(const std::string& path);
// "FORECOLOR": nullopt when unset (the colours stay as designed); white when it is no number.
std::optional<std::int32_t> LoadTextColour(const std::string& path);
// "BGFILE" when it names an ordinary file, or a path that cannot even be examined (loading it
// fails, with the message); "" otherwise (the default skin stays).
std::string LoadSkinPath(const std::string& path, system::FileSystem& files);
// "POSX" and "POSY", anything in the signed 32-bit range the save may have written (a place on a
// second monitor); when both are missing or negative, centred on screen by the window's size.
StartPosition LoadStartPosition(const std::string& path, TwipSize window, TwipSize screen);
// The language of the texts: [DISPLAY] "LANGUAGE" ("system", "ja", "en", or another language with
// a file) when it names one, else the desktop's, by its locale name (see ChooseLanguage).
std::string LoadLanguage(const std::string& path, std::string_view desktopLocale);
// "PAUSEMIN": minutes between refreshes, 10 when unset.
std::int32_t LoadRefreshInterval(const std::string& path);

// twips to the nearest whole number, kept within the signed 32-bit range.
std::int32_t WholeTwips(double twips);

// What the exit writes back: the window's place as it then is, the interval, the path.
struct SavedSettings {
  // Whole twips; nullopt where the window system cannot tell (POSX and POSY then stay as they are).
  std::optional<StartPosition> place;
  std::int32_t refreshMinutes = 10;
  std::optional<std::string> statePath;  // nullopt: FILE's line stays as it is
};

// Writes "POSX", "POSY", "PAUSEMIN" and "FILE" in that order (those given), leaving every other
// line as it was.
// A key whose value cannot be written (a path with a line break) is left out and the others are
// written; true when the file holds them all.
bool SaveSettings(const std::string& path, const SavedSettings& values);

}  // namespace norvalume
