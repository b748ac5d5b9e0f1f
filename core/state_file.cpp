#include "core/state_file.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

#include "core/byte_search.h"
#include "core/date_time.h"
#include "core/long_line.h"
#include "core/number_text.h"
#include "platform/text_codec.h"

namespace norvalume {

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

// What a pass over the file found: the last line of each kind. Only the last one counts, so
// only those are read as numbers, once the pass has succeeded.
struct Found {
  std::optional<std::string> progressLine;
  std::optional<std::string> cpuTimeLine;
};

double LineValue(std::string_view line) {
  const std::size_t eq = line.find('=');
  return ParseNumber(eq == std::string_view::npos ? line : line.substr(eq + 1));
}

// Reuses the string's storage: a long file has a line of each kind every few lines.
void Keep(std::optional<std::string>& slot, std::string_view line) {
  if (!slot) slot.emplace();
  slot->assign(line);
}

enum class LineKind { kOther, kProgress, kCpuTime };

// What a line is, and the text its value is read from.
LineKind KindOf(std::string_view raw, std::string& converted, std::string_view& line) {
  line = raw;
  if (!byte_search::IsAscii(raw.data(), raw.size())) {
    // In a double-byte code page a trail byte may look like a letter; words are sought in text.
    converted = platform::NarrowToUtf8(raw);
    line = converted;
  }
  if (byte_search::ContainsWord(line, "prog")) return LineKind::kProgress;
  if (byte_search::ContainsWord(line, "cpu")) return LineKind::kCpuTime;
  return LineKind::kOther;
}

bool IsLineEnd(char c) {
  return c == '\r' || c == '\n';
}

// Whether one of the two words begins at b[i]; both need their bytes up to i + 3 held.
bool WordAt(const char* b, std::size_t i, std::size_t n) {
  const char c = byte_search::Fold(b[i]);
  if (c == 'p')
    return i + 3 < n && byte_search::Fold(b[i + 1]) == 'r' && byte_search::Fold(b[i + 2]) == 'o' &&
           byte_search::Fold(b[i + 3]) == 'g';
  if (c == 'c')
    return i + 2 < n && byte_search::Fold(b[i + 1]) == 'p' && byte_search::Fold(b[i + 2]) == 'u';
  return false;
}

// One pass over the file, the way grep goes: the words are sought across the buffer, and only
// around a hit are the line's ends looked for. Lines end at CR LF, CR or LF, the same pieces that
// line input ended at CR LF or CR and then cut at LF would give. The buffer holds at most two
// chunks (half a megabyte): a longer line is taken in pieces (LongLine). Every byte is looked at a
// bounded number of times.
class StateScanner {
 public:
  explicit StateScanner(Found& found)
      : found_(found), buf_(std::make_unique_for_overwrite<char[]>(cap_)) {}

  bool Run(platform::ByteReader& in) {
    for (;;) {
      const std::ptrdiff_t got = Refill(in);
      if (got < 0) return false;
      atEnd_ = got == 0;
      if (ScanHeld() && atEnd_) {
        KeepLatest();
        return true;
      }
    }
  }

 private:
  // Works through the held bytes; false when more are needed first.
  bool ScanHeld() {
    const char* b = buf_.get();
    if (inLongLine_) {
      bool ignored = false;
      const std::size_t end = byte_search::FindLineEnd(b, pos_, n_, ignored);
      longLine_.Add(std::string_view(b + pos_, end - pos_));
      pos_ = end;
      if (end == n_ && !atEnd_) return false;
      TakeLongLine();
      pos_ = floor_ = std::min(end + 1, n_);
    }
    for (;;) {
      if (hit_ == kNone) {
        hit_ = FindWord(b);
        if (hit_ == kNone) return atEnd_;
        endFrom_ = hit_;
      }
      endFrom_ = byte_search::FindLineEnd(b, endFrom_, n_, lineNonAscii_);
      if (endFrom_ == n_ && !atEnd_) return false;
      const std::size_t start = LineStart(hit_);
      TakeLine(std::string_view(b + start, endFrom_ - start), hit_ - start);
      pos_ = floor_ = std::min(endFrom_ + 1, n_);
      hit_ = kNone;
      lineNonAscii_ = false;
    }
  }

