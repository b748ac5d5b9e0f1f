/*
 * Tries the BOINC settings first and falls back to the classic state file, so the caller gets a
 * source either way.
 */
#include "sources/source_choice.h"

#include "sources/boinc_settings.h"
#include "sources/boinc_source.h"
#include "sources/classic_source.h"

namespace norvalume::sources {

ChosenSource ChooseSource(const std::string& settingsPath, const std::string& statePath,
                          system::FileSystem& files) {
  ChosenSource chosen;
  if (std::optional<BoincSettings> boinc =
          LoadBoincSettings(settingsPath, files, chosen.rejectedHosts, &chosen.hostsTooLong)) {
    chosen.source = std::make_unique<BoincSource>(std::move(*boinc));
    return chosen;
  }
  // What the load noted in rejectedHosts and hostsTooLong stays in chosen beside the classic
  // source.
  chosen.source = std::make_unique<ClassicSource>(statePath, files);
  chosen.stateFile = true;
  return chosen;
}

}  // namespace norvalume::sources
