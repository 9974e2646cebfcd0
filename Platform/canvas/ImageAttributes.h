// How CGraphics::DrawImage treats the pixels it draws: a colour key and a constant opacity.
#pragma once

#include "GdiTypes.h"

namespace Vyk::Canvas {

class CImageAttributes {
 public:
  // Pixels whose straight red, green and blue each lie within the bounds' are not drawn.
  void SetColorKey(ARGB low, ARGB high) {
    m_keyed = true;
    m_low = low, m_high = high;
  }
  void ClearColorKey() { m_keyed = false; }
  // Multiplies every pixel's alpha (GDI+ does this with a colour matrix); clamped to [0, 1].
  void SetOpacity(float opacity) { m_opacity = opacity < 0 ? 0 : opacity > 1 ? 1 : opacity; }

  bool Keyed() const { return m_keyed; }
  bool IsKey(ARGB straight) const {
    return m_keyed && RedOf(straight) >= RedOf(m_low) && RedOf(straight) <= RedOf(m_high) &&
           GreenOf(straight) >= GreenOf(m_low) && GreenOf(straight) <= GreenOf(m_high) &&
           BlueOf(straight) >= BlueOf(m_low) && BlueOf(straight) <= BlueOf(m_high);
  }
  float Opacity() const { return m_opacity; }

 private:
  bool m_keyed = false;
  ARGB m_low = 0, m_high = 0;
  float m_opacity = 1.0f;
};

}  // namespace Vyk::Canvas
