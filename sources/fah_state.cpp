/*
 * Keeps one JSON tree in step with a client's messages: an object replaces the whole tree, an
 * array changes one place in it, and the text "ping" changes nothing. Sizes and depths are
 * measured before anything is written, and an update walks its path to the target's parent first,
 * so a refusal comes before the first change. Arrays are refused until an object has been taken.
 */
#include "sources/fah_state.h"

#include <cmath>
#include <vector>

namespace norvalume::sources {
namespace {

// A path element that is a whole number, as an index; nullopt otherwise.
std::optional<long long> IndexOf(const JsonValue& element) {
  if (element.kind != JsonValue::Kind::kNumber) return std::nullopt;
  const double n = element.number;
  // NaN fails the comparison with its own floor and infinity fails the upper bound, so the cast
  // below only sees values that fit. -1 and -2 pass because they stand for appending; Update
  // decides where they are allowed.
  if (n != std::floor(n) || n < -2 || n > static_cast<double>(kLargestList)) return std::nullopt;
  return static_cast<long long>(n);
}

using Outcome = FahState::Outcome;

Outcome Refused(std::string& why, std::string text) {
  why = std::move(text);
  return Outcome::kRefused;
}

}  // namespace

Extent ExtentOf(const JsonValue& value) {
  // Iterative: this is what checks the bounds a recursion would rely on.
  Extent extent;
  // Pairs each value with the number of containers around it. For [[1], 2] the outer list gives
  // depth 1 and the inner one depth 2, and longest is 2.
  std::vector<std::pair<const JsonValue*, std::size_t>> open = {{&value, 0}};
  while (!open.empty()) {
    // A copy, not a reference: the pop and the later emplace_back would leave a reference into the
    // vector dangling.
    const auto [v, depth] = open.back();
    open.pop_back();
    if (v->kind != JsonValue::Kind::kArray && v->kind != JsonValue::Kind::kObject) continue;
    extent.depth = std::max(extent.depth, depth + 1);
    extent.longest = std::max(extent.longest, v->items.size());
    for (const JsonValue& item : v->items) open.emplace_back(&item, depth + 1);
  }
  return extent;
}

Outcome FahState::Apply(std::string_view message, std::string& why) {
  std::optional<JsonValue> parsed = ParseJson(message, why);
  if (!parsed) return Outcome::kRefused;
  return Apply(std::move(*parsed), why);
}

Outcome FahState::Apply(JsonValue message, std::string& why) {
  switch (message.kind) {
    case JsonValue::Kind::kString:
      if (message.text == "ping") return Outcome::kPing;
      return Refused(why, "a text the client does not send");
    case JsonValue::Kind::kObject:
      // Measured before the move, so a refused object leaves both the earlier tree and snapshot_
      // untouched.
      if (const Extent e = ExtentOf(message); e.longest > kLargestList || e.depth > kJsonDepth)
        return Refused(why, "a state past the largest list");
      root_ = std::move(message);
      snapshot_ = true;
      return Outcome::kApplied;
    case JsonValue::Kind::kArray:
      return Update(message, why);
    default:
      return Refused(why, "a message the client does not send");
  }
}

Outcome FahState::Update(JsonValue& message, std::string& why) {
  if (!snapshot_) return Refused(why, "an update before the state");
  std::vector<JsonValue>& parts = message.items;
  if (parts.size() < 2) return Refused(why, "an update without a path");
  // With the value taken off the end, parts holds the path alone: ["units", 0, "eta", "2m"] leaves
  // three elements. The size check above guarantees at least one, which parts.back() relies on
  // below.
  JsonValue value = std::move(parts.back());
  parts.pop_back();
  // The path's length counts towards the depth, as the value will sit under that many containers:
  // a three-element path with a list of numbers makes 3 + 1 = 4.
  if (const Extent e = ExtentOf(value);
      e.longest > kLargestList || parts.size() + e.depth > kJsonDepth)
    return Refused(why, "an update too deep or too long");
  JsonValue* at = &root_;
  // Stops one short of the end, since the last element names what to change inside the container
  // reached. The pointer stays valid because the walk itself alters nothing.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const JsonValue& step = parts[i];
    if (at->kind == JsonValue::Kind::kObject && step.kind == JsonValue::Kind::kString) {
      at = at->Find(step.text);
    } else if (const std::optional<long long> index = IndexOf(step);
               at->kind == JsonValue::Kind::kArray && index && *index >= 0 &&
               static_cast<std::size_t>(*index) < at->items.size()) {
      at = &at->items[static_cast<std::size_t>(*index)];
    } else {
      at = nullptr;
    }
    if (at == nullptr) return Refused(why, "an update to a place the state lacks");
  }
  const JsonValue& last = parts.back();
  if (at->kind == JsonValue::Kind::kObject && last.kind == JsonValue::Kind::kString) {
    if (value.IsNull()) {
      at->Erase(last.text);
    } else {
      // Only a new key is counted against the limit, so a full object still accepts new values for
      // the keys it has.
      if (at->Find(last.text) == nullptr && at->keys.size() >= kLargestList)
        return Refused(why, "an update past the largest object");
      at->At(last.text) = std::move(value);
    }
    return Outcome::kApplied;
  }
  const std::optional<long long> index = IndexOf(last);
  if (at->kind != JsonValue::Kind::kArray || !index)
    return Refused(why, "an update to a place the state lacks");
  std::vector<JsonValue>& list = at->items;
  const auto size = static_cast<long long>(list.size());
  if (*index == -2) {
    if (value.kind != JsonValue::Kind::kArray)
      return Refused(why, "an update that appends the elements of no list");
    // Checked for the whole batch first, so a list is never extended by part of it: with 9999
    // entries, one more fits and two are refused.
    if (list.size() + value.items.size() > kLargestList)
      return Refused(why, "an update past the largest list");
    for (JsonValue& item : value.items) list.push_back(std::move(item));
    return Outcome::kApplied;
  }
  if (*index == -1 || *index == size) {
    if (value.IsNull()) return Outcome::kApplied;  // nothing there to remove
    if (list.size() >= kLargestList) return Refused(why, "an update past the largest list");
    list.push_back(std::move(value));
    return Outcome::kApplied;
  }
  // An index equal to size was handled as an append above, so what passes here is below size and
  // can be erased or assigned.
  if (*index < 0 || *index > size) return Refused(why, "an update to a place the state lacks");
  const auto at_index = static_cast<std::size_t>(*index);
  if (value.IsNull())
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(at_index));
  else
    list[at_index] = std::move(value);
  return Outcome::kApplied;
}

}  // namespace norvalume::sources
