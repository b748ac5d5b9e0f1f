// Reading and writing arbitrary INI text: a write must read back, and leave every other line as it
// was. Any bytes as a file's: its UTF-16 form, once read, writes back to the same text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "system/profile_encoding.h"
#include "system/profile_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const char* keys[] = {"POSX", "posx", "PAUSEMIN", "FILE", "K", "x y"};
  const std::string key = keys[data[0] % 6];
  const std::string value =
      std::string("v") + std::to_string(data[1]) + (data[1] % 2 ? " tail" : "");
  const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);

  // Read a line at a time, split at every CR and LF alone (as a file read in pieces is), the
  // lookup finds what it finds in the whole text.
  norvalume::system::ProfileLineLookup lookup("SYSTEM", key);
  for (std::size_t at = 0, end = 0; at <= text.size(); at = end + 1) {
    end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    if ((end > at || end < text.size()) &&
        !lookup.Take(std::string_view(text).substr(at, end - at)))
      break;
  }
  if (lookup.Found() != norvalume::system::ProfileTextFind(text, "SYSTEM", key)) std::abort();
  const auto out = norvalume::system::ProfileTextWrite(text, "SYSTEM", key, value);
  if (!out) std::abort();  // the value has no line break
  if (norvalume::system::ProfileTextRead(*out, "SYSTEM", key) != value) std::abort();
  // The same edit in place says truly whether anything changed.
  std::string edited = text;
  const auto edit = norvalume::system::ProfileTextEdit(edited, "SYSTEM", key, value);
  if (edited != *out || (edit == norvalume::system::ProfileEdit::kUnchanged) != (edited == text))
    std::abort();

  // What changed is one line's text, or nothing but an insertion: no other line end moved.
  std::size_t prefix = 0;
  while (prefix < text.size() && prefix < out->size() && text[prefix] == (*out)[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < text.size() - prefix && suffix < out->size() - prefix &&
         text[text.size() - 1 - suffix] == (*out)[out->size() - 1 - suffix]) {
    ++suffix;
  }
  const std::string removed = text.substr(prefix, text.size() - prefix - suffix);
  if (removed.find_first_of("\r\n") != std::string::npos) std::abort();

  using norvalume::system::DecodeProfileFile;
  using norvalume::system::EncodeProfileFile;
  const auto file = DecodeProfileFile(text);
  const std::string bytes = EncodeProfileFile(file.text, file.encoding);
  const auto again = DecodeProfileFile(bytes);
  if (again.encoding != file.encoding || again.text != file.text) std::abort();
  return 0;
}