  // The line rule, quickly for the usual ASCII line: the search went from the line's start, so
  // the word at hit is the line's first, and a "prog" anywhere makes it a progress line.
  void TakeLine(std::string_view line, std::size_t hit) {
    // From the hit on, the line-end search has looked at every byte.
    if (lineNonAscii_ || !byte_search::IsAscii(line.data(), hit)) {
      std::string converted;
      std::string_view text;
      const LineKind kind = KindOf(line, converted, text);
      if (kind == LineKind::kOther) return;
      // Kept at once: the text may be a conversion that goes with this call.
      const bool progress = kind == LineKind::kProgress;
      Keep(progress ? found_.progressLine : found_.cpuTimeLine, text);
      (progress ? latestProgress_ : latestCpuTime_) = {};
      return;
    }
    const bool progress = byte_search::Fold(line[hit]) == 'p' ||
                          byte_search::ContainsWord(line.substr(hit + 3), "prog");
    (progress ? latestProgress_ : latestCpuTime_) = line;
  }

  void TakeLongLine() {
    inLongLine_ = false;
    LongLine::Rule rule = longLine_.Finish();
    if (!rule.progress && !rule.cpuTime) return;
    KeepLatest();  // the earlier lines of its kind
    (rule.progress ? found_.progressLine : found_.cpuTimeLine) = std::move(rule.valueText);
  }

  // The latest lines seen are copied out only before the buffer moves, and at the end: of the
  // many lines of each kind a chunk holds, only the last is ever copied.
  void KeepLatest() {
    if (latestProgress_.data() != nullptr) Keep(found_.progressLine, latestProgress_);
    if (latestCpuTime_.data() != nullptr) Keep(found_.cpuTimeLine, latestCpuTime_);
    latestProgress_ = latestCpuTime_ = {};
  }

  // The next word at or after pos_, or kNone with pos_ left where the held bytes run out.
  std::size_t FindWord(const char* b) {
    // A candidate needs the bytes up to its fourth; the last three are looked at once the file
    // has ended, or after the next read.
    const std::size_t limit = n_ > 3 ? n_ - 3 : 0;
    while (pos_ < limit) {
      pos_ = byte_search::FindWordCandidate(b, pos_, limit);
      if (pos_ < limit && WordAt(b, pos_, n_)) return pos_;
      if (pos_ < limit) ++pos_;
    }
    if (!atEnd_) return kNone;
    for (; pos_ < n_; ++pos_) {
      if (WordAt(b, pos_, n_)) return pos_;
    }
    return kNone;
  }

  // Start of the line holding b[i]: after the last line end before it, no further back than the
  // last line handled, and not through the stretch already known to hold no line end.
  std::size_t LineStart(std::size_t i) const {
    const char* b = buf_.get();
    const std::size_t bound = std::max(floor_, clearUntil_);
    if (i <= bound) return floor_;
    while (i > bound && !IsLineEnd(b[i - 1])) --i;
    return i == bound ? floor_ : i;
  }

  // Keeps the current line, makes room and reads; the count read, -1 on a read error.
  std::ptrdiff_t Refill(platform::ByteReader& in) {
    KeepLatest();
    std::size_t keep = inLongLine_ ? n_ : LineStart(hit_ != kNone ? hit_ : pos_);
    bool ignored = false;
    if (!inLongLine_ && n_ - keep + kChunk / 2 > kLargestHeld &&
        byte_search::FindLineEnd(buf_.get(), keep, n_, ignored) == n_) {
      // A line that would outgrow the buffer: from here on it is taken in pieces.
      longLine_.Add(std::string_view(buf_.get() + keep, n_ - keep));
      inLongLine_ = true;
      hit_ = kNone;
      keep = pos_ = n_;
    }
    std::memmove(buf_.get(), buf_.get() + keep, n_ - keep);
    n_ -= keep;
    pos_ -= keep;
    if (hit_ != kNone) {
      hit_ -= keep;
      endFrom_ -= keep;
    }
    clearUntil_ = hit_ != kNone ? endFrom_ : pos_;  // the kept line has no line end before here
    floor_ = 0;
    if (cap_ - n_ < kChunk / 2) {
      cap_ *= 2;
      auto bigger = std::make_unique_for_overwrite<char[]>(cap_);
      std::memcpy(bigger.get(), buf_.get(), n_);
      buf_ = std::move(bigger);
    }
    const std::ptrdiff_t got = in.Read(buf_.get() + n_, cap_ - n_);
    if (got > 0) n_ += static_cast<std::size_t>(got);
    return got;
  }

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  static constexpr std::size_t kLargestHeld = kChunk;
  Found& found_;
  std::size_t cap_ = kChunk;
  std::unique_ptr<char[]> buf_;
  std::size_t n_ = 0;                                // bytes held
  std::size_t pos_ = 0;                              // where the word search goes on
  std::size_t floor_ = 0;                            // start of the first line not yet handled
  std::size_t clearUntil_ = 0;                       // [floor_, clearUntil_) holds no line end
  std::size_t hit_ = kNone;                          // a word whose line end is still being sought
  std::size_t endFrom_ = 0;                          // how far that search has got
  bool lineNonAscii_ = false;                        // whether it met a byte of 0x80 or above
  std::string_view latestProgress_, latestCpuTime_;  // lines in the buffer not yet kept
  LongLine longLine_;                                // the line being taken in pieces
  bool inLongLine_ = false;
  bool atEnd_ = false;
};

// The client writes its lines of interest near the end: reading backwards from there, the last
// line of each kind is the first of its kind met, and the read can stop once both are. Every CR
// and every LF ends a line here; that splits CR LF into two ends with an empty line between,
// which holds no word, so the lines with words are those of the forward pass.
class TailScanner {
 public:
  TailScanner(platform::ByteReader& in, std::uint64_t size, std::size_t block)
      : in_(in), size_(size), block_(std::max<std::size_t>(block, 1)) {}

