#pragma once
// What the gadget has said, kept beside the settings file so that a restart does not say it again:
// one line per kind and subject, the newest last, at most kMaxEntries of them. The record itself
// is data; LoadSaidRecord and SaveSaidRecord read and write its file, whole and atomically, once
// for all the changes of a refresh.
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "system/file_system.h"

namespace norvalume::notices {

class SaidRecord {
 public:
  static constexpr std::size_t kMaxEntries = 500;
  static constexpr std::size_t kMaxSubjectBytes = 400;

  // Nothing said.
  SaidRecord() = default;
  // The record a file's text holds; nothing said for a text that is no record of ours.
  static SaidRecord FromText(std::string_view text);

  bool Has(std::string_view kind, std::string_view subject) const;
  // Adds the entry, the oldest going when the record is full.
  void Add(std::string_view kind, std::string_view subject);
  // Takes the entry out, when it is there.
  void Remove(std::string_view kind, std::string_view subject);
  // Whether it changed since it was made or this was last asked.
  bool TakeChanges();

  // The record's text, as written.
  std::string Text() const;

 private:
  // kind, a tab and the subject: its line breaks and tabs made blanks, cut at kMaxSubjectBytes.
  static std::string Entry(std::string_view kind, std::string_view subject);

  std::deque<std::string> entries_;
  bool changed_ = false;
};

// The record in the file at path: nothing said when it is missing, unreadable or not ours.
SaidRecord LoadSaidRecord(system::FileSystem& files, const std::string& path);
// Writes the record to path when it changed since it was loaded or last saved.
void SaveSaidRecord(system::FileSystem& files, const std::string& path, SaidRecord& record);

// The record's place for the settings file at settingsPath: its name with ".notices" for ".ini".
std::string SaidRecordPath(const std::string& settingsPath);

}  // namespace norvalume::notices
