#include "notices/said_record.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace norvalume::notices {
namespace {

constexpr std::string_view kHeader = "norvalume said 1\n";
// A record of kMaxEntries whole lines is far smaller: a bigger file is no record of ours.
constexpr std::size_t kLargestRead = 1 << 20;

std::string ReadWhole(system::FileSystem& files, const std::string& path) {
  std::string text;
  const std::unique_ptr<system::ByteReader> in = files.OpenForReading(path);
  if (!in) return text;
  char buffer[8192];
  for (;;) {
    const std::ptrdiff_t n = in->Read(buffer, sizeof buffer);
    if (n < 0) return {};
    if (n == 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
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
    if (tab == std::string_view::npos || tab == 0) continue;
    record.entries_.push_back(Entry(line.substr(0, tab), line.substr(tab + 1)));
    if (record.entries_.size() > kMaxEntries) record.entries_.pop_front();
  }
  return record;
}

std::string SaidRecord::Entry(std::string_view kind, std::string_view subject) {
  std::string entry(kind);
  entry += '\t';
  for (const char c : subject.substr(0, kMaxSubjectBytes))
    entry += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
  return entry;
}

bool SaidRecord::Has(std::string_view kind, std::string_view subject) const {
  return std::find(entries_.begin(), entries_.end(), Entry(kind, subject)) != entries_.end();
}

void SaidRecord::Add(std::string_view kind, std::string_view subject) {
  if (Has(kind, subject)) return;
  entries_.push_back(Entry(kind, subject));
  if (entries_.size() > kMaxEntries) entries_.pop_front();
  changed_ = true;
}

void SaidRecord::Remove(std::string_view kind, std::string_view subject) {
  const auto it = std::find(entries_.begin(), entries_.end(), Entry(kind, subject));
  if (it == entries_.end()) return;
  entries_.erase(it);
  changed_ = true;
}

std::string SaidRecord::Text() const {
  std::string text(kHeader);
  for (const std::string& entry : entries_) text += entry + '\n';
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
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? settingsPath.substr(0, dot) : settingsPath) + ".notices";
}

}  // namespace norvalume::notices
