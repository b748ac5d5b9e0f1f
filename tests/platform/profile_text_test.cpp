#include "platform/profile_text.h"

#include <gtest/gtest.h>

namespace norvalume::platform {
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

}  // namespace
}  // namespace norvalume::platform
