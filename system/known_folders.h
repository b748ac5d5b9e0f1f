#pragma once
// Folders other programs keep on this system.
#include <string>

namespace norvalume::system {

// The local BOINC client's data folder (/var/lib/boinc-client on Debian, %ProgramData%\BOINC on
// Windows), where its gui_rpc_auth.cfg holds the GUI RPC password.
std::string BoincDataFolder();

}  // namespace norvalume::system
