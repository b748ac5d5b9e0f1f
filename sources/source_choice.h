#pragma once
// The one place that decides, from the settings, what is watched: the gadget and norvalume-status
// both ask here, and a new kind of source is added here once.
#include <memory>
#include <string>
#include <vector>

#include "sources/source.h"
#include "system/file_system.h"

namespace norvalume::sources {

struct ChosenSource {
  std::unique_ptr<Source> source;
  bool stateFile = false;                  // the classic state file, not clients over a network
  std::vector<std::string> rejectedHosts;  // HOSTS entries that are no host[:port], left out
  bool hostsTooLong = false;               // HOSTS is longer than system::kLongestWholeValue
};

// The BOINC clients of the settings' [BOINC] HOSTS, else the classic state file at statePath.
ChosenSource ChooseSource(const std::string& settingsPath, const std::string& statePath,
                          system::FileSystem& files);

}  // namespace norvalume::sources
