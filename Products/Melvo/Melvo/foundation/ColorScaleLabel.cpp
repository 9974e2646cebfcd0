/*
 * Prints scale numbers through FormatString; Format first builds the pattern, so 2 decimals give
 * "%.2lf" and 3.14159 becomes 3.14.
 */
#include "ColorScaleLabel.h"

#include "FormatString.h"

namespace Vyk::Color {

std::string IColorScaleLabel::FormatInt(int value) const { return FormatString("%d", value); }

std::string IColorScaleLabel::Format(double value) const {
  const std::string format = FormatString("%%.%dlf", m_decimals < 0 ? 0 : m_decimals);
  return FormatString(format.c_str(), value);
}

}  // namespace Vyk::Color
