#pragma once
// The files built into the program: the default skin and the program icon.
#include <string_view>

namespace norvalume::resources {

extern const std::string_view kDefaultSkin;  // skin.bmp
extern const std::string_view kProgramIcon;  // norvalume.ico

}  // namespace norvalume::resources
