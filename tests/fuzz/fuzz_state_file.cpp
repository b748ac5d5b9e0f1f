// The state-file reader against a plain reference: split at CR LF, CR and LF, then the line rule.
// The first byte picks the size of the reads, so words and line ends fall across read boundaries.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "core/number_text.h"
#include "core/state_file.h"
#include "core/status_texts.h"
#include "fake_file_system.h"

namespace {

bool Contains(const std::string& line, const char* word) {
  std::string lower = line;
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return lower.find(word) != std::string::npos;
}

void Reference(const std::string& text, std::optional<double>& progress,
               std::optional<double>& cpu) {
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    const std::size_t eq = line.find('=');
    const double value =
        norvalume::ParseNumber(eq == std::string::npos ? line : line.substr(eq + 1));
    if (Contains(line, "prog")) {
      progress = value;
    } else if (Contains(line, "cpu")) {
      cpu = value;
    }
    at = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  norvalume::testing::FakeFileSystem files;
  auto& file = files.files["/s"];
  file.content.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
  file.chunk = data[0] < 128 ? 1 + data[0] % 16 : 0;
  // CPU time -1 before, so that "unchanged" shows. Read from the end in blocks of 1 to 64 bytes
  // or the usual size, the file must give what the forward pass gives.
  const std::size_t block = data[0] % 2 == 0 ? 1 + data[0] % 64 : norvalume::kTailBlock;
  const norvalume::WorkUnit unit = norvalume::ReadStateFile("/s", files, {{}, -1}, block);
  const norvalume::WorkUnit forwards = norvalume::ReadStateFileForwards("/s", files, {{}, -1});
  if (!(unit.progress == forwards.progress) || unit.cpuSeconds != forwards.cpuSeconds) std::abort();

  std::optional<double> progress, cpu;
  Reference(file.content, progress, cpu);
  const double got = norvalume::ProgressValue(unit.progress);
  if (progress.has_value() != std::holds_alternative<double>(unit.progress)) std::abort();
  if (progress && !(*progress == got)) std::abort();
  if (unit.cpuSeconds != cpu.value_or(-1)) std::abort();

  const std::string finish = norvalume::FinishTimeText(unit, "/s", files);
  const norvalume::StatusTexts texts = norvalume::ComposeStatusTexts(unit.progress, finish);
  if (texts.label.empty() || texts.label.back() != '%') std::abort();

  std::string joined;
  for (const std::string& piece : norvalume::SplitString(file.content, '\n'))
    joined += piece + "\n";
  joined.pop_back();
  if (joined != file.content) std::abort();
  return 0;
}
