// On x86-64: each width of the search, SSE2 and (where the processor has it) AVX2, against the
// portable one over random bytes.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/byte_search.h"

namespace norvalume::byte_search {
namespace {

TEST(ByteSearchX86, EachWidthAgreesWithThePortableSearch) {
  const bool avx2 = __builtin_cpu_supports("avx2");
  // Both cases of the letters in prog and cpu, the two line ends, and two bytes with the high bit
  // set, so that chance yields candidates, ends and non-ASCII text.
  const std::string alphabet = "pPoOcCuUrg\r\n\x80\xf0\x50xx";
  std::mt19937 random(777);
  for (int round = 0; round < 300; ++round) {
    // From 3 to 202 bytes: n is unsigned, so with fewer than 3 the subtraction in limit would wrap
    // to a huge value.
    std::string b(static_cast<std::size_t>(random() % 200) + 3, 'x');
    for (char& c : b)
      if (random() % 5 == 0) c = alphabet[random() % alphabet.size()];
    const std::size_t n = b.size(), limit = n - 3;
    for (std::size_t from = 0; from <= limit; from += 1 + random() % 5) {
      const std::size_t candidate = portable::FindWordCandidate(b.data(), from, limit);
      // One flag per width, each starting false, so that a width that fails to report cannot pass
      // on another's answer.
      bool high = false, sse2High = false, avx2High = false;
      const std::size_t end = portable::FindLineEnd(b.data(), from, n, high);
      ASSERT_EQ(sse2::FindWordCandidate(b.data(), from, limit), candidate) << round << " " << from;
      ASSERT_EQ(sse2::FindLineEnd(b.data(), from, n, sse2High), end);
      EXPECT_EQ(sse2High, high);
      EXPECT_EQ(sse2::IsAscii(b.data() + from, n - from),
                portable::IsAscii(b.data() + from, n - from));
      // Calling the AVX2 functions on a processor without them would end the test with an illegal
      // instruction.
      if (!avx2) continue;
      ASSERT_EQ(avx2::FindWordCandidate(b.data(), from, limit), candidate) << round << " " << from;
      ASSERT_EQ(avx2::FindLineEnd(b.data(), from, n, avx2High), end);
      EXPECT_EQ(avx2High, high);
    }
  }
}

}  // namespace
}  // namespace norvalume::byte_search
