/*
 * Decides which settings file is used and moves single values between it and the program through
 * the profile functions. LocateSettings or NamedSettings picks the paths, PrepareSettings then
 * checks the file or makes it, and the loaders and SaveSettings work on the chosen path. Nothing
 * read is kept here between calls. A missing key is no error: a loader answers it with a default
 * or an empty result.
 */
#include "settings/settings.h"

#include <cmath>
#include <limits>

#include "core/catalogue.h"
#include "core/number_text.h"
#include "settings/conversions.h"
#include "system/profile.h"

namespace norvalume {
namespace {

// text with its line breaks made lineBreak.
std::string Lines(std::string_view text, std::string_view lineBreak) {
  std::string lines;
  for (const char c : text) {
    if (c == '\n')
      lines += lineBreak;
    else
      lines += c;
  }
  return lines;
}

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

// A missing key and text that is no number in range both give nullopt, so a caller covers the two
// with one value_or.
std::optional<std::int32_t> Read32(const std::string& path, const char* key) {
  const std::string text = Read(path, key);
  if (text.empty()) return std::nullopt;
  return ToInteger32(text);
}

std::int32_t RoundToInt32(double value) {
  return static_cast<std::int32_t>(RoundHalfEven(value));
}

}  // namespace

std::string ReadSetting(const std::string& file, const std::string& section,
                        const std::string& key) {
  return system::ProfileRead(section, key, file);
}

std::optional<std::string> ReadWholeSetting(const std::string& file, const std::string& section,
                                            const std::string& key) {
  return system::ProfileReadWhole(section, key, file);
}

std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  // A text of blanks alone ends here; substr below would throw if first were npos.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The items are views into text's own characters, so those must outlive the list. "a, ,b" gives
// "a" and "b".
std::vector<std::string_view> ListItems(std::string_view text) {
  std::vector<std::string_view> items;
  for (;;) {
    const std::size_t comma = text.find(',');
    // After the last comma find gives npos, and substr(0, npos) takes all that is left, so the
    // final item is handled like the others before the loop returns.
    if (const std::string_view item = TrimBlanks(text.substr(0, comma)); !item.empty())
      items.push_back(item);
    if (comma == std::string_view::npos) return items;
    text.remove_prefix(comma + 1);
  }
}

// Two fallbacks are needed because the value may equal one of them: a key set to "-" looks missing
// to the first read, but the second gives "-" instead of "+" and settles it.
bool HasSetting(const std::string& file, const std::string& section, const std::string& key) {
  // A missing key reads as the fallback given, whichever it is; a present one as its own value.
  return system::ProfileRead(section, key, file, "-") != "-" ||
         system::ProfileRead(section, key, file, "+") != "+";
}

bool WriteSetting(const std::string& file, const std::string& section, const std::string& key,
                  const std::string& value) {
  return system::ProfileWrite(section, key, value, file);
}

bool WriteSettings(const std::string& file, const std::string& section,
                   const std::vector<std::pair<std::string, std::string>>& entries) {
  return system::ProfileWriteAll(section, entries, file);
}

SettingsFile NamedSettings(const std::string& path) {
  // The folder keeps its slash: "/home/me/my.ini" gives "/home/me/state.txt". A bare file name
  // gives just "state.txt", relative to the current directory. The empty third field makes
  // PrepareSettings treat the file as portable.
  const std::size_t slash = path.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  return {path, folder + std::string(kDefaultStateFileName), {}};
}

SettingsFile LocateSettings(system::FileSystem& files) {
  SettingsFile portable{
      files.ProgramFile(kSettingsFileName), files.ProgramFile(kDefaultStateFileName), {}};
  // A settings file beside the program wins even inside an installed layout, so this test comes
  // before the look at the folders.
  if (files.IsOrdinaryFile(portable.path)) return portable;
  const std::string program = files.ProgramDirectory();
  const std::size_t slash = program.find_last_of("/\\");
  const std::string config = files.UserConfigFolder();
  // With the program in "/usr/bin", the part after the last slash is "bin" and data becomes
  // "/usr/share/norvalume". Without a config folder there is no place for a user's copy, so use
  // stays portable.
  if (slash == std::string::npos || program.substr(slash + 1) != "bin" || config.empty())
    return portable;
  const std::string data = program.substr(0, slash) + "/share/norvalume";
  // A folder named bin alone proves no installation; the package's data folder must be there too.
  if (!files.IsDirectory(data)) return portable;
  const std::string folder = config + "/norvalume/";
  return {folder + std::string(kSettingsFileName), folder + std::string(kDefaultStateFileName),
          data + "/" + std::string(kSettingsFileName)};
}

SettingsState PrepareSettings(const SettingsFile& settings, system::FileSystem& files) {
  const bool installed = !settings.packageDefaults.empty();
  if (!files.IsOrdinaryFile(settings.path)) {
    if (!installed) return SettingsState::kMissing;
    // A start racing this one may have made it first: either way it is there now.
    if (!files.CreateCopy(settings.path, settings.packageDefaults) &&
        !files.IsOrdinaryFile(settings.path))
      return SettingsState::kUnwritable;
  }
  // Only installed use is tested for writing, also right after the copy was made. A portable file
  // that is read-only still counts as ready.
  return installed && !files.IsWritable(settings.path) ? SettingsState::kUnwritable
                                                       : SettingsState::kReady;
}

std::string UnwritableSettingsMessage(const std::string& path) {
  return Lines(Say(Text::kSettingsUnwritable, {{"path", path}}), kLineBreak);
}

std::string MissingSettingsMessage(std::string_view lineBreak) {
  return Lines(Say(Text::kSettingsMissing), lineBreak);
}

std::string InvalidSkinMessage(const std::string& path) {
  return Lines(Say(Text::kInvalidSkin, {{"path", path}}), kLineBreak);
}

std::string LoadStatePath(const std::string& path, const std::string& defaultStatePath) {
  std::string state = Read(path, "FILE");
  // A relative path stays relative: it is resolved against the current directory when read.
  return state.empty() ? defaultStatePath : state;
}

bool StatePathReadWhole(const std::string& path) {
  return system::ProfileValueFits(kSystem, "FILE", path);
}

bool LoadDrawingMode(const std::string& path) {
  // Missing text, text that is no number and 16-bit overflow all mean false, as 0 does; any other
  // value, such as -1, means true.
  const std::optional<std::int16_t> value = Read16(path, "BITBLT");
  return value && *value != 0;
}

std::optional<std::int32_t> LoadTextColour(const std::string& path) {
  // Read32 is not used here because it gives nullopt for unset and for unreadable text alike, and
  // only the second may become white.
  const std::string text = Read(path, "FORECOLOR");
  if (text.empty()) return std::nullopt;
  return ToInteger32(text).value_or(kWhite);
}

std::string LoadSkinPath(const std::string& path, system::FileSystem& files) {
  std::string skin = Read(path, "BGFILE");
  // A path that cannot even be examined is kept: loading it fails, and the user is told.
  return !skin.empty() && files.Examine(skin) != system::PathKind::kNoOrdinaryFile ? skin
                                                                                   : std::string();
}

StartPosition LoadStartPosition(const std::string& path, TwipSize window, TwipSize screen) {
  // A missing or unreadable coordinate becomes -1 and so counts as negative below.
  StartPosition start{Read32(path, "POSX").value_or(-1), Read32(path, "POSY").value_or(-1)};
  // Both must be negative to be centred: top -100 with left 500 is kept as a place. For a screen
  // 15360 high and a window 1000 high, top becomes 7680 - 500 = 7180.
  if (start.top < 0 && start.left < 0) {
    start.top = RoundToInt32(static_cast<double>(screen.height) / 2 -
                             static_cast<double>(window.height) / 2);
    start.left =
        RoundToInt32(static_cast<double>(screen.width) / 2 - static_cast<double>(window.width) / 2);
  }
  return start;
}

std::string LoadLanguage(const std::string& path, std::string_view desktopLocale) {
  return ChooseLanguage(ReadSetting(path, "DISPLAY", "LANGUAGE"), desktopLocale);
}

std::int32_t LoadRefreshInterval(const std::string& path) {
  // Only missing or unusable text gives 10; zero and negative numbers are passed on as they stand.
  return Read16(path, "PAUSEMIN").value_or(10);
}

std::int32_t WholeTwips(double twips) {
  // Written as a negated comparison so that NaN, which fails every ordering test, ends here and
  // not in lround, whose result for it is unspecified.
  if (!(twips > std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  if (!(twips < std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  // lround takes halves away from zero, unlike RoundToInt32: 2.5 gives 3.
  return static_cast<std::int32_t>(std::lround(twips));
}

bool SaveSettings(const std::string& path, const SavedSettings& values) {
  std::vector<std::pair<std::string, std::string>> entries;
  // Without a place neither key is listed, so their lines stay. Top goes under "POSX" and left
  // under "POSY", the same way round as LoadStartPosition reads them.
  if (values.place) {
    entries.emplace_back("POSX", std::to_string(values.place->top));
    entries.emplace_back("POSY", std::to_string(values.place->left));
  }
  // Listed on each save, so an interval that came from the default is written out as a number.
  entries.emplace_back("PAUSEMIN", std::to_string(values.refreshMinutes));
  if (values.statePath) entries.emplace_back("FILE", *values.statePath);
  // One step, so that an interrupted save leaves the old file or the new one, never a mixture.
  return WriteSettings(path, kSystem, entries);
}

}  // namespace norvalume
