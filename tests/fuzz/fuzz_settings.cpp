// The six loaders and the save on arbitrary settings files, through the real profile layer: the
// values saved must load back.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/number_text.h"
#include "fake_file_system.h"
#include "fake_status_window.h"
#include "settings/settings.h"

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
  norvalume::StatusRecord record;
  record.m_stCurrentIniFile = ini;
  record.DEF_CR = "\r\n";
  norvalume::testing::FakeStatusWindow window;
  window.pictureLoads = false;
  norvalume::testing::FakeFileSystem files;
  norvalume::GetFileName(record, files);
  norvalume::GetBitBltSw(record);
  norvalume::GetForeColor(record, window);
  norvalume::GetBGFileName(record, window, files);
  norvalume::SetInitPosition(record, window);
  norvalume::SetPauseMin(record);
  if (record.m_nmPauseMin < -32768 || record.m_nmPauseMin > 32767) std::abort();

  window.top = static_cast<float>(record.m_nmPosX);
  window.left = static_cast<float>(record.m_nmPosY);
  norvalume::SaveConfigration(record, window);
  norvalume::StatusRecord again;
  again.m_stCurrentIniFile = ini;
  norvalume::SetPauseMin(again);
  norvalume::GetFileName(again, files);
  if (again.m_nmPauseMin != record.m_nmPauseMin) std::abort();
  if (again.m_stStateFileName != record.m_stStateFileName.substr(0, 1023)) {
    // Blanks round a path, or a pair of quotes, are not kept by the file's format; anything else
    // is.
    const std::string& s = record.m_stStateFileName;
    const bool format = s.empty() || s.front() == ' ' || s.front() == '\t' || s.back() == ' ' ||
                        s.back() == '\t' || s.front() == '"' || s.front() == '\'' ||
                        s.find_first_of("\r\n") != std::string::npos;
    if (!format) std::abort();
  }
  return 0;
}
