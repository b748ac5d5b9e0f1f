#pragma once
// The state-file scan's inner loops: where a word may begin, where a line ends. Sixteen bytes at
// a time with SSE2 on x86-64 (byte_search_sse2.cpp), thirty-two with AVX2 where the processor has
// it, eight at a time elsewhere (byte_search_scalar.cpp); the build picks the file.
#include <cstddef>
#include <string_view>

namespace norvalume::byte_search {

// The first i in [from, limit) where "prog" or "cpu" may begin: b[i] is p or P and b[i + 2] o or
// O, or b[i] is c or C and b[i + 2] u or U; limit when there is none. b[i + 2] must be readable
// for every i < limit.
std::size_t FindWordCandidate(const char* b, std::size_t from, std::size_t limit);
// The first CR or LF in [from, n), or n; sets nonAscii when a byte before it is 0x80 or above.
std::size_t FindLineEnd(const char* b, std::size_t from, std::size_t n, bool& nonAscii);
// Whether the n bytes at b are all below 0x80.
bool IsAscii(const char* b, std::size_t n);
// Whether text holds lowerWord (lower-case letters), in any case.
bool ContainsWord(std::string_view text, std::string_view lowerWord);
// A letter in lower case; only exact for letters, which is all the words need.
inline char Fold(char c) {
  return static_cast<char>(c | 0x20);
}

// The eight-byte search, which the build's choice must agree with; built everywhere, so that
// the two can be held against each other on any machine.
namespace portable {
std::size_t FindWordCandidate(const char* b, std::size_t from, std::size_t limit);
std::size_t FindLineEnd(const char* b, std::size_t from, std::size_t n, bool& nonAscii);
bool IsAscii(const char* b, std::size_t n);
}  // namespace portable

// On x86-64 only (byte_search_sse2.cpp, byte_search_avx2.cpp): the two widths the build's choice
// picks from, for tests that hold each against the portable search. AVX2 needs the processor's.
namespace sse2 {
std::size_t FindWordCandidate(const char* b, std::size_t from, std::size_t limit);
std::size_t FindLineEnd(const char* b, std::size_t from, std::size_t n, bool& nonAscii);
bool IsAscii(const char* b, std::size_t n);
}  // namespace sse2
namespace avx2 {
std::size_t FindWordCandidate(const char* b, std::size_t from, std::size_t limit);
std::size_t FindLineEnd(const char* b, std::size_t from, std::size_t n, bool& nonAscii);
}  // namespace avx2

}  // namespace norvalume::byte_search
