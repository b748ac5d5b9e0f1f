#include "sources/json_value.h"

#include <cmath>
#include <cstdint>

#include "rapidjson/error/en.h"
#include "rapidjson/memorystream.h"
#include "rapidjson/reader.h"

namespace norvalume::sources {
namespace {

// Builds the tree as the reader hands it over. The path from the root to the value being filled
// is kept as pointers: a container only grows at its end, and only once its last child is whole,
// so none of them moves while it is on the path.
class Builder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Builder> {
 public:
  bool Null() { return Put(JsonValue{}); }
  bool Bool(bool b) {
    JsonValue v;
    v.kind = JsonValue::Kind::kBool;
    v.boolean = b;
    return Put(std::move(v));
  }
  bool Int(int n) { return Number(n); }
  bool Uint(unsigned n) { return Number(n); }
  bool Int64(std::int64_t n) { return Number(static_cast<double>(n)); }
  bool Uint64(std::uint64_t n) { return Number(static_cast<double>(n)); }
  bool Double(double n) { return Number(n); }
  bool String(const char* s, rapidjson::SizeType length, bool) {
    JsonValue v;
    v.kind = JsonValue::Kind::kString;
    v.text.assign(s, length);
    return Put(std::move(v));
  }
  bool StartObject() { return Open(JsonValue::Kind::kObject); }
  bool Key(const char* s, rapidjson::SizeType length, bool) {
    key_.assign(s, length);
    return true;
  }
  bool EndObject(rapidjson::SizeType) { return Close(); }
  bool StartArray() { return Open(JsonValue::Kind::kArray); }
  bool EndArray(rapidjson::SizeType) { return Close(); }

  JsonValue root;
  bool tooDeep = false;
  bool notFinite = false;

 private:
  bool Number(double n) {
    if (!std::isfinite(n)) {
      notFinite = true;
      return false;
    }
    JsonValue v;
    v.kind = JsonValue::Kind::kNumber;
    v.number = n;
    return Put(std::move(v));
  }
  // Places a value where the reader stands: the root, or the end of an array or an object.
  JsonValue* Place(JsonValue v) {
    if (path_.empty()) {
      root = std::move(v);
      return &root;
    }
    JsonValue& parent = *path_.back();
    // A key given twice is kept twice; the last is the one found.
    if (parent.kind == JsonValue::Kind::kObject) parent.keys.push_back(key_);
    parent.items.push_back(std::move(v));
    return &parent.items.back();
  }
  bool Put(JsonValue v) {
    Place(std::move(v));
    return true;
  }
  bool Open(JsonValue::Kind kind) {
    if (path_.size() >= kJsonDepth) {
      tooDeep = true;
      return false;
    }
    JsonValue v;
    v.kind = kind;
    path_.push_back(Place(std::move(v)));
    return true;
  }
  bool Close() {
    path_.pop_back();
    return true;
  }

  std::vector<JsonValue*> path_;
  std::string key_;
};

}  // namespace

const JsonValue* JsonValue::Find(std::string_view key) const {
  if (kind != Kind::kObject) return nullptr;
  for (std::size_t i = keys.size(); i-- > 0;)
    if (keys[i] == key) return &items[i];
  return nullptr;
}

JsonValue* JsonValue::Find(std::string_view key) {
  return const_cast<JsonValue*>(static_cast<const JsonValue*>(this)->Find(key));
}

JsonValue& JsonValue::At(std::string_view key) {
  if (JsonValue* found = Find(key)) return *found;
  keys.emplace_back(key);
  items.emplace_back();
  return items.back();
}

bool JsonValue::Erase(std::string_view key) {
  bool erased = false;
  for (std::size_t i = keys.size(); i-- > 0;) {
    if (keys[i] != key) continue;
    keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(i));
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
    erased = true;
  }
  return erased;
}

std::string_view JsonValue::TextAt(std::string_view key) const {
  const JsonValue* v = Find(key);
  return v != nullptr && v->kind == Kind::kString ? std::string_view(v->text) : std::string_view();
}

std::optional<double> JsonValue::NumberAt(std::string_view key) const {
  const JsonValue* v = Find(key);
  if (v == nullptr || v->kind != Kind::kNumber) return std::nullopt;
  return v->number;
}

std::optional<JsonValue> ParseJson(std::string_view text, std::string& error) {
  Builder builder;
  rapidjson::Reader reader;
  rapidjson::MemoryStream bytes(text.data(), text.size());
  // Iterative: no recursion however deep the text tries to go; UTF-8 checked as it is read.
  const rapidjson::ParseResult result =
      reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag |
                   rapidjson::kParseStopWhenDoneFlag>(bytes, builder);
  if (result.IsError()) {
    if (builder.tooDeep)
      error = "JSON nested deeper than " + std::to_string(kJsonDepth);
    else if (builder.notFinite)
      error = "a JSON number no double holds";
    else
      error = std::string("no JSON: ") + rapidjson::GetParseError_En(result.Code()) + " at " +
              std::to_string(result.Offset());
    return std::nullopt;
  }
  // After the value only white space may follow.
  for (std::size_t i = bytes.Tell(); i < text.size(); ++i) {
    const char c = text[i];
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
      error = "more after the JSON value";
      return std::nullopt;
    }
  }
  return std::move(builder.root);
}

}  // namespace norvalume::sources
