// Folders of other programs on Linux, as Debian lays them out.
#include "platform/known_folders.h"

namespace norvalume::platform {

std::string BoincDataFolder() {
  return "/var/lib/boinc-client";
}

}  // namespace norvalume::platform
