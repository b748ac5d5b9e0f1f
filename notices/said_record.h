#pragma once
// What the gadget has said, kept beside the settings file so that a restart does not say it again:
// one line per kind and subject, the newest last, at most kMaxEntries of them. Written whole and
// atomically, once for all the changes of a refresh.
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

  // The record at path (nothing said when it is missing or unreadable); "" keeps it in memory.
  SaidRecord(system::FileSystem& files, std::string path);

  bool Has(std::string_view kind, std::string_view subject) const;
  // Adds the entry, the oldest going when the record is full.
  void Add(std::string_view kind, std::string_view subject);
  // Takes the entry out, when it is there.
  void Remove(std::string_view kind, std::string_view subject);
  // Writes the record when it changed since it was read or last written.
  void Flush();

  // The record's text, as written.
  std::string Text() const;

 private:
  // kind, a tab and the subject: its line breaks and tabs made blanks, cut at kMaxSubjectBytes.
  static std::string Entry(std::string_view kind, std::string_view subject);

  system::FileSystem& files_;
  std::string path_;
  std::deque<std::string> entries_;
  bool changed_ = false;
};

// The record's place for the settings file at settingsPath: its name with ".notices" for ".ini".
std::string SaidRecordPath(const std::string& settingsPath);

}  // namespace norvalume::notices
