#pragma once
// The designs of the status window, its menu and the about box: sizes and places in twips,
// captions.
#include <string>

#include "platform/platform.h"
#include "sources/source.h"

namespace norvalume::shell {

inline constexpr const char* kProgramName = "Norvalume";

// The status window's controls.
inline constexpr int kPercentLabel = 1;
inline constexpr int kProgressBar = 2;
inline constexpr int kSkinBox = 3;  // holds the skin picture; lies outside the working size

// What the status window's menu items do.
enum class MenuCommand {
  kAlwaysOnTop = 1,
  kMinimise,
  kVersion,
  kExit,
  kSnooze,
  kSnoozeGpu,
  kResume,
};

inline constexpr int kMinuteMilliseconds = 60000;

// skin and icon: the default skin (a Windows bitmap) and the program icon, as file bytes.
platform::WindowDesign StatusWindowDesign(const std::string& skin, const std::string& icon);
// The status window's menu as it stands: the switch's check mark, minimising allowed or greyed,
// and the clients' snooze and resume where they are offered (none for the classic file).
platform::Menu StatusMenu(bool alwaysOnTop, bool canMinimise, const sources::HoldOffer& holds = {});

// The about box's controls.
inline constexpr int kAboutFrame = 1;
inline constexpr int kAboutWhatLabel = 2;
inline constexpr int kAboutNameLabel = 3;
inline constexpr int kAboutVersionLabel = 4;
inline constexpr int kAboutCreditLabel = 5;

platform::WindowDesign AboutBoxDesign();

}  // namespace norvalume::shell
