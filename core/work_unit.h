#pragma once
// What the client's state file tells of the current work unit.
#include <cstdint>
#include <variant>

namespace norvalume {

// Fraction of the work unit done: empty until a progress line is read, the 16-bit integer 0 after
// a refresh that found no state file, otherwise the double the state file gives (1 is the whole).
using Progress = std::variant<std::monostate, std::int16_t, double>;

// The progress as a number; empty counts as 0.
double ProgressValue(const Progress& progress);

struct WorkUnit {
  Progress progress;
  double cpuSeconds = 0.0;  // CPU time the client has spent on the unit
};

}  // namespace norvalume
