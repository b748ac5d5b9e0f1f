#pragma once
// A file-name-safe name for any text (a path), the same in every run: 16 hex digits of its 64-bit
// FNV-1a hash.
#include <cstdint>
#include <string>
#include <string_view>

namespace norvalume::system {

inline std::string HashedName(std::string_view text) {
  std::uint64_t hash = 14695981039346656037u;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211u;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name;
  for (int shift = 60; shift >= 0; shift -= 4) name += kHex[(hash >> shift) & 0xF];
  return name;
}

}  // namespace norvalume::system
