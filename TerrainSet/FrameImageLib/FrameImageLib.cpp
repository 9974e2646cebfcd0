/*
 * Holds an owned array of pens with range-checked access, and converts world coordinates in metres
 * to screen coordinates in 0.01 mm. A COnScreenWorld measures its window and moves the context's
 * origin to the window's lower left corner until it is destroyed. The longer constructor then sets
 * up a rotated map view, SetSection or an InitSide call a vertical section, and WorldToScreen
 * follows the mode set last. The static functions do the same scaling without an object.
 */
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

// Leaves an empty list, so a second call does no harm and later lookups give null. Pointers handed
// out by GetPenDefinition are dead after this.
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
constexpr double kPi = 3.1415926535898;

// The limits are tested again after rounding because adding 0.5 can reach them, and casting a
// double outside the int range is undefined. 2.5 gives 3, -2.5 gives -3 and NaN gives 0.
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

// Only the wanted axis is filled and read back, as the two may differ in resolution. Without a
// context 96 dpi is assumed: 48 units give 1270.
int COnScreenWorld::DeviceToHimetric(const Vyk::Canvas::CDrawContext* dc, int units, bool vertical) {
  Vyk::Canvas::SIZE size{vertical ? 0 : units, vertical ? units : 0};
  if (dc) {
    dc->DPtoHIMETRIC(size);
  } else {
    const double v = units * 2540.0 / 96.0;
    return static_cast<int>(v >= 0 ? v + 0.5 : v - 0.5);
  }
  return vertical ? size.cy : size.cx;
}

namespace {
// Saves the context's state and selects the 0.01-mm mode for a conversion, restoring on return.
struct sHimetricScope {
  Vyk::Canvas::CDrawContext* dc;
  int saved = 0;
  explicit sHimetricScope(Vyk::Canvas::CDrawContext* d) : dc(d) {
    if (dc) {
      saved = dc->SaveDC();
      dc->SetMapMode(Vyk::Canvas::MM_HIMETRIC);
    }
  }
  ~sHimetricScope() {
    if (dc) dc->RestoreDC(saved);
  }
};
}  // namespace

COnScreenWorld::COnScreenWorld(Vyk::Canvas::CDrawContext* dc, int left, int top, int width, int height)
    : m_dc(dc), m_width(width), m_height(height) {
  if (m_dc) {
    m_saved = m_dc->SaveDC();
    m_dc->SetMapMode(Vyk::Canvas::MM_HIMETRIC);
  }
  m_widthHM = DeviceToHimetric(dc, width, false);
  m_heightHM = DeviceToHimetric(dc, height, true);
  const int l = DeviceToHimetric(dc, left, false), t = DeviceToHimetric(dc, top, true);
  // In the 0.01-mm mode y grows upwards, so logical 0, 0 lands on the window's lower left corner.
  // With left and top 0 and a height of 2540, the top edge is at y = 2540.
  if (m_dc) m_dc->SetWindowOrg(-l, t + m_heightHM);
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
  // x, y is the window's centre. Half the window in metres, turned by the rotation, is taken off
  // to get the world point of the lower left corner. A width of 20000 at scale 1000 gives hx =
  // 100.
  const double hx = scale * (m_widthHM / 2.0) / 100000, hy = scale * (m_heightHM / 2.0) / 100000;
  m_llx = x - (m_cos * hx + m_sin * hy);
  m_lly = y - (m_cos * hy - m_sin * hx);
  m_llz = 0;
}

// Still uses the context, which therefore has to outlive this object.
COnScreenWorld::~COnScreenWorld() {
  if (m_dc && m_saved) m_dc->RestoreDC(m_saved);
}

// Stores the line so that m_dirX * x + m_dirY * y + m_constant is the distance from the left end.
// From (10, 0) to (40, 40) the direction is (0.6, 0.8) and the constant -6, so the right end gives
// 24 + 32 - 6 = 50. Coinciding ends give distance 0 everywhere. The scales are not touched; the
// InitSide functions set them first.
void COnScreenWorld::SetSection(double leftX, double leftY, double rightX, double rightY, double lowZ, double highZ) {
  m_mode = 2;
  m_llx = leftX, m_lly = leftY, m_llz = lowZ;
  m_urx = rightX, m_ury = rightY, m_urz = highZ;
  const double dx = rightX - leftX, dy = rightY - leftY, length = std::hypot(dx, dy);
  m_dirX = length > 0 ? dx / length : 0;
  m_dirY = length > 0 ? dy / length : 0;
  m_constant = -(m_dirX * leftX + m_dirY * leftY);
}

