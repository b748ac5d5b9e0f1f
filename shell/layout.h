#pragma once
// The design of the two forms: sizes and places in twips, captions, menu items.
#include <string>

#include "platform/platform.h"

namespace norvalume::shell {

// Form1, the status window.
inline constexpr int kLabel1 = 1;
inline constexpr int kProgressBar1 = 2;
inline constexpr int kPicture1 = 3;

inline constexpr int mnAlwaysActive = 11;
inline constexpr int mnMiniSize = 12;
inline constexpr int mnSeparate1 = 13;
inline constexpr int mnVersion = 14;
inline constexpr int mnSeparate2 = 15;
inline constexpr int mnExit = 16;

inline constexpr int kTimerMilliseconds = 60000;

// skin and icon: the default skin (a Windows bitmap) and the program icon, as file bytes.
platform::FormDesign Form1Design(const std::string& skin, const std::string& icon);

// Form2, the about box.
inline constexpr int kFrame1 = 1;
inline constexpr int kAboutLabel1 = 2;
inline constexpr int kAboutLabel2 = 3;
inline constexpr int kAboutLabel3 = 4;
inline constexpr int kAboutLabel4 = 5;

platform::FormDesign Form2Design();

}  // namespace norvalume::shell
