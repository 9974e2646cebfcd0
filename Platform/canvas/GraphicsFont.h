// A GDI+ font: family, em size in pixels or points, style.
#pragma once

#include <string>

#include "GraphicsTypes.h"

namespace Vyk::Canvas {

// The family resolves as CFont's face does. A font of an empty family is not available: text
// drawn with it fails with FontFamilyNotFound and draws nothing. Points are 1/72 inch at the
// display's resolution (96 dpi unless the application set it: CDrawContext::SetDisplayCaps).
class CGraphicsFont {
 public:
  CGraphicsFont(std::string family, float emSize, int style = FontStyleRegular, Unit unit = UnitPoint)
      : m_family(std::move(family)), m_size(emSize), m_style(style), m_unit(unit) {}

  const std::string& GetFamily() const { return m_family; }
  float GetSize() const { return m_size; }
  int GetStyle() const { return m_style; }
  Unit GetUnit() const { return m_unit; }
  bool IsAvailable() const { return !m_family.empty() && m_size > 0; }

 private:
  std::string m_family;
  float m_size;
  int m_style;
  Unit m_unit;
};

// Where text lies on its origin or in its layout rectangle, across and down.
struct CStringFormat {
  StringAlignment alignment = StringAlignmentNear;
  StringAlignment lineAlignment = StringAlignmentNear;
};

}  // namespace Vyk::Canvas
