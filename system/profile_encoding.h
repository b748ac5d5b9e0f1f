#pragma once
// The encodings a profile file comes in, as Windows' own profile functions tell them: UTF-16 in
// either byte order by its byte-order mark (as Notepad writes them), else 8-bit text. The INI
// rules work on the 8-bit form; a UTF-16 file is read as UTF-8 and written back as it came.
#include <string>
#include <string_view>

namespace norvalume::system {

enum class ProfileEncoding { kEightBit, kUtf16Le, kUtf16Be };

struct ProfileFileText {
  std::string text;  // a UTF-16 file's text as UTF-8, without its mark; other files' bytes as read
  ProfileEncoding encoding = ProfileEncoding::kEightBit;
};

// Whether a file starting with bytes (its first two at least, where it has them) is UTF-16.
bool StartsAsUtf16(std::string_view bytes);

ProfileFileText DecodeProfileFile(std::string_view bytes);
// The same, taking over 8-bit bytes rather than copying them.
ProfileFileText DecodeProfileFile(std::string&& bytes);

// text as the file's bytes again: UTF-16 with its byte-order mark, or 8-bit text as it is.
std::string EncodeProfileFile(std::string_view text, ProfileEncoding encoding);

}  // namespace norvalume::system
