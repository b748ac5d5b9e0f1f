// A line too long to hold whole, taken in pieces of any size, against the line rule applied to the
// whole line: the same words found, the same value read. The first byte picks the pieces' size.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/byte_search.h"
#include "core/long_line.h"
#include "core/number_text.h"
#include "system/text_codec.h"

namespace {

// The value the line rule reads: the number after the first "=", else at the line's start.
double RuleValue(std::string_view line) {
  const std::size_t eq = line.find('=');
  return norvalume::ParseNumber(eq == std::string_view::npos ? line : line.substr(eq + 1));
}

bool Same(double a, double b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string line(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (char& c : line)
    if (c == '\r' || c == '\n') c = ' ';  // line ends are not the line's
  const std::size_t piece = data[0] < 192 ? 1 + data[0] % 24 : 1 + data[0] * 37u;
  norvalume::LongLine taken;
  for (std::size_t at = 0; at < line.size(); at += piece)
    taken.Add(std::string_view(line).substr(at, piece));
  const norvalume::LongLine::Rule rule = taken.Finish();

  const std::string text = norvalume::system::NarrowToUtf8(line);
  if (rule.progress != norvalume::byte_search::ContainsWord(text, "prog")) std::abort();
  if (rule.cpuTime != norvalume::byte_search::ContainsWord(text, "cpu")) std::abort();
  if (!Same(RuleValue(rule.valueText), RuleValue(text))) std::abort();
  if (rule.valueText.size() > 40) std::abort();  // the value's text stays short, however long
  return 0;
}
