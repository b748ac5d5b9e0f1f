#pragma once
// A Folding@home client's state as its WebSocket tells it: the whole state as one object on
// connecting, then updates, each an array of a path and the new value (["units", 0, "eta", "2m"]).
// In a path, an index of -1 or the list's length appends the value, -2 appends each element of a
// list value; null at an index removes that element (the later ones move down), null at a key
// deletes the key. An update that names a place the state lacks is refused, the state left as it
// was. The state stays bounded: no list or object past kLargestList entries, no deeper than
// kJsonDepth.
#include <cstddef>
#include <string>
#include <string_view>

#include "sources/json_value.h"

namespace norvalume::sources {

inline constexpr std::size_t kLargestList = 10000;

class FahState {
 public:
  enum class Outcome { kApplied, kPing, kRefused };
  // Takes one message as it came; kRefused with why for a message that is no JSON, none the client
  // sends, or an update it cannot apply.
  Outcome Apply(std::string_view message, std::string& why);
  Outcome Apply(JsonValue message, std::string& why);
  // The whole state came at least once.
  bool HasSnapshot() const { return snapshot_; }
  // An object once the snapshot came.
  const JsonValue& Root() const { return root_; }

 private:
  Outcome Update(JsonValue& message, std::string& why);

  JsonValue root_;
  bool snapshot_ = false;
};

// How deep value nests (0 for a number or a string, 1 for an empty list), and its longest list
// or object.
struct Extent {
  std::size_t depth = 0;
  std::size_t longest = 0;
};
Extent ExtentOf(const JsonValue& value);

}  // namespace norvalume::sources
