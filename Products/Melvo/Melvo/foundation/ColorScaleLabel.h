#pragma once
// Writes the numbers of a colour scale: integers as "%d", values in fixed notation with the
// label's decimal count. Subclasses change the text (units, signs).

#include <string>

namespace Vyk::Color {

class IColorScaleLabel {
 public:
  virtual ~IColorScaleLabel() = default;
  virtual std::string FormatInt(int value) const;
  // "%.<n>lf" with n the decimal count (a negative count is taken as 0).
  virtual std::string Format(double value) const;

  void SetDecimals(int decimals) { m_decimals = decimals; }
  int Decimals() const { return m_decimals; }

 private:
  int m_decimals = 1;
};

}  // namespace Vyk::Color
