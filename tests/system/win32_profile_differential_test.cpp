// Our own profile-file rules (the Linux edition's) against Windows' real private-profile functions,
// as Wine implements them, on the same files.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "system/profile.h"
#include "system/profile_encoding.h"
#include "system/profile_text.h"
#include "system/win32/win32_text.h"
#include "temp_dir.h"

namespace norvalume::system {
namespace {

using namespace std::string_view_literals;

struct Case {
  const char* name;
  std::string_view before;
};

// Files as a user may leave them: lower case, blanks round "=", other sections, comments, no final
// line end, keys missing from their section, a missing section.
const Case kCases[] = {
    {"plain", "[SYSTEM]\r\nPOSX=1\r\nPOSY=2\r\n"},
    {"lower case", "[system]\r\nposx=1\r\n"},
    {"blanks", "[ SYSTEM ]\r\n  POSX  =  1  \r\n"},
    {"other sections", "[A]\r\nPOSX=9\r\n[SYSTEM]\r\nPOSY=2\r\n[B]\r\nK=V\r\n"},
    {"comments", "; top\r\n[SYSTEM]\r\n; POSX=0\r\nPOSY=2\r\n"},
    {"no final line end", "[SYSTEM]\r\nPOSY=2"},
    {"key missing", "[SYSTEM]\r\nOTHER=1\r\n"},
    {"section missing", "[OTHER]\r\nK=V\r\n"},
    {"empty file", ""},
    {"a NUL in a value", "[SYSTEM]\r\nPOSX=3\0x\r\nPOSY=\"2 \0\"\r\nK= \0x\r\n"sv},
};

std::string ViaWin32(const testing::TempDir& dir, std::string_view before, const char* key,
                     const char* value) {
  const std::string path = dir.Write("win32.ini", std::string(before));
  WritePrivateProfileStringA("SYSTEM", key, value, path.c_str());
  return testing::TempDir::Contents(path);
}

// Wine rewrites the whole file from what it parsed: blanks round "=" and inside section brackets,
// and blank lines go, and a file without a final line end gets one. Windows edits in place, as our
// rules do; so the comparison sets those differences aside and everything else must match.
std::string Normalised(std::string text) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    const std::size_t eq = line.find('=');
    if (!line.empty() && line[0] == '[') {
      std::string name = line.substr(1, line.rfind(']') - 1);
      name.erase(0, name.find_first_not_of(" \t"));
      name.erase(name.find_last_not_of(" \t") + 1);
      line = "[" + name + "]";
    } else if (eq != std::string::npos && line[0] != ';') {
      auto trim = [](std::string s) {
        const auto b = s.find_first_not_of(" \t");
        const auto e = s.find_last_not_of(" \t");
        return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
      };
      line = trim(line.substr(0, eq)) + "=" + trim(line.substr(eq + 1));
    }
    if (!line.empty()) out += line + "\n";
    at = end;
    while (at < text.size() && (text[at] == '\r' || text[at] == '\n')) ++at;
  }
  return out;
}

TEST(Win32ProfileDifferential, ReadsAgree) {
  testing::TempDir dir;
  for (const Case& c : kCases) {
    const std::string path = dir.Write("read.ini", std::string(c.before));
    for (const char* key : {"POSX", "POSY", "OTHER", "K"}) {
      char buffer[1024] = {};
      GetPrivateProfileStringA("SYSTEM", key, "", buffer, sizeof buffer, path.c_str());
      EXPECT_EQ(ProfileTextRead(c.before, "SYSTEM", key), buffer) << c.name << " " << key;
    }
  }
}

TEST(Win32ProfileDifferential, WritesAgree) {
  testing::TempDir dir;
  for (const Case& c : kCases) {
    // Wine writes every line again from what it parsed, so its copy of a line with a NUL ends
    // there; Windows edits in place, as our rules do.
    if (c.before.find('\0') != std::string_view::npos) continue;
    for (const char* key : {"POSX", "PAUSEMIN"}) {
      const std::string ours = *ProfileTextWrite(c.before, "SYSTEM", key, "6300");
      const std::string theirs = ViaWin32(dir, c.before, key, "6300");
      EXPECT_EQ(Normalised(ours), Normalised(theirs)) << c.name << " " << key;
      EXPECT_EQ(ProfileTextRead(theirs, "SYSTEM", key), "6300") << c.name;
    }
  }
}

// UTF-16 files, as Notepad writes them: Windows' functions read and write them in their own
// encoding; our rules on their UTF-8 form, written back as UTF-16, must agree.
TEST(Win32ProfileDifferential, Utf16FilesAgree) {
  testing::TempDir dir;
  const std::string before = "; メモ\r\n[SYSTEM]\r\nPOSX=1\r\nFILE=C:\\データ\\s.txt\r\n";
  for (const ProfileEncoding encoding : {ProfileEncoding::kUtf16Le, ProfileEncoding::kUtf16Be}) {
    const std::string bytes = EncodeProfileFile(before, encoding);
    const std::string path = dir.Write("utf16.ini", bytes);
    for (const char* key : {"POSX", "FILE", "OTHER"}) {
      wchar_t buffer[1024] = {};
      GetPrivateProfileStringW(L"SYSTEM", win32::Wide(key).c_str(), L"", buffer, 1024,
                               win32::Wide(path).c_str());
      EXPECT_EQ(ProfileTextRead(DecodeProfileFile(bytes).text, "SYSTEM", key), win32::Utf8(buffer))
          << key;
    }
    WritePrivateProfileStringW(L"SYSTEM", L"POSX", L"6300", win32::Wide(path).c_str());
    WritePrivateProfileStringW(L"SYSTEM", L"PAUSEMIN", L"5", win32::Wide(path).c_str());
    const ProfileFileText theirs = DecodeProfileFile(testing::TempDir::Contents(path));
    EXPECT_EQ(theirs.encoding, encoding) << "Windows keeps the file's encoding";
    std::string ours = *ProfileTextWrite(before, "SYSTEM", "POSX", "6300");
    ours = *ProfileTextWrite(ours, "SYSTEM", "PAUSEMIN", "5");
    EXPECT_EQ(Normalised(theirs.text), Normalised(ours));
    // And Windows reads what we write.
    const std::string mine = dir.Write("ours.ini", EncodeProfileFile(ours, encoding));
    wchar_t buffer[1024] = {};
    GetPrivateProfileStringW(L"SYSTEM", L"FILE", L"", buffer, 1024, win32::Wide(mine).c_str());
    EXPECT_EQ(win32::Utf8(buffer), "C:\\データ\\s.txt");
  }
}

}  // namespace
}  // namespace norvalume::system