// The bearing is in radians from the y axis towards the x axis. A direction other than 1 turns it
// by half a circle and swaps the shares before and after the point, so the same stretch is shown
// with its ends exchanged.
void COnScreenWorld::InitSide_scale_based(double x, double y, double fraction, double bearing, double level,
                                          double levelFraction, double scale, int direction) {
  m_scale = m_scaleVertical = scale;
  const double w = m_widthHM * scale / 100000, h = m_heightHM * scale / 100000;
  m_bearing = direction == 1 ? bearing : bearing + kPi;
  const double ux = std::sin(m_bearing), uy = std::cos(m_bearing);
  const double before = direction == 1 ? fraction : 1 - fraction, after = 1 - before;
  // Height -level lies at levelFraction of the window from the bottom: h = 200, levelFraction =
  // 0.5 and level = 10 give -110 to 90.
  const double low = -(h * levelFraction) - level;
  SetSection(x - before * w * ux, y - before * w * uy, x + after * w * ux, y + after * w * uy, low, low + h);
}

// Fits the given extents to the window, so the two scales can differ: 0 to 200 across a width of
// 20000 gives 1000. A window side of 0 gives scale 0, which WorldToScreen answers with 0, 0.
void COnScreenWorld::InitSide_size_based(double x, double y, double from, double top, double to, double bottom,
                                         double bearing, int direction) {
  m_scale = m_widthHM ? (to - from) * 100000 / m_widthHM : 0;
  m_scaleVertical = m_heightHM ? (top - bottom) * 100000 / m_heightHM : 0;
  m_bearing = direction == 1 ? bearing : bearing + kPi;
  const double ux = std::sin(m_bearing), uy = std::cos(m_bearing);
  SetSection(x + from * ux, y + from * uy, x + to * ux, y + to * uy, bottom, top);
}

// The map view ignores z. At scale 1000 without rotation, a point 50 m right of the corner gets x
// = 5000. Scale 0 is kept out of the divisions.
Vyk::Canvas::POINT COnScreenWorld::WorldToScreen(const double& x, const double& y, const double& z) const {
  if (m_mode == 1 && m_scale != 0) {
    const double dx = (x - m_llx) * 100000 / m_scale, dy = (y - m_lly) * 100000 / m_scale;
    return {RoundClamped(dx * m_cos - dy * m_sin), RoundClamped(dx * m_sin + dy * m_cos)};
  }
  if (m_mode == 2 && m_scale != 0 && m_scaleVertical != 0)
    return {RoundClamped((m_dirX * x + m_dirY * y + m_constant) * 100000 / m_scale),
            RoundClamped((z - m_llz) * 100000 / m_scaleVertical)};
  return {};
}

// Gives the lower left corner, not the centre passed to the constructor, and cuts the scale's
// fraction off.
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

Vyk::Canvas::POINT COnScreenWorld::GetURC(double& x, double& y, double& z) const {
  x = m_urx, y = m_ury, z = m_urz;
  return WorldToScreen(x, y, z);
}

void COnScreenWorld::GetScreenInMeters(Vyk::Canvas::CDrawContext* dc, int width, int height, double scale, double& w,
                                       double& h) {
  sHimetricScope scope(dc);
  w = DeviceToHimetric(dc, width, false) * scale / 100000;
  h = DeviceToHimetric(dc, height, true) * scale / 100000;
}

// The same sums as in InitSide_scale_based, for a caller that needs the height range without a
// view.
void COnScreenWorld::GetMinAndMaxDepth(Vyk::Canvas::CDrawContext* dc, int height, double level, double levelFraction,
                                       double scale, double& zMin, double& zMax) {
  sHimetricScope scope(dc);
  const double h = DeviceToHimetric(dc, height, true) * scale / 100000;
  zMin = -(h * levelFraction) - level;
  zMax = zMin + h;
}

void COnScreenWorld::GetMinAndMaxHorizontal(Vyk::Canvas::CDrawContext* dc, int width, int direction, double along,
                                            double fraction, double scale, double& first, double& second) {
  sHimetricScope scope(dc);
  const double w = DeviceToHimetric(dc, width, false) * scale / 100000;
  // With along = 100, w = 200 and fraction = 0.25 the range is 50 to 250; direction 0 gives it as
  // 250, 50.
  const double s = along - w * fraction;
  if (direction != 0) first = s, second = s + w;
  else first = s + w, second = s;
}
