#include "system/profile_text.h"

#include <gtest/gtest.h>

#include <string>

#include "system/profile_encoding.h"

namespace norvalume::system {
namespace {

TEST(ProfileTextRead, Rules) {
  const struct {
    const char* text;
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"[SYSTEM]\r\nPOSX=6300\r\n", "SYSTEM", "POSX", "6300"},
      {"[system]\npausemin = 7 \n", "SYSTEM", "PAUSEMIN", "7"},
      {"  [ SYSTEM ]  \r  FILE  =  C:\\a b.txt  \r", "SYSTEM", "FILE", "C:\\a b.txt"},
      {"[SYSTEM]\nk=v ;x\n", "SYSTEM", "k", "v ;x"},
      {"[SYSTEM]\n;POSX=1\nPOSX=2\n", "SYSTEM", "POSX", "2"},
      {"[SYSTEM]\n;POSX=1\n", "SYSTEM", "POSX", ""},
      {"[SYSTEM]\nA=\"quoted\"\n", "SYSTEM", "A", "quoted"},
      {"[SYSTEM]\nA='q'\n", "SYSTEM", "A", "q"},
      {"[SYSTEM]\nA=\"half\n", "SYSTEM", "A", "\"half"},
      {"[SYSTEM]\nA=\"mixed'\n", "SYSTEM", "A", "\"mixed'"},
      {"[SYSTEM]\nA=1\nA=2\n", "SYSTEM", "A", "1"},
      {"[SYSTEM]\nA=1\n[SYSTEM]\nA=2\nB=3\n", "SYSTEM", "B", ""},
      {"[OTHER]\nA=1\n", "SYSTEM", "A", ""},
      {"A=1\n[SYSTEM]\n", "SYSTEM", "A", ""},
      {"[SYSTEM]\nA=x=y\n", "SYSTEM", "A", "x=y"},
      {"[SYSTEM]\nA\n", "SYSTEM", "A", ""},
      {"[SYS]TEM]\nA=1\n", "SYS]TEM", "A", "1"},
      {"[SYSTEM]\nA=1", "SYSTEM", "A", "1"},
      {"\xEF\xBB\xBF[SYSTEM]\nA=1\n", "SYSTEM", "A", "1"},  // a UTF-8 mark belongs to no line
      {"", "SYSTEM", "A", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProfileTextRead(c.text, c.section, c.key), c.value) << c.text;
  }
}

TEST(ProfileTextWrite, EditsInPlace) {
  const struct {
    const char* before;
    const char* key;
    const char* value;
    const char* after;
  } cases[] = {
      // Replace on the key's own line; its spelling stays, all else stays byte for byte.
      {"; top\r\n[system]\r\n  posx = 1  \r\nPOSY=2\r\n\r\n[X]\r\nPOSX=9\r\n", "POSX", "6300",
       "; top\r\n[system]\r\nposx=6300\r\nPOSY=2\r\n\r\n[X]\r\nPOSX=9\r\n"},
      // A missing key goes after the section's last key line, before blank lines and comments.
      {"[SYSTEM]\nA=1\n; note\n\n[X]\n", "B", "2", "[SYSTEM]\nA=1\nB=2\n; note\n\n[X]\n"},
      {"[SYSTEM]\n[X]\n", "B", "2", "[SYSTEM]\nB=2\n[X]\n"},
      // The file's own line ends are used: LF, CR; CR LF for a file without any.
      {"[SYSTEM]\rA=1\r", "B", "2", "[SYSTEM]\rA=1\rB=2\r"},
      {"", "POSX", "1", "[SYSTEM]\r\nPOSX=1\r\n"},
      // A missing section goes at the end, with no blank line before it.
      {"[X]\nY=1\n", "POSX", "1", "[X]\nY=1\n[SYSTEM]\nPOSX=1\n"},
      {"[X]\r\nY=1", "POSX", "1", "[X]\r\nY=1\r\n[SYSTEM]\r\nPOSX=1\r\n"},
      {"[SYSTEM]\r\nA=1", "B", "2", "[SYSTEM]\r\nA=1\r\nB=2\r\n"},
      {"[SYSTEM]\r\nA=1", "A", "", "[SYSTEM]\r\nA="},
      // Only the first section of the name is edited.
      {"[SYSTEM]\nA=1\n[SYSTEM]\nB=1\n", "B", "2", "[SYSTEM]\nA=1\nB=2\n[SYSTEM]\nB=1\n"},
      // Bytes it does not understand, before the first section, stay.
      {"\xEF\xBB\xBFjunk\x01\n[SYSTEM]\nA=1\n", "A", "\xE3\x81\x82",
       "\xEF\xBB\xBFjunk\x01\n[SYSTEM]\nA=\xE3\x81\x82\n"},
      // A byte-order mark is no part of the first line, and stays where it is.
      {"\xEF\xBB\xBF[SYSTEM]\r\nPOSX=1\r\n", "POSX", "2", "\xEF\xBB\xBF[SYSTEM]\r\nPOSX=2\r\n"},
      {"\xEF\xBB\xBF[SYSTEM]\r\nPOSX=1\r\n", "FILE", "/s",
       "\xEF\xBB\xBF[SYSTEM]\r\nPOSX=1\r\nFILE=/s\r\n"},
      {"\xEF\xBB\xBF", "POSX", "1", "\xEF\xBB\xBF[SYSTEM]\r\nPOSX=1\r\n"},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> out = ProfileTextWrite(c.before, "SYSTEM", c.key, c.value);
    ASSERT_TRUE(out) << c.before;
    EXPECT_EQ(*out, c.after) << c.before;
    EXPECT_EQ(ProfileTextRead(*out, "SYSTEM", c.key), c.value);
  }
}

TEST(ProfileTextWrite, RefusesLineBreaksInTheValue) {
  EXPECT_FALSE(ProfileTextWrite("[SYSTEM]\n", "SYSTEM", "FILE", "a\nBGFILE=/evil"));
  EXPECT_FALSE(ProfileTextWrite("[SYSTEM]\n", "SYSTEM", "FILE", "a\rb"));
}

// UTF-16 files in both byte orders, by their mark; what is no UTF-16 stays as it is.
TEST(ProfileEncoding, Utf16FilesReadAsUtf8AndWrittenBackAsTheyCame) {
  using std::string_literals::operator""s;
  const std::string text = "[SYSTEM]\r\nFILE=/データ/s.txt\r\nNOTE=\xF0\x9F\x94\xAC\r\n";
  const std::string le = "\xFF\xFE[\0S\0"s;  // the start of the same in UTF-16LE
  for (const ProfileEncoding encoding : {ProfileEncoding::kUtf16Le, ProfileEncoding::kUtf16Be}) {
    const std::string bytes = EncodeProfileFile(text, encoding);
    const ProfileFileText read = DecodeProfileFile(bytes);
    EXPECT_EQ(read.encoding, encoding);
    EXPECT_EQ(read.text, text);
    EXPECT_EQ(EncodeProfileFile(read.text, read.encoding), bytes);
  }
  EXPECT_EQ(EncodeProfileFile(text, ProfileEncoding::kUtf16Le).substr(0, 6), le);
  EXPECT_EQ(EncodeProfileFile(text, ProfileEncoding::kUtf16Be).substr(0, 6), "\xFE\xFF\0[\0S"s);
  // The emoji is a surrogate pair: 4 bytes of UTF-16 for 4 of UTF-8.
  EXPECT_EQ(EncodeProfileFile("\xF0\x9F\x94\xAC", ProfileEncoding::kUtf16Le),
            "\xFF\xFE\x3D\xD8\x2C\xDD"s);
  // A lone surrogate and a last odd byte: what cannot be read reads as U+FFFD, or not at all.
  const ProfileFileText broken = DecodeProfileFile(
      "\xFF\xFE"
      "A\0"
      "\x00\xD8"
      "B\0"
      "C"s);
  EXPECT_EQ(broken.text,
            "A\xEF\xBF\xBD"
            "B");
  // 8-bit text, a UTF-8 mark included, is the file's bytes.
  for (const std::string& eightBit : {"\xEF\xBB\xBF[SYSTEM]\r\n"s, "[SYSTEM]\r\nA=\x93\xFA\r\n"s}) {
    EXPECT_EQ(DecodeProfileFile(eightBit).encoding, ProfileEncoding::kEightBit);
    EXPECT_EQ(DecodeProfileFile(eightBit).text, eightBit);
    EXPECT_EQ(EncodeProfileFile(eightBit, ProfileEncoding::kEightBit), eightBit);
  }
}

}  // namespace
}  // namespace norvalume::system
