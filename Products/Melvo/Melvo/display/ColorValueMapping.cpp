#include "ColorValueMapping.h"

namespace Vyk::colormap {

colorvaluemapping::colorvaluemapping(const colormap& map) {
  map.GetRange(m_mapMinimum, m_mapMaximum);
  m_mapSpan = m_mapMaximum - m_mapMinimum;
}

void colorvaluemapping::SetValueRange(double minimum, double maximum) {
  m_valueMinimum = minimum;
  m_valueMaximum = maximum;
  m_valueSpan = maximum - minimum;
  if (m_mapSpan != 0) m_factor = m_mapSpan / m_valueSpan;
}

bool colorvaluemapping::ToMap(double value, double& out) const {
  if (!m_enabled) {
    out = value;
    return true;
  }
  if (m_valueSpan == 0) return false;
  out = (value - m_valueMinimum) * m_factor + m_mapMinimum;
  return true;
}

bool colorvaluemapping::FromMap(double value, double& out) const {
  if (!m_enabled) {
    out = value;
    return true;
  }
  if (m_mapSpan == 0) return false;
  out = (value - m_mapMinimum) / m_mapSpan * m_valueSpan + m_valueMinimum;
  return true;
}

}  // namespace Vyk::colormap
