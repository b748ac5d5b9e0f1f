#pragma once
// A small deflate for the generator: the same bytes in, the same bytes out, on every machine and
// with no library, so the committed pictures stay reproducible.
#include <cstdint>
#include <vector>

namespace norvalume::resources {

// data as one raw deflate stream (RFC 1951): a final block of fixed Huffman codes, with matches
// found greedily through a hash chain over the last 32 KiB.
std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& data);

}  // namespace norvalume::resources
