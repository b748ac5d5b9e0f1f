/*
 * Both public functions run Clean, which copies printable ASCII directly and has Decode check
 * everything else. What Decode rejects becomes U+FFFD, and the controls flag decides whether
 * control characters are replaced as well.
 */
#include "core/clean_text.h"

#include "system/utf8.h"

namespace norvalume {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code point of the UTF-8 sequence at text[at], and its length; length 0 where none starts
// there.
char32_t Decode(std::string_view text, std::size_t at, std::size_t& length) {
  length = 0;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    length = 1;
    return lead;
  }
  std::size_t size = 0;
  char32_t code = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    // The lead byte gives the top four bits and each later byte six more: E3 81 82 becomes 3, then
    // 0xC1, then 0x3042.
    size = 3;
    code = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4;
    code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return kReplacement;
  }
  if (at + size > text.size()) return kReplacement;
  for (std::size_t i = 1; i < size; ++i) {
    const unsigned char b = byte(i);
    if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF)) return kReplacement;
    code = (code << 6) | (b & 0x3F);
  }
  length = size;
  return code;
}

std::string Clean(std::string_view text, bool controls) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x20 && byte < 0x7F) {  // the common case: printable ASCII, as it is
      out += static_cast<char>(byte);
      ++at;
      continue;
    }
    std::size_t length = 0;
    char32_t c = Decode(text, at, length);
    // After a failure only one byte is skipped, so a valid character right behind a broken
    // sequence survives: E3 81 41 gives two U+FFFD and then "A".
    at += length == 0 ? 1 : length;
    if (controls && (c == '\n' || c == '\r' || c == '\t')) {
      c = ' ';
    } else if (controls && (c < 0x20 || (c >= 0x7F && c < 0xA0))) {
      c = kReplacement;
    }
    if (c < 0x80)
      out += static_cast<char>(c);
    else
      system::AppendUtf8(out, c);
  }
  return out;
}

}  // namespace

std::string ValidUtf8(std::string_view text) {
  return Clean(text, false);
}

std::string ShowableText(std::string_view text) {
  return Clean(text, true);
}

}  // namespace norvalume
