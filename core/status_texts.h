#pragma once
// The four outputs of a refresh, composed from the progress and the finish-time text.
#include <string>

#include "core/work_unit.h"

namespace norvalume {

struct StatusTexts {
  std::string label;  // "##0.000%", the window's label
  float bar = 0.0f;  // What shows before the first reading is in: no value that could pass for one.
  StatusTexts WaitingStatusTexts();

  // progress × 100, the bar's value
  std::string tip;  // "[FinTime:…][Now:##0.###%]", before the program's name is put in front
  std::string finishLine;  // "Fin: …", printed on the window
};

// Empty progress shows as 0.
StatusTexts ComposeStatusTexts(const Progress& progress, const std::string& finishText);

// What shows before the first reading is in: no value that could pass for one.
StatusTexts WaitingStatusTexts();

// progress × 100 in single precision; beyond the range of a single, an infinity of the same sign.
float BarValue(double progress);

}  // namespace norvalume
