// The scan's inner loops, the build's choice (SSE2 on x86-64) and the portable one, and the word
// test, against the plain definition on every start and length over random bytes.
#include "core/byte_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

namespace norvalume::byte_search {
namespace {

char PlainFold(char c) {
  return static_cast<char>(c | 0x20);
}

std::size_t PlainCandidate(const std::string& b, std::size_t from, std::size_t limit) {
  for (std::size_t i = from; i < limit; ++i) {
    if ((PlainFold(b[i]) == 'p' && PlainFold(b[i + 2]) == 'o') ||
        (PlainFold(b[i]) == 'c' && PlainFold(b[i + 2]) == 'u'))
      return i;
  }
  return limit;
}

std::size_t PlainLineEnd(const std::string& b, std::size_t from, std::size_t n) {
  for (std::size_t i = from; i < n; ++i)
    if (b[i] == '\r' || b[i] == '\n') return i;
  return n;
}

bool PlainContains(std::string_view text, std::string_view word) {
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < word.size() && PlainFold(text[i + k]) == word[k]) ++k;
    if (k == word.size()) return true;
  }
  return false;
}

bool PlainAscii(const std::string& b, std::size_t from, std::size_t n) {
  for (std::size_t i = from; i < from + n; ++i)
    if (static_cast<unsigned char>(b[i]) >= 0x80) return false;
  return true;
}

TEST(ByteSearch, BothWaysAgreeWithTheDefinition) {
  // Letters of the words in both cases, their neighbours under the case fold, line ends and
  // bytes above 0x7F; sparse, so that most blocks hold nothing and the hits fall anywhere.
  const std::string alphabet = "pPgGcCuUroO\r\n\x80\xf0\x70\x47xx";
  std::mt19937 random(12345);
  for (int round = 0; round < 300; ++round) {
    std::string b(static_cast<std::size_t>(random() % 90) + 3, 'x');
    for (char& c : b)
      if (random() % 4 == 0) c = alphabet[random() % alphabet.size()];
    const std::size_t n = b.size();
    for (std::size_t from = 0; from + 3 <= n; ++from) {
      for (std::size_t limit = from; limit + 3 <= n; limit += 1 + random() % 7) {
        const std::size_t expected = PlainCandidate(b, from, limit);
        ASSERT_EQ(FindWordCandidate(b.data(), from, limit), expected) << round << " " << from;
        ASSERT_EQ(portable::FindWordCandidate(b.data(), from, limit), expected);
      }
      const std::size_t end = PlainLineEnd(b, from, n);
      bool high = false, portableHigh = false;
      ASSERT_EQ(FindLineEnd(b.data(), from, n, high), end);
      ASSERT_EQ(portable::FindLineEnd(b.data(), from, n, portableHigh), end);
      EXPECT_EQ(high, !PlainAscii(b, from, end - from)) << round << " " << from;
      EXPECT_EQ(portableHigh, high);
      ASSERT_EQ(IsAscii(b.data() + from, n - from), PlainAscii(b, from, n - from));
      ASSERT_EQ(portable::IsAscii(b.data() + from, n - from), PlainAscii(b, from, n - from));
    }
  }
}

TEST(ByteSearch, WordTestAgreesWithTheDefinition) {
  // Lines of the words whole, cut short and in either case, so that they fall at every place.
  const char* pieces[] = {"prog", "PrOg", "cpu", "CPU", "pro", "pr", "cp", "=", "0.5", "x", "og"};
  std::mt19937 random(54321);
  for (int round = 0; round < 400; ++round) {
    std::string b;
    while (b.size() < random() % 40) b += pieces[random() % std::size(pieces)];
    for (std::size_t from = 0; from <= b.size(); ++from) {
      for (std::size_t length = 0; from + length <= b.size(); ++length) {
        const std::string_view text(b.data() + from, length);
        for (std::string_view word : {"prog", "cpu"})
          ASSERT_EQ(ContainsWord(text, word), PlainContains(text, word)) << b << " " << from;
      }
    }
  }
}

}  // namespace
}  // namespace norvalume::byte_search
