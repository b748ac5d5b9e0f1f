/*
 * Keeps each language's texts in an array indexed by Text and fills in their placeholders on
 * request. UseLanguage first looks among the languages already loaded; failing that, Load finds
 * the built-in file, Parse splits it into keys and texts, and Place puts them in the array. The
 * result is kept in g_loaded and g_inUse points at it, so Say and LanguageInUse read it without
 * taking the mutex. If no language has been chosen by then, InUse switches to kProgramLanguage.
 * ChooseLanguage only picks a code and switches nothing.
 */
#include "core/catalogue.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "core/language_files.h"

namespace norvalume {

const std::array<std::string_view, kTextCount> kTextKeys = {
#define NORVALUME_TEXT_KEY(name, key) key,
    NORVALUME_TEXTS(NORVALUME_TEXT_KEY)
#undef NORVALUME_TEXT_KEY
};

namespace {

// Not changed once Load has returned it, so threads may read it without a lock.
struct Language {
  std::string code;
  std::array<std::string, kTextCount> texts;
};

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string Lower(std::string_view s) {
  std::string lower(s);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// A file's text with \n and \\ made what they stand for.
std::string Unescape(std::string_view raw, std::string_view key,
                     std::vector<std::string>* problems) {
  std::string text;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\') {
      text += raw[i];
    } else if (i + 1 < raw.size() && (raw[i + 1] == 'n' || raw[i + 1] == '\\')) {
      // The escaped character is consumed here too, so it cannot start another escape: backslash,
      // backslash, n gives a backslash and an n, not a line break.
      text += raw[++i] == 'n' ? '\n' : '\\';
    } else {
      text += '\\';
      if (problems) problems->push_back(std::string(key) + ": a backslash that escapes nothing");
    }
  }
  return text;
}

std::optional<std::string_view> FileOf(std::string_view code) {
  for (std::size_t i = 0; i < language_files::kFileCount; ++i)
    if (language_files::kFiles[i].code == code) return language_files::kFiles[i].text;
  return std::nullopt;
}

using Entries = std::vector<std::pair<std::string, std::string>>;  // key, text, in file order

// Keeps duplicates and unknown keys; Place and ParseLanguageFile settle those. Lines are trimmed
// before they are split, so blanks at the end of a text are lost, and a break inside a text has to
// be written \n.
Entries Parse(std::string_view file, std::vector<std::string>* problems) {
  Entries texts;
  bool carryOn = false;  // whether a "|" line carries on the last text
  while (!file.empty()) {
    const std::size_t end = file.find('\n');
    const std::string_view line = Trim(file.substr(0, end));
    file.remove_prefix(end == std::string_view::npos ? file.size() : end + 1);
    if (line.empty() || line.front() == '#') {
      carryOn = false;
      continue;
    }
    // Leaves carryOn as it is, so several such lines may follow one text. Nothing is put between
    // the pieces: "k = ab" then "| cd" gives "abcd", while two blanks after the bar give "ab cd".
    if (line.front() == '|') {
      std::string_view more = line.substr(1);
      if (!more.empty() && more.front() == ' ') more.remove_prefix(1);
      if (carryOn)
        texts.back().second += Unescape(more, texts.back().first, problems);
      else if (problems)
        problems->push_back("a \"|\" line that carries on no text");
      continue;
    }
    const std::size_t equals = line.find('=');
    std::string key(Trim(line.substr(0, equals)));
    carryOn = equals != std::string_view::npos && !key.empty();
    // Must come before the value is cut out: with no equals sign, equals + 1 would wrap to 0 and
    // take the whole line as the value.
    if (!carryOn) {
      if (problems) problems->push_back("not a text: " + std::string(line));
      continue;
    }
    std::string_view value = line.substr(equals + 1);
    if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    if (problems) {
      for (const auto& [earlier, text] : texts)
        if (earlier == key) problems->push_back(key + ": given twice");
    }
    std::string text = Unescape(value, key, problems);
    texts.emplace_back(std::move(key), std::move(text));
  }
  return texts;
}

// Each text of entries in its place; a later one of a key wins, as in ParseLanguageFile.
void Place(const Entries& entries, std::array<std::string, kTextCount>& texts,
           std::array<bool, kTextCount>& given) {
  // A key that is not in kTextKeys matches no place and is dropped.
  for (const auto& [key, text] : entries) {
    for (std::size_t i = 0; i < kTextCount; ++i) {
      if (kTextKeys[i] != key) continue;
      texts[i] = text;
      given[i] = true;
    }
  }
}

std::unique_ptr<const Language> Load(std::string_view code) {
  const std::optional<std::string_view> file = FileOf(code);
  if (!file) return nullptr;
  auto language = std::make_unique<Language>();
  language->code = code;
  std::array<bool, kTextCount> given{};
  Place(Parse(*file, nullptr), language->texts, given);
  // The reference is parsed afresh for each translation, so its strings can be moved out. A
  // built-in file for kProgramLanguage is required, as the result of FileOf is used unchecked.
  if (code != kProgramLanguage) {  // a text the translation lacks is the program's own
    std::array<std::string, kTextCount> reference;
    std::array<bool, kTextCount> ignored{};
    Place(Parse(*FileOf(kProgramLanguage), nullptr), reference, ignored);
    for (std::size_t i = 0; i < kTextCount; ++i)
      if (!given[i]) language->texts[i] = std::move(reference[i]);
  }
  return language;
}

// Languages once used stay: a thread may still be reading one.
std::mutex g_loadedMutex;
// Held by pointer, so growth of the vector leaves each Language where it is and g_inUse stays
// valid.
std::vector<std::unique_ptr<const Language>> g_loaded;
// Stored with release and loaded with acquire: a thread that sees the pointer also sees the
// finished texts behind it.
std::atomic<const Language*> g_inUse{nullptr};

// Takes g_loadedMutex through UseLanguage when nothing is in use yet, so code that holds that
// mutex must not call this or Say.
const Language& InUse() {
  if (const Language* language = g_inUse.load(std::memory_order_acquire)) return *language;
  UseLanguage(kProgramLanguage);
  return *g_inUse.load(std::memory_order_acquire);
}

}  // namespace

