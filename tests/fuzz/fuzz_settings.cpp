// The loaders and the save on arbitrary settings files, through the real profile layer: the
// values saved must load back.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/number_text.h"
#include "fake_file_system.h"
#include "settings/settings.h"
#include "system/profile.h"

namespace {
const std::string& Folder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/norvalume-fuzz-XXXXXX";
    return std::string(::mkdtemp(pattern));
  }();
  return folder;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string ini = Folder() + "/Norvalume.ini";
  std::ofstream(ini, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  norvalume::testing::FakeFileSystem files;
  const std::string statePath = norvalume::LoadStatePath(ini, "/opt/state.txt");
  norvalume::LoadDrawingMode(ini);
  const auto colour = norvalume::LoadTextColour(ini);
  if (colour.has_value() == norvalume::ReadSetting(ini, "SYSTEM", "FORECOLOR").empty())
    std::abort();
  norvalume::LoadSkinPath(ini, files);
  const norvalume::StartPosition start =
      norvalume::LoadStartPosition(ini, {4740, 1605}, {15360, 11520});
  const std::int32_t minutes = norvalume::LoadRefreshInterval(ini);
  if (minutes < -32768 || minutes > 32767) std::abort();

  norvalume::SaveSettings(ini, {start, minutes, statePath});
  const norvalume::StartPosition saved =
      norvalume::LoadStartPosition(ini, {4740, 1605}, {15360, 11520});
  if (start.top >= 0 || start.left >= 0) {  // both negative reads as "centre"
    if (saved.top != start.top || saved.left != start.left) std::abort();
  }
  if (norvalume::LoadRefreshInterval(ini) != minutes) std::abort();
  const std::string again = norvalume::LoadStatePath(ini, "/opt/state.txt");
  if (again != statePath.substr(0, norvalume::system::ProfileValueLimit())) {
    // Blanks round a path, or a pair of quotes, are not kept by the file's format; anything else
    // is.
    const std::string& s = statePath;
    const bool format = s.empty() || s.front() == ' ' || s.front() == '\t' || s.back() == ' ' ||
                        s.back() == '\t' || s.front() == '"' || s.front() == '\'' ||
                        s.find_first_of("\r\n") != std::string::npos;
    if (!format) std::abort();
  }
  return 0;
}
