// Sixteen bytes at a time with SSE2, the x86-64 baseline; thirty-two with AVX2 where the processor
// has it (byte_search_avx2.cpp).
#include <emmintrin.h>

#include <bit>
#include <cstdint>

#include "core/byte_search.h"

namespace norvalume::byte_search {
namespace {

__m128i Load(const char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

__m128i Folded(const char* p) {
  return _mm_or_si128(Load(p), _mm_set1_epi8(0x20));  // exact for the letters sought
}

__m128i Equal(__m128i x, char c) {
  return _mm_cmpeq_epi8(x, _mm_set1_epi8(c));
}

unsigned Mask(__m128i x) {
  return static_cast<unsigned>(_mm_movemask_epi8(x));
}

// The candidates among the 16 positions from p, as bytes of all ones.
__m128i Candidates(const char* p) {
  // Two loads: the first letter and the third, which tell the words apart from the rest.
  const __m128i at0 = Folded(p), at2 = Folded(p + 2);
  const __m128i prog = _mm_and_si128(Equal(at0, 'p'), Equal(at2, 'o'));
  const __m128i cpu = _mm_and_si128(Equal(at0, 'c'), Equal(at2, 'u'));
  return _mm_or_si128(prog, cpu);
}

}  // namespace

namespace sse2 {

std::size_t FindWordCandidate(const char* b, std::size_t from, std::size_t limit) {
  std::size_t i = from;
  // Two blocks a turn, tested once: hits are rare, but a line or two apart.
  for (; i + 32 <= limit; i += 32) {
    const __m128i first = Candidates(b + i), second = Candidates(b + i + 16);
    if (Mask(_mm_or_si128(first, second)) == 0) continue;
    const unsigned mask = Mask(first) | (Mask(second) << 16);
    return i + static_cast<std::size_t>(std::countr_zero(mask));
  }
  for (; i + 16 <= limit; i += 16) {
    if (const unsigned mask = Mask(Candidates(b + i)); mask != 0)
      return i + static_cast<std::size_t>(std::countr_zero(mask));
  }
  return portable::FindWordCandidate(b, i, limit);
}

std::size_t FindLineEnd(const char* b, std::size_t from, std::size_t n, bool& nonAscii) {
  std::size_t i = from;
  for (; i + 16 <= n; i += 16) {
    const __m128i x = Load(b + i);
    const unsigned high = Mask(x);  // the bytes' top bits
    if (const unsigned mask = Mask(_mm_or_si128(Equal(x, '\r'), Equal(x, '\n'))); mask != 0) {
      if ((high & ((mask & (0u - mask)) - 1)) != 0) nonAscii = true;  // those before the end
      return i + static_cast<std::size_t>(std::countr_zero(mask));
    }
    if (high != 0) nonAscii = true;
  }
  return portable::FindLineEnd(b, i, n, nonAscii);
}

bool IsAscii(const char* b, std::size_t n) {
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16)
    if (Mask(Load(b + i)) != 0) return false;
  return portable::IsAscii(b + i, n - i);
}

}  // namespace sse2

namespace {
const bool kAvx2 = __builtin_cpu_supports("avx2");
}  // namespace

std::size_t FindWordCandidate(const char* b, std::size_t from, std::size_t limit) {
  return kAvx2 ? avx2::FindWordCandidate(b, from, limit) : sse2::FindWordCandidate(b, from, limit);
}
std::size_t FindLineEnd(const char* b, std::size_t from, std::size_t n, bool& nonAscii) {
  return kAvx2 ? avx2::FindLineEnd(b, from, n, nonAscii) : sse2::FindLineEnd(b, from, n, nonAscii);
}
bool IsAscii(const char* b, std::size_t n) {
  return sse2::IsAscii(b, n);  // lines are short: wider blocks would not help
}

}  // namespace norvalume::byte_search