  // The last line of each kind; nullopt when the file must be read forwards instead (a read
  // error, or a line too long to keep whole).
  std::optional<Found> Run() {
    // Not zeroed: only what a read filled is looked at.
    const auto capacity =
        static_cast<std::size_t>(std::min<std::uint64_t>(kGrowth * block_, size_));
    const auto storage = std::make_unique_for_overwrite<char[]>(capacity);
    const std::string_view buffer(storage.get(), capacity);
    std::uint64_t lineEnd = size_;  // where the line being sought ends (exclusive)
    std::size_t length = block_;    // each block twice the last, up to kGrowth times the first
    int blocks = 0;
    for (std::uint64_t blockEnd = size_; blockEnd > 0 && !Done();) {
      // Not near the end: the forward pass finds it at the speed of memory.
      if (++blocks > kBlocksBeforeGivingUp) return std::nullopt;
      const std::uint64_t blockStart = blockEnd - std::min<std::uint64_t>(length, blockEnd);
      const auto held = static_cast<std::size_t>(blockEnd - blockStart);
      if (!ReadFully(storage.get(), held, blockStart)) return std::nullopt;
      for (std::size_t i = held; i > 0 && !Done(); --i) {
        if (!IsLineEnd(buffer[i - 1])) continue;
        const std::uint64_t lineStart = blockStart + i;
        if (!Take(lineStart, lineEnd, buffer, blockStart, blockEnd)) return std::nullopt;
        lineEnd = lineStart - 1;
      }
      if (Done()) break;
      if (lineEnd - blockStart > kLongestLine) return std::nullopt;
      blockEnd = blockStart;
      length = std::min(2 * length, kGrowth * block_);
    }
    if (!Done() && !Take(0, lineEnd, buffer, 0, 0)) return std::nullopt;  // the first line
    return found_;
  }

 private:
  static constexpr std::uint64_t kLongestLine = 1u << 20;
  static constexpr std::size_t kGrowth = 16;
  static constexpr int kBlocksBeforeGivingUp = 8;

  bool Done() const { return found_.progressLine && found_.cpuTimeLine; }

