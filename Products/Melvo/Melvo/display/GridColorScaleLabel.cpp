/*
 * Formats a colour-scale value by the kind of grid layer: whole numbers, dates or the base class's
 * number format, with empty text for non-finite values.
 */
#include "GridColorScaleLabel.h"

#include <cmath>

#include "FormatString.h"
#include "NumericHelpers.h"
#include "VYKTime.h"

namespace Vyk::DisplayManagers {

std::string CGridColorScaleLabel::FormatInt(int) const { return "Implement Me"; }

std::string CGridColorScaleLabel::Format(double value) const {
  if (!std::isfinite(value)) return {};
  switch (m_kind) {
    case kMean: case kMinimum: case kMaximum: case kConfidence: case kUnnamed: case kCombination:
      return IColorScaleLabel::Format(value);
    case kCount:
    case kQuality:
      // Checked before rounding so that the result fits an int: 2147483646.7 passes and rounds to
      // 2147483647.
      if (std::fabs(value) >= 2147483647.0) return {};
      return Vyk::FormatString("%d", Vyk::RoundToInt(value));
    case kTime: {
      CVYKTime time;
      time.SetSeconds(value);
      if (!time.IsSet()) return {};
      // %x writes the date in the form of the C locale.
      std::string text = time.FormatCTime("%x");
      if (text.size() > 260) text.resize(260);
      return text;
    }
    default: return {};
  }
}

}  // namespace Vyk::DisplayManagers
