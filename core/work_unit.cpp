/*
 * Flattens the progress variant to a double, widening the integer form without loss.
 */
#include "core/work_unit.h"

namespace norvalume {

double ProgressValue(const Progress& progress) {
  if (const double* d = std::get_if<double>(&progress)) return *d;
  if (const std::int16_t* i = std::get_if<std::int16_t>(&progress)) return *i;
  return 0.0;
}

}  // namespace norvalume