  bool ReadFully(char* to, std::size_t length, std::uint64_t offset) {
    for (std::size_t done = 0; done < length;) {
      const std::ptrdiff_t n = in_.ReadAt(to + done, length - done, offset + done);
      if (n <= 0) return false;  // an error, or the file shrank under the read
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  // Hands the line [start, end) to the line rule if it holds a word; lines inside the block held
  // are taken from it, others are read whole.
  bool Take(std::uint64_t start, std::uint64_t end, std::string_view held, std::uint64_t heldStart,
            std::uint64_t heldEnd) {
    if (end <= start) return true;
    if (end - start > kLongestLine) return false;
    std::string_view raw;
    if (start >= heldStart && end <= heldEnd) {
      raw = held.substr(static_cast<std::size_t>(start - heldStart),
                        static_cast<std::size_t>(end - start));
    } else {
      line_.resize(static_cast<std::size_t>(end - start));
      if (!ReadFully(line_.data(), line_.size(), start)) return false;
      raw = line_;
    }
    if (!byte_search::ContainsWord(raw, "prog") && !byte_search::ContainsWord(raw, "cpu"))
      return true;
    std::string converted;
    std::string_view line;
    const LineKind kind = KindOf(raw, converted, line);
    if (kind == LineKind::kProgress && !found_.progressLine) found_.progressLine.emplace(line);
    if (kind == LineKind::kCpuTime && !found_.cpuTimeLine) found_.cpuTimeLine.emplace(line);
    return true;
  }

  platform::ByteReader& in_;
  std::uint64_t size_;
  std::size_t block_;
  Found found_;
  std::string line_;
};

std::optional<Found> ScanForwards(platform::ByteReader& in) {
  Found found;
  if (!StateScanner(found).Run(in)) return std::nullopt;
  return found;
}

// What one pass over an open file found, and the file's last write as the pass saw it.
struct Pass {
  std::optional<Found> found;
  std::optional<LocalDateTime> written;
};

Pass Forwards(platform::ByteReader& in) {
  const std::optional<platform::FileStamp> stamp = in.Stamp();
  return {ScanForwards(in), stamp ? stamp->writtenLocal : std::nullopt};
}

// The file read from its end where it can be, else forwards: the two give the same lines.
Pass ReadFound(platform::ByteReader& in, const std::string& path, platform::FileSystem& files,
               std::size_t block) {
  const std::optional<platform::FileStamp> before = in.Stamp();
  if (!before) return {ScanForwards(in), std::nullopt};
  std::optional<Found> found = TailScanner(in, before->size, block).Run();
  // Written to while it was read, or without a progress line: the forward pass decides.
  if (!found || !found->progressLine || in.Stamp() != before) {
    const std::unique_ptr<platform::ByteReader> again = files.OpenForReading(path);
    return again ? Forwards(*again) : Pass{};
  }
  return {std::move(found), before->writtenLocal};
}

// unit with what a pass found; unchanged when the pass failed.
WorkUnit Applied(const std::optional<Found>& found, WorkUnit unit) {
  if (!found) return unit;
  if (found->progressLine) unit.progress = LineValue(*found->progressLine);
  if (found->cpuTimeLine) unit.cpuSeconds = LineValue(*found->cpuTimeLine);
  return unit;
}

// The reading when the file could not be opened: none there, or one that cannot be read.
StateFileReading Unopened(const std::string& path, platform::FileSystem& files, WorkUnit unit) {
  if (!files.IsOrdinaryFile(path)) return {{std::int16_t{0}, 0.0}, false, std::nullopt};
  return {unit, true, files.ModificationTime(path)};
}

}  // namespace

StateFileReading ReadStateFileOnce(const std::string& path, platform::FileSystem& files,
                                   WorkUnit unit, std::size_t tailBlock) {
  const std::unique_ptr<platform::ByteReader> in = files.OpenForReading(path);
  if (!in) return Unopened(path, files, unit);
  const Pass pass = ReadFound(*in, path, files, tailBlock);
  // A pass that failed leaves the unit; the time is then asked of the path, as for a finish
  // time shown later.
  return {Applied(pass.found, unit), true,
          pass.found ? pass.written : files.ModificationTime(path)};
}

WorkUnit ReadStateFile(const std::string& path, platform::FileSystem& files, WorkUnit unit,
                       std::size_t tailBlock) {
  return ReadStateFileOnce(path, files, unit, tailBlock).unit;
}

WorkUnit ReadStateFileForwards(const std::string& path, platform::FileSystem& files,
                               WorkUnit unit) {
  const std::unique_ptr<platform::ByteReader> in = files.OpenForReading(path);
  if (!in) return Unopened(path, files, unit).unit;
  return Applied(Forwards(*in).found, unit);
}

std::string FinishTimeText(const WorkUnit& unit, const std::string& statePath,
                           platform::FileSystem& files) {
  return FinishTimeText(unit, files.ModificationTime(statePath));
}

std::string FinishTimeText(const WorkUnit& unit, const std::optional<LocalDateTime>& written) {
  const double progress = ProgressValue(unit.progress);
  const double cpu = unit.cpuSeconds;
  if (progress == 0.0 || cpu == 0.0) return std::string(kCantCalculation);
  const double remaining = RoundHalfEven(cpu / progress - cpu);
  if (!std::isfinite(remaining) || remaining < std::numeric_limits<std::int32_t>::min() ||
      remaining > std::numeric_limits<std::int32_t>::max()) {
    return std::string(kCantCalculation);
  }
  if (!written) return std::string(kCantCalculation);
  const std::optional<std::string> text =
      FormatFinishTime(AddSeconds(*written, static_cast<std::int64_t>(remaining)));
  return text ? *text : std::string(kCantCalculation);
}

}  // namespace norvalume
