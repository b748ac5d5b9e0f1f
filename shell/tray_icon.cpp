/*
 * Keeps one notification icon through a single data_ record that adding, changing and removing
 * share. SetTrayIcon fills the record and adds the icon when text is empty, otherwise modifies it,
 * so the first call needs an empty text. Remove sends the record as last filled.
 */
#include "shell/tray_icon.h"

#include <algorithm>
#include <cstring>

#include "platform/text_codec.h"

namespace norvalume::shell {
namespace {

constexpr std::size_t kTipChars = 64;

// UTF-8 bytes after a character's first have the form 10xxxxxx: in C3 A9 only A9 matches, which
// makes one character.
bool IsContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The first count characters (not bytes) of UTF-8 text.
std::string FirstCharacters(const std::string& text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t chars = 0; i < text.size() && chars < count; ++chars) {
    ++i;
    while (i < text.size() && IsContinuation(text[i])) ++i;
  }
  return text.substr(0, i);
}

std::size_t CharacterCount(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuation(c); }));
}

}  // namespace

void FillTip(const std::string& tip, char (&szTip)[64]) {
  std::string field = FirstCharacters(tip, kTipChars - 1);
  const std::size_t chars = CharacterCount(field);
  field.push_back('\0');
  // Pads to 64 characters: a tip of 9 gets the NUL and 54 spaces.
  field.append(kTipChars - 1 - chars, ' ');
  // Characters that take two bytes in the code page can push the end past 64 bytes: keep the NUL
  // in.
  std::string narrow = platform::Utf8ToNarrow(field);
  // Twenty two-byte characters put the NUL at 40, which fits; forty put it at 80, so byte 63
  // becomes the NUL.
  if (narrow.size() >= kTipChars && narrow.find('\0') >= kTipChars) narrow[kTipChars - 1] = '\0';
  narrow.resize(kTipChars, ' ');
  std::memcpy(szTip, narrow.data(), kTipChars);
}

void TrayIcon::SetTrayIcon(const std::string& text, platform::Handle window,
                           platform::Handle icon) {
  data_.cbSize = sizeof(platform::NotifyIconDataA);
  data_.hWnd = static_cast<std::uint32_t>(window);
  data_.uID = 1;
  data_.uFlags = platform::kNifMessage | platform::kNifIcon | platform::kNifTip;
  data_.uCallbackMessage = platform::kWmMouseMove;
  data_.hIcon = static_cast<std::uint32_t>(icon);
  FillTip("Norvalume" + text, data_.szTip);
  platform_.Shell_NotifyIconA(text.empty() ? platform::kNimAdd : platform::kNimModify, data_);
}

void TrayIcon::Remove() {
  platform_.Shell_NotifyIconA(platform::kNimDelete, data_);
}

}  // namespace norvalume::shell
