#pragma once
// The status window's record: everything the program knows between events.
#include <cstdint>
#include <string>
#include <variant>

namespace norvalume {

// Fraction of the work unit done: empty until a progress line is read, the 16-bit integer 0 after
// a refresh that found no state file, otherwise the double the state file gives.
using Progress = std::variant<std::monostate, std::int16_t, double>;

// The progress as a number; empty counts as 0.
double ProgressValue(const Progress& progress);

// 16-bit Booleans: true is -1.
inline constexpr std::int16_t kTrue = -1;
inline constexpr std::int16_t kFalse = 0;

// Field names and their order are those of the status window's member variables.
struct StatusRecord {
  std::int32_t nmIntervalCounter = 0;  // timer ticks since the last periodic refresh
  Progress m_nmProgress;
  double m_nmCPUTime = 0.0;  // seconds
  std::string m_stStateFileName;
  std::int32_t m_nmPosX = 0;      // twips; the window's top edge ("POSX" is vertical)
  std::int32_t m_nmPosY = 0;      // twips; the window's left edge
  std::int32_t m_nmPauseMin = 0;  // refresh interval in ticks (minutes)
  std::string m_stCurrentIniFile;
  std::int16_t m_blBitBlt = kFalse;
  std::string DEF_CR;
};

}  // namespace norvalume
