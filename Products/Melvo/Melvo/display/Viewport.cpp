/*
 * Keeps one view's geometry in m_state and draws the managers' levels through the transform made
 * from it. The setters store a value and raise the changed flag; the transform takes it over when
 * PrepareLayers next calls ApplyPendingChanges, so conversions before that still use the former
 * geometry. Each applied change adds a record to the history. PreviousView and NextView move
 * records between the history and the forward list and update the transform at once.
 */
#include "Viewport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Canvas.h"
#include "DrawContext.h"
#include "PlaneGeometry.h"

namespace Vyk::DisplayManagers {

CViewport::CViewport(CCanvas* canvas, CManagerControl* control) : m_canvas(canvas), m_control(control) {
  // A canvas not prepared yet has no device context: the display's capabilities stand in.
  const Vyk::Canvas::CDrawContext display;
  const Vyk::Canvas::CDrawContext* dc = canvas && canvas->GetMemoryDC() ? canvas->GetMemoryDC() : &display;
  m_state.horzRes = dc->GetDeviceCaps(Vyk::Canvas::HORZRES);
  m_state.vertRes = dc->GetDeviceCaps(Vyk::Canvas::VERTRES);
  m_state.horzSize = dc->GetDeviceCaps(Vyk::Canvas::HORZSIZE);
  m_state.vertSize = dc->GetDeviceCaps(Vyk::Canvas::VERTSIZE);
  // A device that reports 0 keeps the default density, so WidthMetres and HeightMetres have a
  // divisor other than 0. 1920 pixels over 480 mm give 4 pixels per mm.
  if (m_state.horzSize > 0 && m_state.horzRes > 0)
    m_state.pixelsPerMmX = static_cast<double>(m_state.horzRes) / m_state.horzSize;
  if (m_state.vertSize > 0 && m_state.vertRes > 0)
    m_state.pixelsPerMmY = static_cast<double>(m_state.vertRes) / m_state.vertSize;
  const Vyk::Canvas::POINT origin = dc->GetViewportOrg();
  const Vyk::Canvas::SIZE extent = dc->GetViewportExt();
  m_state.left = origin.x;
  m_state.top = origin.y;
  m_state.right = origin.x + extent.cx;
  m_state.bottom = origin.y + extent.cy;
  m_defaultTransform = std::make_unique<CDefaultTransform>();
  m_transform = m_defaultTransform.get();
  // Updated before the managers hear of the viewport, so they find a usable transform. The changed
  // flag stays set, so the first draw records this view as the start of the history.
  m_transform->Update(m_state);
  if (m_control) m_control->NotifyAttach(*this);
  CDisplayPaletteSettings::Instance().Register(this);
}

// The palette settings were given a plain pointer to this object, so it must be withdrawn before
// the object goes.
CViewport::~CViewport() { CDisplayPaletteSettings::Instance().Unregister(this); }

// --- drawing ---------------------------------------------------------------------------------------

bool CViewport::PrepareLayers(HDC target, bool force) {
  if (m_mariner.m_bIsChanged || m_state.changed || m_forceRedraw) force = true;
  // Cleared before the drawing, so that a palette change arriving meanwhile sets it again for the
  // next draw.
  m_forceRedraw = false;
  if (!force || !m_canvas) return false;
  ApplyPendingChanges();
  m_canvas->PrepareDevice(target);
  m_canvas->ClearBackground();
  if (m_control) m_control->DrawLevels(*this, 0, m_canvas->GetCachedLevelLimit());
  // Managers may change the view or the mariner settings while drawing the first band; this brings
  // the transform up to date before the overlay band.
  ApplyPendingChanges();
  m_canvas->PrepareDevice(target);
  m_canvas->ClearOverlay();
  if (m_control) m_control->DrawLevels(*this, m_canvas->GetCachedLevelLimit(), m_canvas->GetOverlayLevelLimit());
  return true;
}

void CViewport::Draw(HDC target, bool force) {
  PrepareLayers(target, force);
  if (!m_canvas) return;
  // Runs even when PrepareLayers had nothing to do: the cached bands are composed again and just
  // the upper levels are drawn anew.
  m_canvas->Compose(true);
  if (m_control) m_control->DrawLevels(*this, m_canvas->GetOverlayLevelLimit(), kLevels);
  m_canvas->Present(target);
}

// The transform is updated before the managers are told, so that they convert with the new
// geometry. Several setter calls between two draws end up as one history record, and a new view
// empties the forward list.
void CViewport::ApplyPendingChanges() {
  if (m_state.changed) {
    m_transform->Update(m_state);
    if (m_control) m_control->NotifyChangeViewport(*this);
    m_state.changed = false;
    PushHistory(m_state);
    m_forward.clear();
  }
  if (m_mariner.m_bIsChanged) {
    if (m_control) m_control->NotifyChangeMarinerSettings(*this);
    m_mariner.m_bIsChanged = false;
  }
}

void CViewport::PushHistory(const sViewportState& state) {
  m_history.push_back(state);
  // With the limit at 25, the 26th record pushes out the oldest.
  if (m_history.size() > m_historyLimit) m_history.erase(m_history.begin());
}

void CViewport::NextView() {
  if (m_forward.empty()) return;
  // Pushed directly and not through ApplyPendingChanges, which would empty the rest of the forward
  // list.
  PushHistory(m_forward.back());
  m_forward.pop_back();
  ShowNewestOfHistory();
}

void CViewport::PreviousView() {
  // The newest record is the view on show, so going back needs one before it. From A, B, C this
  // leaves A, B in the history and C on the forward list.
  if (m_history.size() < 2) return;
  m_forward.push_back(m_history.back());
  m_history.pop_back();
  ShowNewestOfHistory();
}

void CViewport::ShowNewestOfHistory() {
  m_state.AssignView(m_history.back());
  m_transform->Update(m_state);
  if (m_control) m_control->NotifyChangeViewport(*this);
  // AssignView may have raised the flag. Left set, it would make the next draw record the view a
  // second time and clear the forward list; m_forceRedraw asks for the redraw instead.
  m_state.changed = false;
  m_forceRedraw = true;
}

// --- geometry --------------------------------------------------------------------------------------

bool CViewport::SetDeviceRect(int left, int top, int right, int bottom) {
  if (left == m_state.left && top == m_state.top && right == m_state.right && bottom == m_state.bottom) return false;
  // 64-bit differences: the rectangle comes from the window system. The canvas first, so that a
  // size it refuses leaves the viewport as it was.
  const int64_t width = std::clamp<int64_t>(int64_t{right} - left, 0, INT32_MAX);
  // A rectangle with its bottom above its top counts as height 0.
  const int64_t height = std::clamp<int64_t>(int64_t{bottom} - top, 0, INT32_MAX);
  if (m_canvas) m_canvas->Resize(static_cast<int>(width), static_cast<int>(height));
  m_state.left = left;
  m_state.top = top;
  m_state.right = right;
  m_state.bottom = bottom;
  m_state.changed = true;
  if (m_control) m_control->NotifyResize(*this);
  return true;
}

bool CViewport::SetCentre(double lon, double lat) {
  // NaN needs its own test, because comparing it with a limit is false and would let it through.
  if (std::isnan(lon) || std::isnan(lat) || std::fabs(lon) > 180.1 || std::fabs(lat) > 90.1) return false;
  if (lon == m_state.centreLon && lat == m_state.centreLat) return false;
  m_state.centreLon = lon;
  m_state.centreLat = lat;
  m_state.changed = true;
  // The managers hear of a new centre at once, while the transform still has the old one, and
  // again when the change is applied.
  if (m_control) m_control->NotifyChangeViewport(*this);
  return true;
}

bool CViewport::CentreOn(int x, int y) {
  point world;
  m_transform->DeviceToWorld(world, x, y);
  // SetCentre would refuse a longitude such as 190; one turn back makes it -170.
  if (world.x > 180.0) world.x -= 360.0;
  if (world.x < -180.0) world.x += 360.0;
  return SetCentre(world.x, world.y);
}

bool CViewport::SetScale(double scale) {
  if (std::isnan(scale)) return false;
  scale = std::clamp(scale, sViewportState::kMinScale, sViewportState::kMaxScale);
  // Compared after clamping, so a further step at a limit answers false and leaves the flag alone.
  if (scale == m_state.scale) return false;
  m_state.scale = scale;
  m_state.changed = true;
  return true;
}

bool CViewport::SetRange(double nauticalMiles) { return SetScale(m_state.ScaleFromRange(nauticalMiles)); }

void CViewport::ZoomIn() {
  // With the step at 0.85 a scale of 1000 becomes 850. At 1 or below nothing happens, though a
  // step from 1.1 still reaches 0.935.
  if (m_state.scale > 1.0) SetScale(m_state.scale * m_state.zoomStep);
}

void CViewport::ZoomOut() { SetScale(m_state.scale / m_state.zoomStep); }

bool CViewport::ShowArea(double lon1, double lat1, double lon2, double lat2) {
  const double halfHeight = std::fabs((lat1 - lat2) * 0.5 * 60.0);
  const double lat = (lat1 + lat2) / 2.0;
  double lon = (lon1 + lon2) / 2.0;
  // A plain mean would land on the far side of the globe: for 170 and -160 it is 5, whereas 170
  // and 200 give 185, that is -175.
  if (lon1 > lon2) lon = Vyk::NormalizeAngle180((Vyk::NormalizeAngle360(lon1) + Vyk::NormalizeAngle360(lon2)) / 2.0);
  const bool centred = SetCentre(lon, lat);
  const int64_t width = m_state.WidthPixels();
  // Across the date line the area spans lon2 + 360 - lon1 degrees, not lon1 - lon2.
  const double span = lon1 > lon2 ? lon2 + 360.0 - lon1 : lon2 - lon1;
  // A degree counts 60 nautical miles, shortened by the cosine of the middle latitude: 20 degrees
  // of longitude at latitude 60 make a half width of 300.
  double halfWidth = std::fabs(span * 0.5 * 60.0 * std::cos((lat1 + lat2) * 3.14159265358979323846 / 360.0));
  // A view without width shows the height only.
  halfWidth = width != 0 ? halfWidth * static_cast<double>(m_state.HeightPixels()) / static_cast<double>(width) : 0.0;
  // The half width was converted to a height: in a view of 1000 x 500 pixels, 300 miles become
  // 150. The range is set even when the centre was refused or unchanged.
  const bool ranged = SetRange(std::max(halfHeight, halfWidth));
  return centred && ranged;
}

bool CViewport::ZoomToAll() {
  point min, max;
  if (!m_control || !m_control->GetExtents(min, max)) return false;
  return ShowArea(min.x, min.y, max.x, max.y);
}

void CViewport::Corners(point (&corners)[4]) const {
  // Top left, top right, bottom right, bottom left: in this order the corners form a ring without
  // crossing sides.
  const int xs[4] = {m_state.left, m_state.right, m_state.right, m_state.left};
  const int ys[4] = {m_state.top, m_state.top, m_state.bottom, m_state.bottom};
  for (int i = 0; i < 4; ++i) m_transform->DeviceToWorld(corners[i], xs[i], ys[i]);
}

bool CViewport::CrossesDateLine() const {
  point corners[4];
  Corners(corners);
  const bool allEast = std::all_of(std::begin(corners), std::end(corners), [](const point& p) { return p.x >= 0.0; });
  const bool allWest = std::all_of(std::begin(corners), std::end(corners), [](const point& p) { return p.x < 0.0; });
  // Corners on both sides also occur around longitude 0, so the centre decides: a view centred on
  // 0 does not cross, one centred on 175 does.
  if (allEast || allWest) return false;
  return m_state.IsLongitudeWrapped();
}

void CViewport::GetVisibleArea(std::vector<std::vector<point>>& rings) const {
  rings.clear();
  point corners[4];
  Corners(corners);
  if (!CrossesDateLine()) {
    rings.push_back({corners[0], corners[1], corners[2], corners[3]});
    return;
  }
  // The latitudes span all four corners, so for a turned view the rectangles enclose the visible
  // region. Corners at 170 and -165 give one ring from 170 to 180 and one from -180 to -165.
  double south = corners[0].y, north = corners[0].y;
  double eastStart = 180.0, westEnd = -180.0;
  for (const point& p : corners) {
    south = std::min(south, p.y);
    north = std::max(north, p.y);
    if (p.x >= 0.0)
      eastStart = std::min(eastStart, p.x);
    else
      westEnd = std::max(westEnd, p.x);
  }
  rings.push_back({{eastStart, south}, {180.0, south}, {180.0, north}, {eastStart, north}});
  rings.push_back({{-180.0, south}, {westEnd, south}, {westEnd, north}, {-180.0, north}});
}

}  // namespace Vyk::DisplayManagers
