#include "core/long_line.h"

#include <algorithm>

#include "core/byte_search.h"
#include "platform/text_codec.h"

namespace norvalume {
namespace {

// Appends the start of text that a number can be read from: the number reader stops at or before
// the first character no number holds, so nothing after it can change the value.
void AddNumberText(std::string& kept, bool& done, std::string_view text) {
  if (done) return;
  const std::size_t end = text.find_first_not_of("0123456789 \t\n+-.eEdD");
  kept.append(text.substr(0, end));
  if (end != std::string_view::npos) done = true;
}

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
  AddText(platform::NarrowToUtf8(std::string_view(pending_).substr(0, end + 1)));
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

  if (sawEquals_) return AddNumberText(rule_.valueText, valueDone_, text);
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return AddNumberText(head_, headDone_, text);
  sawEquals_ = true;
  head_ = std::string();
  rule_.valueText.assign(1, '=');  // not = "=": GCC 12 warns -Wrestrict on that at -O3
  AddNumberText(rule_.valueText, valueDone_, text.substr(equals + 1));
}

LongLine::Rule LongLine::Finish() {
  if (!pending_.empty()) AddText(platform::NarrowToUtf8(pending_));
  if (!sawEquals_) rule_.valueText = std::move(head_);
  Rule rule = std::move(rule_);
  *this = LongLine();
  return rule;
}

}  // namespace norvalume
