/*
 * Composes the status window's strings and bar value from progress and a finish text, or from
 * placeholder wording while no reading is in.
 */
#include "core/status_texts.h"

#include <cmath>
#include <limits>

#include "core/catalogue.h"
#include "core/number_text.h"

namespace norvalume {

float BarValue(double progress) {
  const double value = progress * 100.0;
  // Converting a double beyond the float range is undefined, so saturate to an infinity.
  if (std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max())) {
    return value > 0 ? std::numeric_limits<float>::infinity()
                     : -std::numeric_limits<float>::infinity();
  }
  // A NaN fails the comparison above, so it arrives here and stays a NaN.
  return static_cast<float>(value);
}

StatusTexts ComposeStatusTexts(const Progress& progress, const std::string& finishText) {
  const double value = ProgressValue(progress);
  StatusTexts texts;
  texts.label = FormatPercent(value, PercentPattern::kFixed3);
  texts.bar = BarValue(value);
  // The percent is derived from the label's text, not from value, so the tip carries the label's
  // rounding.
  texts.tip =
      Say(Text::kStatusTip, {{"finish", finishText}, {"percent", UpTo3FromFixed3(texts.label)}});
  texts.finishLine = Say(Text::kStatusFinishLine, {{"finish", finishText}});
  return texts;
}

StatusTexts WaitingStatusTexts() {
  const std::string reading = Say(Text::kStatusReading);
  // bar keeps its default of 0, as there is no progress to scale yet.
  StatusTexts texts;
  texts.label = Say(Text::kStatusReadingPercent);
  texts.tip = Say(Text::kStatusTip, {{"finish", reading}, {"percent", texts.label}});
  texts.finishLine = Say(Text::kStatusFinishLine, {{"finish", reading}});
  return texts;
}

}  // namespace norvalume
