/*
 * Keeps a set of entries, each a kind, a tab and a subject, and carries it to and from a text
 * file. Adding, looking up, removing and loading all build their keys through Entry, so a subject
 * matches in the same form before and after a restart. Each entry's value is a running number:
 * Text sorts by it and Prune finds the oldest by it, while FromText numbers the lines anew in file
 * order. changed_ tells SaveSaidRecord whether there is anything to write.
 */
#include "notices/said_record.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace norvalume::notices {
namespace {

// FromText takes a file that does not begin with exactly this as empty, so changing it discards
// the records already on disk.
constexpr std::string_view kHeader = "norvalume said 1\n";
// A record of every task of a large farm is far smaller: a bigger file is no record of ours.
constexpr std::size_t kLargestRead = 32 << 20;

// A missing file, a failed read and too large a file all give an empty text, never a part of one;
// without the header, FromText makes that a record with nothing said.
std::string ReadWhole(system::FileSystem& files, const std::string& path) {
  std::string text;
  const std::unique_ptr<system::ByteReader> in = files.OpenOwnFileForReading(path);
  if (!in) return text;
  char buffer[64 * 1024];
  for (;;) {
    const std::ptrdiff_t n = in->Read(buffer, sizeof buffer);
    if (n < 0) return {};
    if (n == 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
    // Tested after each piece, so the text grows past the limit by one buffer at most.
    if (text.size() > kLargestRead) return {};
  }
}

}  // namespace

SaidRecord SaidRecord::FromText(std::string_view text) {
  SaidRecord record;
  if (!text.starts_with(kHeader)) return record;  // none, or not ours: nothing said
  for (std::size_t at = kHeader.size(); at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) break;  // a line without its end was never written whole
    const std::string_view line(text.data() + at, end - at);
    at = end + 1;
    const std::size_t tab = line.find('\t');
    // Prune splits each entry at its tab without looking whether there is one, so a line without a
    // tab must not get in.
    if (tab == std::string_view::npos || tab == 0) continue;
    // A repeated line keeps its first place; the number it uses up leaves a gap, which does not
    // matter to the order. changed_ stays false, so loading alone causes no write.
    record.entries_.try_emplace(Entry(line.substr(0, tab), line.substr(tab + 1)), record.added_++);
  }
  return record;
}

std::string SaidRecord::KeptSubject(std::string_view subject) {
  std::string kept;
  for (const char c : subject.substr(0, kMaxSubjectBytes))
    kept += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
  return kept;
}

std::string SaidRecord::Entry(std::string_view kind, std::string_view subject) {
  std::string entry(kind);
  entry += '\t';
  return entry += KeptSubject(subject);
}

bool SaidRecord::Has(std::string_view kind, std::string_view subject) const {
  return entries_.count(Entry(kind, subject)) != 0;
}

void SaidRecord::Add(std::string_view kind, std::string_view subject) {
  // An entry already there keeps its old number: adding it again neither makes it newer nor marks
  // a change.
  if (entries_.try_emplace(Entry(kind, subject), added_).second) {
    ++added_;
    changed_ = true;
  }
}

void SaidRecord::Remove(std::string_view kind, std::string_view subject) {
  if (entries_.erase(Entry(kind, subject)) != 0) changed_ = true;
}

void SaidRecord::Prune(const StandingOf& standing) {
  std::vector<std::pair<std::uint64_t, std::string>> unknown;  // when added, entry
  for (auto it = entries_.begin(); it != entries_.end();) {
    const std::string_view entry = it->first;
    const std::size_t tab = entry.find('\t');
    // Both views point into the entry's key, so standing has to be asked before the erase below.
    const Standing s = standing(entry.substr(0, tab), entry.substr(tab + 1));
    if (s == Standing::kGone) {
      it = entries_.erase(it);
      changed_ = true;
      continue;
    }
    // Watched entries are not collected, so they neither count towards the limit nor can be
    // dropped by it.
    if (s == Standing::kUnknown) unknown.emplace_back(it->second, it->first);
    ++it;
  }
  if (unknown.size() <= kSpareEntries) return;
  const auto cut = unknown.end() - static_cast<std::ptrdiff_t>(kSpareEntries);
  // Puts the oldest before cut without sorting the rest: of 503 unknown entries, the 3 with the
  // lowest numbers are erased. The return above ensures that cut points at an element.
  std::nth_element(unknown.begin(), cut, unknown.end());
  for (auto it = unknown.begin(); it != cut; ++it) entries_.erase(it->second);
  changed_ = true;
}

std::string SaidRecord::Text() const {
  std::vector<std::pair<std::uint64_t, const std::string*>> ordered;
  ordered.reserve(entries_.size());
  for (const auto& [entry, added] : entries_) ordered.emplace_back(added, &entry);
  // No two entries share a number, so the order never falls to comparing the pointers.
  std::sort(ordered.begin(), ordered.end());
  std::string text(kHeader);
  for (const auto& [added, entry] : ordered) text.append(*entry).append(1, '\n');
  return text;
}

bool SaidRecord::TakeChanges() {
  return std::exchange(changed_, false);
}

SaidRecord LoadSaidRecord(system::FileSystem& files, const std::string& path) {
  return SaidRecord::FromText(ReadWhole(files, path));
}

void SaveSaidRecord(system::FileSystem& files, const std::string& path, SaidRecord& record) {
  // Not written: said again after a restart, which is all that is lost.
  if (record.TakeChanges()) files.ReplaceWholeFile(path, record.Text());
}

std::string SaidRecordPath(const std::string& settingsPath) {
  const std::size_t slash = settingsPath.find_last_of("/\\");
  const std::size_t dot = settingsPath.rfind('.');
  // A dot counts only in the file's own name: "a.b/gadget" becomes "a.b/gadget.notices", and
  // "a.b/gadget.ini" the same.
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? settingsPath.substr(0, dot) : settingsPath) + ".notices";
}

}  // namespace norvalume::notices