std::string Say(Text text, std::initializer_list<Filling> fill) {
  const std::string_view pattern = InUse().texts[static_cast<std::size_t>(text)];
  std::string said;
  said.reserve(pattern.size());
  // Only the pattern is scanned, never the inserted values, so braces inside a value come out as
  // they are.
  for (std::size_t i = 0; i < pattern.size();) {
    const std::size_t close = pattern[i] == '{' ? pattern.find('}', i) : std::string_view::npos;
    if (close != std::string_view::npos) {
      const std::string_view name = pattern.substr(i + 1, close - i - 1);
      bool filled = false;
      for (const auto& [placeholder, value] : fill) {
        if (placeholder != name) continue;
        said += value;
        filled = true;
        break;
      }
      if (filled) {
        i = close + 1;
        continue;
      }
    }
    // An unfilled brace is copied alone and the scan goes on just after it, so in "{x{name}" the
    // inner {name} is still replaced.
    said += pattern[i++];
  }
  return said;
}

bool UseLanguage(std::string_view code) {
  std::lock_guard lock(g_loadedMutex);
  for (const auto& language : g_loaded) {
    if (language->code != code) continue;
    g_inUse.store(language.get(), std::memory_order_release);
    return true;
  }
  std::unique_ptr<const Language> language = Load(code);
  if (!language) return false;
  g_inUse.store(language.get(), std::memory_order_release);
  g_loaded.push_back(std::move(language));
  return true;
}

std::string_view LanguageInUse() {
  return InUse().code;
}

std::string ChooseLanguage(std::string_view setting, std::string_view desktopLocale) {
  const std::string chosen = Lower(Trim(setting));
  // A setting without a file is not an error: the choice falls through to the desktop's locale.
  if (!chosen.empty() && chosen != "system" && FileOf(chosen)) return chosen;
  // "ja_JP.UTF-8", "en-US", "de_DE@euro": the language is what comes before the rest.
  const std::string desktop = Lower(desktopLocale.substr(0, desktopLocale.find_first_of("_-.@")));
  if (desktop.empty() || desktop == "c" || desktop == "posix") return std::string(kProgramLanguage);
  return FileOf(desktop) ? desktop : "en";
}

std::vector<std::string> BuiltInLanguages() {
  std::vector<std::string> codes;
  for (std::size_t i = 0; i < language_files::kFileCount; ++i)
    codes.emplace_back(language_files::kFiles[i].code);
  return codes;
}

std::optional<std::string_view> LanguageFile(std::string_view code) {
  return FileOf(code);
}

std::map<std::string, std::string> ParseLanguageFile(std::string_view file,
                                                     std::vector<std::string>* problems) {
  std::map<std::string, std::string> texts;
  for (auto& [key, text] : Parse(file, problems)) texts[key] = std::move(text);
  return texts;
}

// Resumes just after each opening brace, as Say does, so "{x{name}" yields both "x{name" and
// "name", the names Say would try.
std::vector<std::string> Placeholders(std::string_view text) {
  std::vector<std::string> names;
  for (std::size_t open = text.find('{'); open != std::string_view::npos;
       open = text.find('{', open + 1)) {
    const std::size_t close = text.find('}', open);
    if (close == std::string_view::npos) break;
    names.emplace_back(text.substr(open + 1, close - open - 1));
  }
  return names;
}

}  // namespace norvalume
