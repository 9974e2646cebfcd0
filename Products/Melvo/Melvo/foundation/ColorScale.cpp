/*
 * Looks up a value's colour by checking the range limits first, then scanning the gradients in
 * list order.
 */
#include "ColorScale.h"

uint32_t CColorScale::ColorOf(double value) const {
  if (value < m_minimum) return m_colorBelow;
  if (value >= m_maximum) return m_colorAbove;
  for (const GRADIENT& g : m_gradients) {
    if (!(g.start <= value && value < g.end)) continue;
    const double t = (value - g.start) * g.factor;
    auto channel = [t](int start, int delta) {
      // The cast truncates toward zero: start 200, delta -101 and t 0.5 give 150.
      return static_cast<uint32_t>(start + static_cast<int>(delta * t)) & 0xFFu;
    };
    return channel(g.startRed, g.deltaRed) | (channel(g.startGreen, g.deltaGreen) << 8) |
           (channel(g.startBlue, g.deltaBlue) << 16);
  }
  return 0;
}
