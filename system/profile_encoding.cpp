/*
 * Turns a profile file's bytes into 8-bit text and back. Decoding picks the encoding from the
 * first two bytes, drops a UTF-16 mark and builds UTF-8; encoding walks that UTF-8 character by
 * character and puts the mark back. The encoding that decoding returned must be handed to
 * encoding, or the file changes form. Malformed UTF-16 or UTF-8 becomes U+FFFD on the way, while
 * 8-bit files pass through byte for byte.
 */
#include "system/profile_encoding.h"

#include <cstdint>

#include "system/utf8.h"

namespace norvalume::system {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUnit(std::string& out, std::uint16_t unit, bool bigEndian) {
  const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
  out += bigEndian ? high : low;
  out += bigEndian ? low : high;
}

// The next character of UTF-8 text at i, moving i past it; a byte that starts no character
// reads as U+FFFD.
char32_t NextCharacter(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(i++);
  if (lead < 0x80) return lead;
  // How many bytes must follow the lead: 2 for 0xE2, -1 for a stray 0x80 to 0xBF.
  const int length = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (length < 0 || lead > 0xF4 || i + static_cast<std::size_t>(length) > text.size())
    return kReplacement;
  // Keeps the lead's own bits: for E2 82 AC the mask is 0x0F, so c goes 0x2, 0x82, 0x20AC.
  char32_t c = lead & (0x3F >> length);
  for (int k = 0; k < length; ++k) {
    // The offending byte is not consumed, so the next call reads it as a possible lead.
    if ((byte(i) & 0xC0) != 0x80) return kReplacement;
    c = (c << 6) | (byte(i++) & 0x3F);
  }
  return (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF ? kReplacement : c;
}

}  // namespace

bool StartsAsUtf16(std::string_view bytes) {
  return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

ProfileFileText DecodeProfileFile(std::string_view bytes) {
  if (!StartsAsUtf16(bytes)) return {std::string(bytes), ProfileEncoding::kEightBit};
  const bool little = bytes.starts_with("\xFF\xFE");
  ProfileFileText file{{}, little ? ProfileEncoding::kUtf16Le : ProfileEncoding::kUtf16Be};
  file.text.reserve(bytes.size());
  const auto unit = [&](std::size_t at) {
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    return static_cast<std::uint16_t>(little ? first | second << 8 : first << 8 | second);
  };
  for (std::size_t at = 2; at + 1 < bytes.size(); at += 2) {
    const std::uint16_t u = unit(at);
    if (u >= 0xD800 && u < 0xDC00 && at + 3 < bytes.size()) {
      if (const std::uint16_t next = unit(at + 2); next >= 0xDC00 && next < 0xE000) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        AppendUtf8(file.text, 0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00));
        at += 2;
        continue;
      }
    }
    system::AppendUtf8(file.text,
                       u >= 0xD800 && u < 0xE000 ? kReplacement : u);  // a lone surrogate
  }
  return file;
}

ProfileFileText DecodeProfileFile(std::string&& bytes) {
  // The explicit view selects the other overload; passing a string rvalue would call this one
  // again.
  if (StartsAsUtf16(bytes)) return DecodeProfileFile(std::string_view(bytes));
  return {std::move(bytes), ProfileEncoding::kEightBit};
}

std::string EncodeProfileFile(std::string_view text, ProfileEncoding encoding) {
  if (encoding == ProfileEncoding::kEightBit) return std::string(text);
  const bool big = encoding == ProfileEncoding::kUtf16Be;
  std::string out;
  // Enough for any input: no UTF-8 byte turns into more than two bytes here.
  out.reserve(2 + text.size() * 2);
  AppendUnit(out, 0xFEFF, big);
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = NextCharacter(text, i);
    if (c < 0x10000) {
      AppendUnit(out, static_cast<std::uint16_t>(c), big);
    } else {
      AppendUnit(out, static_cast<std::uint16_t>(0xD800 + ((c - 0x10000) >> 10)), big);
      AppendUnit(out, static_cast<std::uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)), big);
    }
  }
  return out;
}

}  // namespace norvalume::system
