#include "system/profile_text.h"

#include <cstddef>
#include <utility>

namespace norvalume::system {
namespace {

// One line of the file: its text [begin, end) and its line end [end, next).
struct Line {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t next = 0;
};

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// Lines end at CR LF, at a lone CR or at a lone LF.
bool NextLine(std::string_view text, std::size_t from, Line& line) {
  if (from >= text.size()) return false;
  std::size_t i = from;
  while (i < text.size() && text[i] != '\r' && text[i] != '\n') ++i;
  line.begin = from;
  line.end = i;
  if (i < text.size()) {
    i += (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
  }
  line.next = i;
  return true;
}

enum class Kind { kBlank, kComment, kSection, kKey };

struct Parsed {
  Kind kind = Kind::kBlank;
  std::string_view name;   // section or key name, trimmed
  std::string_view value;  // key value, trimmed
};

Parsed Parse(std::string_view raw) {
  const std::string_view t = Trim(raw);
  Parsed p;
  if (t.empty()) return p;
  if (t.front() == ';') {
    p.kind = Kind::kComment;
  } else if (t.front() == '[') {
    p.kind = Kind::kSection;
    const std::size_t close = t.rfind(']');
    p.name =
        Trim(close == 0 || close == std::string_view::npos ? t.substr(1) : t.substr(1, close - 1));
  } else {
    p.kind = Kind::kKey;
    const std::size_t eq = t.find('=');
    p.name = Trim(t.substr(0, eq));
    if (eq != std::string_view::npos) p.value = Trim(t.substr(eq + 1));
  }
  return p;
}

std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    return v.substr(1, v.size() - 2);
  }
  return v;
}

// Some editors start a UTF-8 file with a byte-order mark; it belongs to no line, and stays.
std::size_t FirstLineStart(std::string_view text) {
  return text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
}

// The line end that lines written into this file get: the file's own, CR LF for a file without one.
std::string_view LineEndOf(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') return "\n";
    if (text[i] == '\r') return (i + 1 < text.size() && text[i + 1] == '\n') ? "\r\n" : "\r";
  }
  return "\r\n";
}

}  // namespace

bool ProfileLineLookup::Take(std::string_view line) {
  if (done_) return false;
  if (firstLine_) {
    firstLine_ = false;
    line.remove_prefix(FirstLineStart(line));
  }
  const Parsed p = Parse(line);
  if (p.kind == Kind::kSection) {
    if (sectionSeen_) return !(done_ = true);  // only the first section of that name counts
    inSection_ = SameName(p.name, section_);
    sectionSeen_ = inSection_;
  } else if (p.kind == Kind::kKey && inSection_ && SameName(p.name, key_)) {
    // Windows keeps a value as a C string: it ends at its first NUL.
    found_ = std::string(Unquote(p.value.substr(0, p.value.find('\0'))));
    return !(done_ = true);
  }
  return true;
}

std::optional<std::string> ProfileTextFind(std::string_view text, std::string_view section,
                                           std::string_view key) {
  ProfileLineLookup lookup(section, key);
  Line line;
  for (std::size_t at = 0; NextLine(text, at, line); at = line.next) {
    if (!lookup.Take(text.substr(line.begin, line.end - line.begin))) break;
  }
  return lookup.Found();
}

std::string ProfileTextRead(std::string_view text, std::string_view section, std::string_view key,
                            std::string_view fallback) {
  std::optional<std::string> found = ProfileTextFind(text, section, key);
  return found ? std::move(*found) : std::string(fallback);
}

ProfileEdit ProfileTextEdit(std::string& text, std::string_view section, std::string_view key,
                            std::string_view value) {
  // A line break inside the value would smuggle new lines, and so new keys, into the file.
  if (value.find_first_of("\r\n") != std::string_view::npos) return ProfileEdit::kRefused;

  // A string, though it names a literal: inserting a view makes GCC 12 at -O3 warn falsely.
  const std::string eol(LineEndOf(text));
  bool inSection = false;
  bool sectionFound = false;
  Line anchor;  // the section's header or its last key line so far
  Line line;
  for (std::size_t at = FirstLineStart(text); NextLine(text, at, line); at = line.next) {
    const Parsed p = Parse(std::string_view(text).substr(line.begin, line.end - line.begin));
    if (p.kind == Kind::kSection) {
      if (sectionFound) break;
      inSection = SameName(p.name, section);
      if (inSection) {
        sectionFound = true;
        anchor = line;
      }
    } else if (p.kind == Kind::kKey && inSection) {
      if (SameName(p.name, key)) {
        std::string edited(p.name);
        edited.append("=").append(value);
        if (std::string_view(text).substr(line.begin, line.end - line.begin) == edited)
          return ProfileEdit::kUnchanged;
        text.replace(line.begin, line.end - line.begin, edited);
        return ProfileEdit::kChanged;
      }
      anchor = line;
    }
  }

  std::string added;
  added.append(key).append("=").append(value).append(eol);
  if (sectionFound) {
    if (anchor.next == anchor.end) added.insert(0, eol);  // the anchor was the last line, unended
    text.insert(anchor.next, added);
    return ProfileEdit::kChanged;
  }
  if (text.size() > FirstLineStart(text) && text.back() != '\n' && text.back() != '\r')
    text.append(eol);
  text.append("[").append(section).append("]").append(eol).append(added);
  return ProfileEdit::kChanged;
}

std::optional<std::string> ProfileTextWrite(std::string_view text, std::string_view section,
                                            std::string_view key, std::string_view value) {
  std::string out;
  out.reserve(text.size() + key.size() + value.size() + section.size() + 8);
  out.append(text);
  if (ProfileTextEdit(out, section, key, value) == ProfileEdit::kRefused) return std::nullopt;
  return out;
}

}  // namespace norvalume::system
