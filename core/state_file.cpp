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
#include "core/catalogue.h"
#include "core/date_time.h"
#include "core/long_line.h"
#include "core/number_text.h"
#include "system/text_codec.h"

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

// The reader's unit of buffering. Fuzzing builds make it small, so that small inputs take the
// paths of lines longer than the reader holds.
#ifndef NORVALUME_STATE_CHUNK
#define NORVALUME_STATE_CHUNK (256 * 1024)
#endif
constexpr std::size_t kChunk = NORVALUME_STATE_CHUNK;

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
    converted = system::NarrowToUtf8(raw);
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
  // capacity: the buffer's first size; a short input needs no more than its length and one.
  explicit StateScanner(Found& found, std::size_t capacity = kChunk)
      : found_(found), cap_(capacity), buf_(std::make_unique_for_overwrite<char[]>(cap_)) {}

  bool Run(system::ByteReader& in) {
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
  std::ptrdiff_t Refill(system::ByteReader& in) {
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
    if (cap_ - n_ < std::min(cap_, kChunk) / 2) {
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
  std::size_t cap_;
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

// Bytes held in memory, read as a file.
class HeldBytes final : public system::ByteReader {
 public:
  explicit HeldBytes(std::string_view bytes) : bytes_(bytes) {}
  std::ptrdiff_t Read(char* buffer, std::size_t size) override {
    const std::size_t n = std::min(size, bytes_.size());
    std::memcpy(buffer, bytes_.data(), n);
    bytes_.remove_prefix(n);
    return static_cast<std::ptrdiff_t>(n);
  }

 private:
  std::string_view bytes_;
};

// Reads the file's last length bytes from offset into to (room for length + 1): false on an error
// or when the file no longer ends there. Asking one byte more tells, from the read itself, that
// the size is still the one found at the open; a read that stops at that end needs no second.
bool ReadToTheEnd(system::ByteReader& in, char* to, std::size_t length, std::uint64_t offset) {
  for (std::size_t done = 0;;) {
    const std::ptrdiff_t n = in.ReadAt(to + done, length + 1 - done, offset + done);
    if (n <= 0) return false;  // an error, or it shrank under the read
    done += static_cast<std::size_t>(n);
    if (done == length) return true;
    if (done > length) return false;  // it grew
  }
}

// The client writes its lines of interest near the end. The last piece of the file, from its
// first line end on, is read as the forward pass reads a file (the same scanner), and its last
// line of each kind is the file's; when a kind is missing the piece doubles. A line end starts no
// word, so cutting after one changes no line the words are in (after the CR of a CR LF, the LF
// makes an empty line). Nullopt when the forward pass must decide: a read error, a file resized
// under the read, or what is sought not in the last few pieces.
std::optional<Found> ReadTail(system::ByteReader& in, std::uint64_t size, std::size_t block) {
  constexpr int kPiecesBeforeGivingUp = 8;  // 1 KiB up to 128 KiB
  std::uint64_t length = std::min<std::uint64_t>(std::max<std::size_t>(block, 1), size);
  for (int piece = 0; piece < kPiecesBeforeGivingUp; ++piece) {
    const std::uint64_t from = size - length;
    const auto n = static_cast<std::size_t>(length);
    const auto held = std::make_unique_for_overwrite<char[]>(n + 1);
    if (!ReadToTheEnd(in, held.get(), n, from)) return std::nullopt;
    std::string_view text(held.get(), n);
    if (from > 0) {
      const std::size_t end = text.find_first_of("\r\n");
      text.remove_prefix(end == std::string_view::npos ? n : end + 1);
    }
    Found found;
    HeldBytes bytes(text);
    if (!StateScanner(found, text.size() + 1).Run(bytes)) return std::nullopt;
    if ((found.progressLine && found.cpuTimeLine) || from == 0) return found;
    length = std::min<std::uint64_t>(2 * length, size);
  }
  return std::nullopt;
}

std::optional<Found> ScanForwards(system::ByteReader& in) {
  Found found;
  if (!StateScanner(found).Run(in)) return std::nullopt;
  return found;
}

// What one pass over an open file found, and the file's last write as the pass saw it.
struct Pass {
  std::optional<Found> found;
  std::optional<LocalDateTime> written;
};

Pass Forwards(system::ByteReader& in) {
  const std::optional<system::FileStamp> stamp = in.Stamp();
  return {ScanForwards(in), stamp ? stamp->writtenLocal : std::nullopt};
}

// The file read from its end where it can be, else forwards: the two give the same lines.
Pass ReadFound(system::ByteReader& in, const std::string& path, system::FileSystem& files,
               std::size_t block) {
  const std::optional<system::FileStamp> before = in.Stamp();
  if (!before) return {ScanForwards(in), std::nullopt};
  std::optional<Found> found = ReadTail(in, before->size, block);
  // Resized while it was read, or without a progress line: the forward pass decides.
  if (!found || !found->progressLine) {
    const std::unique_ptr<system::ByteReader> again = files.OpenForReading(path);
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
StateFileReading Unopened(const std::string& path, system::FileSystem& files, WorkUnit unit) {
  switch (files.Examine(path)) {
    case system::PathKind::kOrdinaryFile:
      return {unit, true, files.ModificationTime(path), StateFileFailure::kCannotOpen};
    case system::PathKind::kNoOrdinaryFile:
      return {{std::int16_t{0}, 0.0},
              false,
              std::nullopt,
              files.IsDirectory(path) ? StateFileFailure::kFolder : StateFileFailure::kNoSuchFile};
    case system::PathKind::kUnexaminable:
      break;
  }
  return {{std::int16_t{0}, 0.0}, false, std::nullopt, StateFileFailure::kUnexaminable};
}

}  // namespace

StateFileReading ReadStateFileOnce(const std::string& path, system::FileSystem& files,
                                   WorkUnit unit, std::size_t tailBlock) {
  const std::unique_ptr<system::ByteReader> in = files.OpenForReading(path);
  if (!in) return Unopened(path, files, unit);
  const Pass pass = ReadFound(*in, path, files, tailBlock);
  // A pass that failed leaves the unit; the time is then asked of the path, as for a finish
  // time shown later.
  return {Applied(pass.found, unit), true,
          pass.found ? pass.written : files.ModificationTime(path)};
}

WorkUnit ReadStateFile(const std::string& path, system::FileSystem& files, WorkUnit unit,
                       std::size_t tailBlock) {
  return ReadStateFileOnce(path, files, unit, tailBlock).unit;
}

WorkUnit ReadStateFileForwards(const std::string& path, system::FileSystem& files, WorkUnit unit) {
  const std::unique_ptr<system::ByteReader> in = files.OpenForReading(path);
  if (!in) return Unopened(path, files, unit).unit;
  return Applied(Forwards(*in).found, unit);
}

std::string FinishTimeText(const WorkUnit& unit, const std::string& statePath,
                           system::FileSystem& files) {
  return FinishTimeText(unit, files.ModificationTime(statePath));
}

std::string FinishTimeText(const WorkUnit& unit, const std::optional<LocalDateTime>& written) {
  const double progress = ProgressValue(unit.progress);
  const double cpu = unit.cpuSeconds;
  if (progress == 0.0 || cpu == 0.0) return Say(Text::kCannotCalculate);
  const double remaining = RoundHalfEven(cpu / progress - cpu);
  if (!std::isfinite(remaining) || remaining < std::numeric_limits<std::int32_t>::min() ||
      remaining > std::numeric_limits<std::int32_t>::max()) {
    return Say(Text::kCannotCalculate);
  }
  if (!written) return Say(Text::kCannotCalculate);
  const std::optional<std::string> text =
      FormatFinishTime(AddSeconds(*written, static_cast<std::int64_t>(remaining)));
  return text ? *text : Say(Text::kCannotCalculate);
}

}  // namespace norvalume
