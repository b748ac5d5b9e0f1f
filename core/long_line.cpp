#include "core/long_line.h"

#include <algorithm>

#include "core/byte_search.h"
#include "core/number_text.h"
#include "system/text_codec.h"

namespace norvalume {
namespace {

// The last byte below 0x40 in text, or npos: no code page continues a character past one, so
// the text before it converts alone.
std::size_t LastCharacterEnd(std::string_view text) {
  for (std::size_t i = text.size(); i > 0; --i)
    if (static_cast<unsigned char>(text[i - 1]) < 0x40) return i - 1;
  return std::string_view::npos;
}

}  // namespace

void LongLine::Add(std::string_view raw) {
  if (!nonAscii_ && byte_search::IsAscii(raw.data(), raw.size())) return AddText(raw);
  // As for a short line, words are sought in the converted text: a trail byte may look like a
  // letter.
  nonAscii_ = true;
  pending_.append(raw);
  const std::size_t end = LastCharacterEnd(pending_);
  if (end == std::string::npos) return;
  AddText(system::NarrowToUtf8(std::string_view(pending_).substr(0, end + 1)));
  pending_.erase(0, end + 1);
}

void LongLine::AddText(std::string_view text) {
  const std::string seam = carry_ + std::string(text.substr(0, 3));
  for (const std::string_view piece : {std::string_view(seam), text}) {
    rule_.progress = rule_.progress || byte_search::ContainsWord(piece, "prog");
    rule_.cpuTime = rule_.cpuTime || byte_search::ContainsWord(piece, "cpu");
  }
  carry_.append(text.substr(text.size() - std::min<std::size_t>(3, text.size())));
  if (carry_.size() > 3) carry_.erase(0, carry_.size() - 3);

  if (sawEquals_) return value_.Add(text);
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return head_.Add(text);
  sawEquals_ = true;
  value_.Add(text.substr(equals + 1));
}

LongLine::Rule LongLine::Finish() {
  if (!pending_.empty()) AddText(system::NarrowToUtf8(pending_));
  // The number as text that reads back as exactly the same value: the digits themselves may be
  // hundreds of megabytes.
  rule_.valueText = ShortestText((sawEquals_ ? value_ : head_).Value());
  if (sawEquals_) rule_.valueText.insert(rule_.valueText.begin(), '=');
  Rule rule = std::move(rule_);
  *this = LongLine();
  return rule;
}

}  // namespace norvalume
