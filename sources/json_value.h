#pragma once
// JSON from the network, read into a tree of our own: bounded in depth (kJsonDepth) and, as every
// value takes at least a byte of its text, in size by the text itself. A text that is no JSON,
// nests deeper, holds a number no double can hold (1e999) or bytes that are no UTF-8 is refused
// with the reason.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvalume::sources {

inline constexpr std::size_t kJsonDepth = 64;

struct JsonValue {
  enum class Kind : unsigned char { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool boolean = false;
  double number = 0;
  std::string text;               // a string
  std::vector<JsonValue> items;   // an array's elements, or an object's values
  std::vector<std::string> keys;  // an object's keys, one for each of items (the last of a key
                                  // given twice is the one found)

  bool IsNull() const { return kind == Kind::kNull; }
  // An object's value for key, or nullptr.
  const JsonValue* Find(std::string_view key) const;
  JsonValue* Find(std::string_view key);
  // An object's value for key, made (null) where it is missing.
  JsonValue& At(std::string_view key);
  // Removes an object's key; false where it had none.
  bool Erase(std::string_view key);
  // The string at key, or "" where there is none or it is no string.
  std::string_view TextAt(std::string_view key) const;
  // The number at key, or nullopt.
  std::optional<double> NumberAt(std::string_view key) const;
};

std::optional<JsonValue> ParseJson(std::string_view text, std::string& error);

}  // namespace norvalume::sources
