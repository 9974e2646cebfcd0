#pragma once
// Stretches a colour map over the range of the values being shown: a value of that range maps
// linearly onto the map's own range and back. A disabled mapping passes values unchanged.

#include "ColorMap.h"

namespace Vyk::colormap {

class colorvaluemapping {
 public:
  // The map range is the map's GetRange (0 and 0 for an empty map); disabled, factor 1.
  explicit colorvaluemapping(const colormap& map);
  virtual ~colorvaluemapping() = default;

  // Stores the value range; factor = map span / value span when the map span is not 0.
  void SetValueRange(double minimum, double maximum);
  void SetEnabled(bool enabled) { m_enabled = enabled; }
  bool IsEnabled() const { return m_enabled; }

  // Value to map value: (value - value minimum) * factor + map minimum; false for an empty
  // value range. Disabled: out = value.
  virtual bool ToMap(double value, double& out) const;
  // Map value to value: (value - map minimum) / map span * value span + value minimum; false
  // for an empty map range. Disabled: out = value.
  virtual bool FromMap(double value, double& out) const;

  double MapMinimum() const { return m_mapMinimum; }
  double MapMaximum() const { return m_mapMaximum; }
  double ValueMinimum() const { return m_valueMinimum; }
  double ValueMaximum() const { return m_valueMaximum; }
  double Factor() const { return m_factor; }

 private:
  bool m_enabled = false;
  double m_mapMinimum = 0;
  double m_mapMaximum = 0;
  double m_mapSpan = 0;
  double m_valueMinimum = 0;
  double m_valueMaximum = 0;
  double m_valueSpan = 0;
  double m_factor = 1.0;
};

}  // namespace Vyk::colormap
