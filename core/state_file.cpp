#include "core/state_file.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#include "core/date_time.h"
#include "core/number_text.h"
#include "platform/text_codec.h"

namespace norvalume {

double ProgressValue(const Progress& progress) {
  if (const double* d = std::get_if<double>(&progress)) return *d;
  if (const std::int16_t* i = std::get_if<std::int16_t>(&progress)) return *i;
  return 0.0;
}

std::vector<std::string> SplitString(std::string_view text, char delimiter) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t pos = text.find(delimiter, start);
    if (pos == std::string_view::npos) {
      pieces.emplace_back(text.substr(start));
      return pieces;
    }
    pieces.emplace_back(text.substr(start, pos - start));
    start = pos + 1;
  }
}

namespace {

constexpr std::size_t kChunk = 256 * 1024;

// The values a pass over the file found; applied to the record only once the pass has succeeded.
struct Found {
  std::optional<double> progress;
  std::optional<double> cpuTime;
};

char FoldCase(char c) { return static_cast<char>(c | 0x20); }  // exact for the letters sought

bool ContainsWord(std::string_view line, std::string_view lowerWord) {
  if (line.size() < lowerWord.size()) return false;
  for (std::size_t i = 0; i + lowerWord.size() <= line.size(); ++i) {
    std::size_t k = 0;
    while (k < lowerWord.size() && FoldCase(line[i + k]) == lowerWord[k]) ++k;
    if (k == lowerWord.size()) return true;
  }
  return false;
}

bool HasNonAscii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

double LineValue(std::string_view line) {
  const std::size_t eq = line.find('=');
  return ParseNumber(eq == std::string_view::npos ? line : line.substr(eq + 1));
}

void ApplyLineRule(std::string_view raw, Found& found) {
  std::string converted;
  std::string_view line = raw;
  if (HasNonAscii(raw)) {
    // In a double-byte code page a trail byte may look like a letter; words are sought in text.
    converted = platform::NarrowToUtf8(raw);
    line = converted;
  }
  if (ContainsWord(line, "prog")) {
    found.progress = LineValue(line);
  } else if (ContainsWord(line, "cpu")) {
    found.cpuTime = LineValue(line);
  }
}

// Bytes the scan stops at: line ends, and the first letters of the two words.
constexpr std::array<bool, 256> kStops = [] {
  std::array<bool, 256> t{};
  for (unsigned char c : {'\r', '\n', 'p', 'P', 'c', 'C'}) t[c] = true;
  return t;
}();

// One pass over the file. Lines end at CR LF, CR or LF, the same pieces that line input ended at
// CR LF or CR and then cut at LF would give; only lines holding one of the words are kept for the
// line rule, and the buffer never holds more than the longest line and one chunk.
bool ScanStateFile(platform::ByteReader& in, Found& found) {
  std::vector<char> buf(kChunk + 1);
  std::size_t n = 0;          // bytes held
  std::size_t lineStart = 0;  // start of the current line
  std::size_t pos = 0;        // next byte to look at
  bool marked = false;        // the current line holds one of the words
  bool atEnd = false;
  for (;;) {
    if (!atEnd) {
      if (lineStart > 0) {
        std::memmove(buf.data(), buf.data() + lineStart, n - lineStart);
        n -= lineStart;
        pos -= lineStart;
        lineStart = 0;
      }
      if (buf.size() - 1 - n < kChunk / 2) buf.resize(2 * buf.size());
      const std::ptrdiff_t got = in.Read(buf.data() + n, buf.size() - 1 - n);
      if (got < 0) return false;
      if (got == 0) atEnd = true;
      n += static_cast<std::size_t>(got);
    }
    char* const b = buf.data();
    b[n] = '\n';  // sentinel: the inner loop needs no bounds test
    for (;;) {
      while (!kStops[static_cast<unsigned char>(b[pos])]) ++pos;
      if (pos >= n) break;
      const char c = b[pos];
      if (c == '\r' || c == '\n') {
        if (marked) ApplyLineRule(std::string_view(b + lineStart, pos - lineStart), found);
        marked = false;
        lineStart = ++pos;
        continue;
      }
      if (!marked) {
        const std::string_view rest = FoldCase(c) == 'p' ? "rog" : "pu";
        if (pos + rest.size() >= n && !atEnd) break;  // the word may go on in the next chunk
        std::size_t k = 0;
        while (k < rest.size() && pos + 1 + k < n && FoldCase(b[pos + 1 + k]) == rest[k]) ++k;
        marked = k == rest.size();
      }
      ++pos;
    }
    if (atEnd) {
      if (marked && lineStart < n) ApplyLineRule(std::string_view(b + lineStart, n - lineStart), found);
      return true;
    }
  }
}

}  // namespace

void ReadStateFile(StatusRecord& record, platform::FileSystem& files) {
  if (!files.IsOrdinaryFile(record.m_stStateFileName)) {
    record.m_nmProgress = std::int16_t{0};
    record.m_nmCPUTime = 0.0;
    return;
  }
  const std::unique_ptr<platform::ByteReader> in = files.OpenForReading(record.m_stStateFileName);
  if (!in) return;
  Found found;
  if (!ScanStateFile(*in, found)) return;
  if (found.progress) record.m_nmProgress = *found.progress;
  if (found.cpuTime) record.m_nmCPUTime = *found.cpuTime;
}

std::string RestTime(const StatusRecord& record, platform::FileSystem& files) {
  const double progress = ProgressValue(record.m_nmProgress);
  const double cpu = record.m_nmCPUTime;
  if (progress == 0.0 || cpu == 0.0) return std::string(kCantCalculation);
  const double remaining = RoundHalfEven(cpu / progress - cpu);
  if (!std::isfinite(remaining) || remaining < std::numeric_limits<std::int32_t>::min() ||
      remaining > std::numeric_limits<std::int32_t>::max()) {
    return std::string(kCantCalculation);
  }
  const std::optional<LocalDateTime> base = files.ModificationTime(record.m_stStateFileName);
  if (!base) return std::string(kCantCalculation);
  const std::optional<std::string> text =
      FormatFinishTime(AddSeconds(*base, static_cast<std::int64_t>(remaining)));
  return text ? *text : std::string(kCantCalculation);
}

}  // namespace norvalume
