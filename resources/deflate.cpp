/*
 * Packs bytes into a single compressed block in one pass from front to back. At each position
 * Deflate follows a chain of earlier positions with the same three-byte hash and takes the longest
 * match, or else writes the byte as a literal. PutMatch and PutSymbol turn that choice into codes,
 * and BitWriter packs them into the output. The block header must go first, the end symbol last,
 * then Flush, or the final bits stay behind in the writer.
 */
#include "resources/deflate.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace norvalume::resources {
namespace {

class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  // The low count bits of value, least significant first (extra bits and block headers).
  void Put(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) Bit((value >> i) & 1);
  }
  // A Huffman code of count bits, most significant first.
  void PutCode(std::uint32_t code, int count) {
    for (int i = count - 1; i >= 0; --i) Bit((code >> i) & 1);
  }
  // Pads a partial byte with zero bits; on a byte boundary it adds nothing.
  void Flush() {
    if (used_ > 0) out_.push_back(static_cast<std::uint8_t>(byte_));
    byte_ = used_ = 0;
  }

 private:
  void Bit(std::uint32_t bit) {
    byte_ |= bit << used_;
    if (++used_ == 8) Flush();
  }
  std::vector<std::uint8_t>& out_;
  std::uint32_t byte_ = 0;
  int used_ = 0;
};

// The fixed literal/length code of RFC 1951 section 3.2.6.
void PutSymbol(BitWriter& bits, int symbol) {
  if (symbol < 144) return bits.PutCode(0x30 + symbol, 8);
  if (symbol < 256) return bits.PutCode(0x190 + symbol - 144, 9);
  if (symbol < 280) return bits.PutCode(symbol - 256, 7);
  bits.PutCode(0xC0 + symbol - 280, 8);
}

constexpr std::array<int, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                             15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                             67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};

// Needs length 3 to 258 and distance 1 to 32768, or the downward searches leave the tables.
// Distance 100 stops at index 13 (base 97) and writes the remainder 3 in 5 extra bits.
void PutMatch(BitWriter& bits, int length, int distance) {
  int l = 28;
  while (kLengthBase[l] > length) --l;
  PutSymbol(bits, 257 + l);
  bits.Put(static_cast<std::uint32_t>(length - kLengthBase[l]), kLengthExtra[l]);
  int d = 29;
  while (kDistanceBase[d] > distance) --d;
  bits.PutCode(static_cast<std::uint32_t>(d), 5);
  bits.Put(static_cast<std::uint32_t>(distance - kDistanceBase[d]), d < 4 ? 0 : d / 2 - 1);
}

}  // namespace

std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& data) {
  constexpr std::size_t kWindow = 32768, kMaxLength = 258, kMinLength = 3, kChainLimit = 256;
  constexpr std::size_t kHashSize = 1 << 15;
  std::vector<std::uint8_t> out;
  BitWriter bits(out);
  bits.Put(1, 1);  // the final block
  bits.Put(1, 2);  // of fixed codes
  std::vector<std::ptrdiff_t> head(kHashSize, -1), previous(data.size(), -1);
  const auto hash = [&](std::size_t at) {
    // Different triples can share a bucket, so the bytes are still compared; equal triples always
    // do.
    return ((data[at] << 10) ^ (data[at + 1] << 5) ^ data[at + 2]) & (kHashSize - 1);
  };
  const auto insert = [&](std::size_t at) {
    // The hash reads three bytes, so the last two positions are never entered.
    if (at + kMinLength > data.size()) return;
    const std::size_t h = hash(at);
    previous[at] = head[h];
    head[h] = static_cast<std::ptrdiff_t>(at);
  };
  for (std::size_t at = 0; at < data.size();) {
    std::size_t bestLength = 0, bestDistance = 0;
    if (at + kMinLength <= data.size()) {
      const std::size_t limit = std::min(kMaxLength, data.size() - at);
      std::size_t chain = 0;
      // Links only lead backwards, so the first candidate beyond the window ends the walk.
      for (std::ptrdiff_t candidate = head[hash(at)];
           candidate >= 0 && at - static_cast<std::size_t>(candidate) <= kWindow &&
           chain < kChainLimit;
           candidate = previous[static_cast<std::size_t>(candidate)], ++chain) {
        const std::size_t from = static_cast<std::size_t>(candidate);
        std::size_t length = 0;
        while (length < limit && data[from + length] == data[at + length]) ++length;
        // Strictly greater, so the nearest of equally long matches wins. A match may run past at:
        // five equal bytes become one literal and a match of length 4, distance 1.
        if (length > bestLength) {
          bestLength = length;
          bestDistance = at - from;
          if (length == limit) break;
        }
      }
    }
    if (bestLength >= kMinLength) {
      PutMatch(bits, static_cast<int>(bestLength), static_cast<int>(bestDistance));
      // Positions inside the match are entered too, so later matches can start there.
      for (std::size_t i = 0; i < bestLength; ++i) insert(at + i);
      at += bestLength;
    } else {
      PutSymbol(bits, data[at]);
      insert(at);
      ++at;
    }
  }
  // Empty input comes straight here and gives the two bytes 0x03 0x00.
  PutSymbol(bits, 256);  // end of block
  bits.Flush();
  return out;
}

}  // namespace norvalume::resources
