// The build's choice on machines without SSE2: eight bytes at a time.
#include "core/byte_search.h"

namespace norvalume::byte_search {

std::size_t FindWordCandidate(const char* b, std::size_t from, std::size_t limit) {
  return portable::FindWordCandidate(b, from, limit);
}
std::size_t FindLineEnd(const char* b, std::size_t from, std::size_t n, bool& nonAscii) {
  return portable::FindLineEnd(b, from, n, nonAscii);
}
bool IsAscii(const char* b, std::size_t n) {
  return portable::IsAscii(b, n);
}

}  // namespace norvalume::byte_search
