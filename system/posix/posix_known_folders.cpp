// Folders of other programs on Linux, as Debian lays them out.
#include "system/known_folders.h"

namespace norvalume::system {

std::string BoincDataFolder() {
  return "/var/lib/boinc-client";
}

}  // namespace norvalume::system
