#include <cmath>
#include <cstdint>

#include "OnScreenWorld.h"
#include "PenDefinition.h"

// ---- pens ---------------------------------------------------------------------------------

CPenDefinition::~CPenDefinition() = default;

CPenDefinitionList::CPenDefinitionList(int count) {
  if (count > 0) {
    m_pens = new CPenDefinition[static_cast<std::size_t>(count)];
    m_size = count;
  }
}

CPenDefinitionList::~CPenDefinitionList() { Clean(); }

void CPenDefinitionList::Clean() {
  delete[] m_pens;
  m_pens = nullptr;
  m_size = 0;
}

CPenDefinition* CPenDefinitionList::GetPenDefinition(int index) const {
  return index >= 0 && index < m_size ? &m_pens[index] : nullptr;
}

bool CPenDefinitionList::Set(int index, Vyk::Canvas::COLORREF colour, int style, float width) {
  CPenDefinition* pen = GetPenDefinition(index);
  if (!pen) return false;
  pen->Set(colour, style, width);
  return true;
}

Vyk::Canvas::COLORREF CPenDefinitionList::GetColor(int index) const {
  const CPenDefinition* pen = GetPenDefinition(index);
  return pen ? pen->GetColor() : 0;
}

int CPenDefinitionList::GetStyle(int index) const {
  const CPenDefinition* pen = GetPenDefinition(index);
  return pen ? pen->GetStyle() : 0;
}

float CPenDefinitionList::GetWidth(int index) const {
  const CPenDefinition* pen = GetPenDefinition(index);
  return pen ? pen->GetWidth() : 0.0f;
}

// ---- screen transform ---------------------------------------------------------------------

namespace {

constexpr double kDegree = 0.017453292519943334;

int32_t RoundClamped(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483647.0) return -2147483647;
  const double r = v >= 0 ? v + 0.5 : v - 0.5;
  if (r >= 2147483647.0) return 2147483647;
  if (r <= -2147483647.0) return -2147483647;
  return static_cast<int32_t>(r);
}

}  // namespace

int COnScreenWorld::DeviceToHimetric(const Vyk::Canvas::CDrawContext* dc, int units, bool vertical) {
  int dpi = dc ? dc->GetDeviceCaps(vertical ? Vyk::Canvas::LOGPIXELSY : Vyk::Canvas::LOGPIXELSX) : 96;
  if (dpi <= 0) dpi = 96;
  const double v = static_cast<double>(units) * 2540.0 / dpi;
  return static_cast<int>(v >= 0 ? v + 0.5 : v - 0.5);
}

COnScreenWorld::COnScreenWorld(Vyk::Canvas::CDrawContext* dc, int left, int top, int width, int height)
    : m_dc(dc), m_width(width), m_height(height) {
  (void)left;
  (void)top;
  if (m_dc) m_saved = m_dc->SaveDC();
  m_widthHM = DeviceToHimetric(dc, width, false);
  m_heightHM = DeviceToHimetric(dc, height, true);
}

COnScreenWorld::COnScreenWorld(Vyk::Canvas::CDrawContext* dc, int left, int top, int width, int height, double x,
                               double y, double rotation, double scale)
    : COnScreenWorld(dc, left, top, width, height) {
  m_mode = 1;
  m_scale = m_scaleVertical = scale;
  m_rotation = rotation;
  const double r = rotation * kDegree;
  m_sin = std::sin(r);
  m_cos = std::cos(r);
  const double hx = scale * (m_widthHM / 2.0) / 100000, hy = scale * (m_heightHM / 2.0) / 100000;
  m_llx = x - (m_cos * hx + m_sin * hy);
  m_lly = y - (m_cos * hy - m_sin * hx);
  m_llz = 0;
}

COnScreenWorld::~COnScreenWorld() {
  if (m_dc && m_saved) m_dc->RestoreDC(m_saved);
}

Vyk::Canvas::POINT COnScreenWorld::WorldToScreen(const double& x, const double& y, const double&) const {
  if (m_mode != 1 || m_scale == 0) return {};
  const double dx = (x - m_llx) * 100000 / m_scale, dy = (y - m_lly) * 100000 / m_scale;
  return {RoundClamped(dx * m_cos - dy * m_sin), RoundClamped(dx * m_sin + dy * m_cos)};
}

bool COnScreenWorld::GetDrawProperties(int& scale, double& rotation, double& x, double& y) const {
  if (m_mode != 1) {
    scale = 0, rotation = 0, x = 0, y = 0;
    return false;
  }
  scale = static_cast<int>(m_scale), rotation = m_rotation, x = m_llx, y = m_lly;
  return true;
}

Vyk::Canvas::POINT COnScreenWorld::GetLLC(double& x, double& y, double& z) const {
  x = m_llx, y = m_lly, z = m_llz;
  return WorldToScreen(x, y, z);
}
