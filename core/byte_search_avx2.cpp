// Thirty-two bytes at a time with AVX2; built with -mavx2 and called only where the processor
// has it (byte_search_sse2.cpp asks).
#include <immintrin.h>

#include <bit>
#include <cstdint>

#include "core/byte_search.h"

namespace norvalume::byte_search::avx2 {
namespace {

__m256i Load(const char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__m256i Folded(const char* p) {
  return _mm256_or_si256(Load(p), _mm256_set1_epi8(0x20));  // exact for the letters sought
}

__m256i Equal(__m256i x, char c) {
  return _mm256_cmpeq_epi8(x, _mm256_set1_epi8(c));
}

std::uint32_t Mask(__m256i x) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(x));
}

// The candidates among the 32 positions from p (the same test as the SSE2 search).
__m256i Candidates(const char* p) {
  const __m256i at0 = Folded(p), at2 = Folded(p + 2);
  const __m256i prog = _mm256_and_si256(Equal(at0, 'p'), Equal(at2, 'o'));
  const __m256i cpu = _mm256_and_si256(Equal(at0, 'c'), Equal(at2, 'u'));
  return _mm256_or_si256(prog, cpu);
}

}  // namespace

std::size_t FindWordCandidate(const char* b, std::size_t from, std::size_t limit) {
  std::size_t i = from;
  for (; i + 32 <= limit; i += 32) {
    if (const std::uint32_t mask = Mask(Candidates(b + i)); mask != 0)
      return i + static_cast<std::size_t>(std::countr_zero(mask));
  }
  return sse2::FindWordCandidate(b, i, limit);
}

std::size_t FindLineEnd(const char* b, std::size_t from, std::size_t n, bool& nonAscii) {
  std::size_t i = from;
  for (; i + 32 <= n; i += 32) {
    const __m256i x = Load(b + i);
    const std::uint32_t high = Mask(x);
    const std::uint32_t mask = Mask(_mm256_or_si256(Equal(x, '\r'), Equal(x, '\n')));
    if (mask != 0) {
      if ((high & ((mask & (0u - mask)) - 1)) != 0) nonAscii = true;  // those before the end
      return i + static_cast<std::size_t>(std::countr_zero(mask));
    }
    if (high != 0) nonAscii = true;
  }
  return sse2::FindLineEnd(b, i, n, nonAscii);
}

}  // namespace norvalume::byte_search::avx2
