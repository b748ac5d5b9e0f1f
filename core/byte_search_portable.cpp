// Eight bytes at a time in a 64-bit word, for machines without SSE2.
#include <bit>
#include <cstdint>
#include <cstring>

#include "core/byte_search.h"

namespace norvalume::byte_search {

namespace portable {
namespace {

// Multiplying kOnes by a byte value repeats it in all eight bytes: 0x70 becomes
// 0x7070707070707070.
constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHigh = 0x8080808080808080u;
constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fu;
constexpr std::uint64_t kFold = 0x2020202020202020u;

// memcpy allows any alignment, but all eight bytes from p must be readable. The word keeps the
// machine's byte order, which FirstByte allows for.
std::uint64_t Raw(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// A mask with the high bit of each byte of x that equals c.
std::uint64_t EqualBytes(std::uint64_t x, unsigned char c) {
  // The XOR turns matching bytes into zero. Adding 0x7f to the low seven bits then sets the high
  // bit unless they are all zero, and | t brings in the byte's own high bit. Thus 0x00 gives 0x7f
  // and is marked, while 0x01 gives 0x80 and is not. A sum is at most 0xfe, so no carry reaches
  // the next byte.
  const std::uint64_t t = x ^ (kOnes * c);
  return ~(((t & kLow7) + kLow7) | t) & kHigh;
}

// The mask must not be zero. The first byte in memory is the lowest on little-endian machines and
// the highest on others; on little-endian, 0x800000 has 23 trailing zeros, so the index is 2.
std::size_t FirstByte(std::uint64_t mask) {
  if constexpr (std::endian::native == std::endian::little)
    return static_cast<std::size_t>(std::countr_zero(mask)) / 8;
  return static_cast<std::size_t>(std::countl_zero(mask)) / 8;
}

bool IsCandidate(const char* b, std::size_t i) {
  const char c = Fold(b[i]);
  const char third = Fold(b[i + 2]);
  return (c == 'p' && third == 'o') || (c == 'c' && third == 'u');
}

}  // namespace

std::size_t FindWordCandidate(const char* b, std::size_t from, std::size_t limit) {
  std::size_t i = from;
  for (; i + 8 <= limit; i += 8) {
    // Loading two bytes further on lines up each start with its third letter. The last byte read
    // is b[i + 9], at most b[limit + 1], which the caller must keep readable.
    const std::uint64_t at0 = Raw(b + i) | kFold, at2 = Raw(b + i + 2) | kFold;
    const std::uint64_t mask = (EqualBytes(at0, 'p') & EqualBytes(at2, 'o')) |
                               (EqualBytes(at0, 'c') & EqualBytes(at2, 'u'));
    if (mask != 0) return i + FirstByte(mask);
  }
  for (; i < limit; ++i)
    if (IsCandidate(b, i)) return i;
  return limit;
}

std::size_t FindLineEnd(const char* b, std::size_t from, std::size_t n, bool& nonAscii) {
  std::size_t i = from;
  for (; i + 8 <= n; i += 8) {
    const std::uint64_t x = Raw(b + i);
    const std::uint64_t mask = EqualBytes(x, '\r') | EqualBytes(x, '\n');
    // Leaves i at the block's start, so the loop below finds the exact end and checks only the
    // bytes before it.
    if (mask != 0) break;
    if ((x & kHigh) != 0) nonAscii = true;
  }
  for (; i < n; ++i) {
    if (b[i] == '\r' || b[i] == '\n') return i;
    if (static_cast<unsigned char>(b[i]) >= 0x80) nonAscii = true;
  }
  return n;
}

bool IsAscii(const char* b, std::size_t n) {
  // With fewer than eight bytes, the load at b + n - 8 would begin before b.
  if (n < 8) {
    for (std::size_t i = 0; i < n; ++i)
      if (static_cast<unsigned char>(b[i]) >= 0x80) return false;
    return true;
  }
  std::uint64_t any = Raw(b + n - 8);  // the last eight, overlapping the loop's last block
  for (std::size_t i = 0; i + 8 <= n; i += 8) any |= Raw(b + i);
  return (any & kHigh) == 0;
}

}  // namespace portable

bool ContainsWord(std::string_view text, std::string_view lowerWord) {
  if (lowerWord.empty()) return true;
  if (text.size() < lowerWord.size()) return false;
  const std::size_t starts = text.size() - lowerWord.size() + 1;
  const auto at = [&](std::size_t i) {
    for (std::size_t k = 0; k < lowerWord.size(); ++k)
      if (Fold(text[i + k]) != lowerWord[k]) return false;
    return true;
  };
  // Eight starts at a time: the word is compared only where a block holds its first letter.
  const auto block = [&](std::size_t i) {
    const std::uint64_t first = portable::EqualBytes(
        portable::Raw(text.data() + i) | portable::kFold, static_cast<unsigned char>(lowerWord[0]));
    if (first == 0) return false;
    for (std::size_t k = i; k < i + 8; ++k)
      if (at(k)) return true;
    return false;
  };
  // Fewer than eight starts do not fill a block, and the text may be too short for an eight-byte
  // load.
  if (starts < 8) {
    for (std::size_t i = 0; i < starts; ++i)
      if (at(i)) return true;
    return false;
  }
  for (std::size_t i = 0; i + 8 <= starts; i += 8)
    if (block(i)) return true;
  // With 13 starts the loop tests 0 to 7 and this block 5 to 12; a multiple of eight is already
  // covered.
  return starts % 8 != 0 && block(starts - 8);  // the last eight, overlapping
}

}  // namespace norvalume::byte_search
