#pragma once
// What the gadget has said, kept beside the settings file so that a restart does not say it again:
// one line per kind and subject, the oldest first. Every entry of a task or host still watched is
// kept, however many there are; of the others (a host that did not answer may still list them) at
// most kSpareEntries, the newest. The record itself is data; LoadSaidRecord and SaveSaidRecord read
// and write its file, whole and atomically, once for all the changes of a refresh.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "system/file_system.h"

namespace norvalume::notices {

class SaidRecord {
 public:
  static constexpr std::size_t kSpareEntries = 500;
  static constexpr std::size_t kMaxSubjectBytes = 400;

  // Nothing said.
  SaidRecord() = default;
  // The record a file's text holds; nothing said for a text that is no record of ours.
  static SaidRecord FromText(std::string_view text);

  bool Has(std::string_view kind, std::string_view subject) const;
  // Adds the entry; it stays until it is removed or pruned.
  void Add(std::string_view kind, std::string_view subject);
  // Takes the entry out, when it is there.
  void Remove(std::string_view kind, std::string_view subject);

  enum class Standing {
    kWatched,  // its task or host is listed now: kept
    kUnknown,  // whether it still is cannot be told: kept while there is room
    kGone,     // its host answered without it: dropped
  };
  using StandingOf = std::function<Standing(std::string_view kind, std::string_view subject)>;
  // Drops the entries that are gone, then the oldest unknown ones beyond kSpareEntries. The
  // subject given is the subject as kept (KeptSubject).
  void Prune(const StandingOf& standing);
  // How a subject is kept: its line breaks and tabs made blanks, cut at kMaxSubjectBytes.
  static std::string KeptSubject(std::string_view subject);

  // Whether it changed since it was made or this was last asked.
  bool TakeChanges();
  std::size_t Size() const { return entries_.size(); }

  // The record's text, as written.
  std::string Text() const;

 private:
  // kind, a tab and the subject as kept.
  static std::string Entry(std::string_view kind, std::string_view subject);

  std::unordered_map<std::string, std::uint64_t> entries_;  // entry, and when it was added
  std::uint64_t added_ = 0;                                 // entries added so far
  bool changed_ = false;
};

// The record in the file at path: nothing said when it is missing, unreadable or not ours.
SaidRecord LoadSaidRecord(system::FileSystem& files, const std::string& path);
// Writes the record to path when it changed since it was loaded or last saved.
void SaveSaidRecord(system::FileSystem& files, const std::string& path, SaidRecord& record);

// The record's place for the settings file at settingsPath: its name with ".notices" for ".ini".
std::string SaidRecordPath(const std::string& settingsPath);

}  // namespace norvalume::notices
