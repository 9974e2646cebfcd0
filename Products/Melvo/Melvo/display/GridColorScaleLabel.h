#pragma once
// The labels of the grid's colour bar, written by the value kind shown: depths and other
// measures in fixed notation, counts and qualities as whole numbers, times as dates.

#include <cstdint>
#include <string>

#include "ColorScaleLabel.h"

namespace Vyk::DisplayManagers {

class CGridColorScaleLabel : public Vyk::Color::IColorScaleLabel {
 public:
  // Value kinds of the grid.
  enum : int32_t {
    kMean = 0, kMinimum = 1, kMaximum = 2, kCount = 3, kConfidence = 4, kUnnamed = 5, kCombination = 6,
    kTime = 7, kQuality = 8,
  };

  CGridColorScaleLabel() = default;
  CGridColorScaleLabel(int decimals, int32_t kind) : m_kind(kind) { SetDecimals(decimals); }

  // Not used by the colour bar; a fixed text.
  std::string FormatInt(int value) const override;
  // Kinds 0, 1, 2, 4, 5, 6: fixed notation with the decimals; 3 and 8: "%d" of the value
  // rounded half away from zero; 7: the value as seconds of the time value, written in the
  // user's short date form (at most 260 bytes); other kinds: empty. A value that is not
  // finite (or a count beyond the int range) gives an empty text.
  std::string Format(double value) const override;

  int32_t Kind() const { return m_kind; }

 private:
  int32_t m_kind = 0;
};

}  // namespace Vyk::DisplayManagers
