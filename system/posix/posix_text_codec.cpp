// On Linux the narrow code page is UTF-8, so the conversions keep every byte.
#include "system/text_codec.h"

namespace norvalume::system {

std::string NarrowToUtf8(std::string_view narrow) {
  return std::string(narrow);
}
std::string Utf8ToNarrow(std::string_view utf8) {
  return std::string(utf8);
}

}  // namespace norvalume::system
