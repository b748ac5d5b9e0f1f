#pragma once
// Text from outside (a host on the network, a file's bytes) made fit to show: valid UTF-8 always,
// and, where it reaches a terminal, a log, a tip or a notification, without control characters
// (an escape sequence could clear the user's screen or retitle the terminal).
#include <string>
#include <string_view>

namespace norvalume {

// text with every byte that starts no whole UTF-8 sequence (an overlong form, a surrogate, a code
// point past U+10FFFF, a cut sequence) replaced by U+FFFD.
std::string ValidUtf8(std::string_view text);

// ValidUtf8(text) with line breaks and tabs made blanks and every other control character (C0,
// DEL, C1) U+FFFD.
std::string ShowableText(std::string_view text);

}  // namespace norvalume
