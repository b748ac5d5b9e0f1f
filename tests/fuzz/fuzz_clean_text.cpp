// The cleaning of outside text on arbitrary bytes: what it gives is valid UTF-8 (cleaning it again
// changes nothing), and the showable form holds no control character, C1 ones in UTF-8 too.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/clean_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string valid = norvalume::ValidUtf8(bytes);
  if (norvalume::ValidUtf8(valid) != valid) std::abort();
  const std::string shown = norvalume::ShowableText(bytes);
  if (norvalume::ShowableText(shown) != shown) std::abort();
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const auto c = static_cast<unsigned char>(shown[i]);
    if (c < 0x20 || c == 0x7F ||
        (c == 0xC2 && i + 1 < shown.size() && static_cast<unsigned char>(shown[i + 1]) < 0xA0))
      std::abort();
  }
  return 0;
}
