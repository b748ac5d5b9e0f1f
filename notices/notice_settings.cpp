/*
 * Reads the section's two keys into NoticeSettings, each with its own fallback. LoadNoticeSettings
 * hands the EVENTS text to ParseEvents, which lowers each word and looks it up by name. Words that
 * name no kind go back to the caller through ignored.
 */
#include "notices/notice_settings.h"

#include "settings/conversions.h"
#include "settings/settings.h"

namespace norvalume::notices {
namespace {

std::string Lower(std::string_view s) {
  std::string lower(s);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

}  // namespace

// Starts from no kinds, not from Defaults, so the list is the whole choice: "Failed,foo" gives
// kFailed alone and appends foo.
EventKinds ParseEvents(std::string_view text, std::vector<std::string>& ignored) {
  EventKinds kinds;
  for (const std::string_view word : ListItems(text)) {
    if (const std::optional<EventKind> kind = EventKindNamed(Lower(word)))
      kinds.Add(*kind);
    else
      ignored.emplace_back(word);
  }
  return kinds;
}

NoticeSettings LoadNoticeSettings(const std::string& path, std::vector<std::string>& ignored) {
  const std::string section(kNoticeSection);
  NoticeSettings settings;
  // A key set to nothing reads as missing; only a key absent from the file takes the defaults.
  if (HasSetting(path, section, "EVENTS"))
    settings.events = ParseEvents(ReadSetting(path, section, "EVENTS"), ignored);
  const std::optional<std::int32_t> minutes =
      ToInteger32(ReadSetting(path, section, "STALL_MINUTES"));
  // A number below 1, such as 0 or -5, falls back like a missing one.
  settings.stallMinutes = minutes && *minutes >= 1 ? *minutes : kDefaultStallMinutes;
  return settings;
}

}  // namespace norvalume::notices
