/*
 * Renders the managers' layers into an image through a viewport, and converts between its pixels
 * and world positions. The viewport works in longitude as x and latitude as y; with a grid manager
 * set, callers use grid coordinates instead, and each conversion falls back to the geographic
 * values if the grid can't convert. Resize has to succeed before anything can be drawn. Render
 * clears the image, so the rectangle and line methods must come after it.
 */
#include "GridViewPicture.h"

#include <algorithm>
#include <cstring>

#include "DrawContext.h"

namespace Vyk::Views {

using namespace DisplayManagers;

CGridViewPicture::CGridViewPicture() {
  m_canvas.SetBackgroundColour(0, 0, 0);
  // The grid views draw the layers up to 15 (backgrounds, grid, CAD overlays) as their picture
  // and the spot soundings and the colour scale over it; the chart's viewing groups 31010 and
  // 21030 are never shown in them.
  m_control.SetOptionMasks(kOptionMask, kOptionMask);
  for (uint32_t item : kExcludedDisplayItems) m_control.ExcludeDisplayItem(item);
  m_viewport = m_control.CreateViewport(&m_canvas);
}

// Replaces the earlier managers. The grid manager may be null; otherwise its pointer is kept for
// the later conversions, so it must outlive its use here.
void CGridViewPicture::SetManagers(const std::vector<CBaseManager*>& managers, CGridManager* gridManager) {
  m_control.Clear();
  for (CBaseManager* manager : managers) m_control.AddManager(manager);
  m_grid = gridManager;
}

bool CGridViewPicture::Resize(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  // The image is replaced only when its size changes, so a call with the same size keeps what was
  // drawn.
  if (width != m_picture.Width() || height != m_picture.Height()) m_picture = Canvas::CImage(width, height);
  m_viewport->SetDeviceRect(0, 0, width, height);
  return true;
}

bool CGridViewPicture::ZoomToGrid() {
  double west = 0, south = 0, east = 0, north = 0;
  if (!m_grid || !m_grid->GetExtents(west, south, east, north)) return false;
  m_viewport->ShowArea(west, south, east, north);
  return true;
}

bool CGridViewPicture::ZoomTo(double x1, double y1, double x2, double y2) {
  double lat1 = y1, lon1 = x1, lat2 = y2, lon2 = x2;
  if (m_grid) {
    // Restores the plain values after a failed conversion, in case the call had already written to
    // its outputs.
    if (!m_grid->GridToGeographic(x1, y1, lat1, lon1)) lat1 = y1, lon1 = x1;
    if (!m_grid->GridToGeographic(x2, y2, lat2, lon2)) lat2 = y2, lon2 = x2;
  }
  // Sorted after the conversion, so the two corners may be given in any order.
  return m_viewport->ShowArea(std::min(lon1, lon2), std::min(lat1, lat2), std::max(lon1, lon2),
                              std::max(lat1, lat2));
}

void CGridViewPicture::CentreOn(int x, int y) { m_viewport->CentreOn(x, y); }

void CGridViewPicture::ClientToWorld(int x, int y, double& easting, double& northing) const {
  point world;
  m_viewport->GetTransform()->DeviceToWorld(world, Canvas::POINT{x, y});
  easting = world.x;
  northing = world.y;
  if (m_grid) {
    double gx = 0, gy = 0;
    // The grid takes latitude first, hence y before x. On failure the longitude and latitude set
    // above remain.
    if (m_grid->GeographicToGrid(world.y, world.x, gx, gy)) easting = gx, northing = gy;
  }
}

void CGridViewPicture::WorldToClient(double easting, double northing, int& x, int& y) const {
  point world{easting, northing};
  if (m_grid) {
    double latitude = 0, longitude = 0;
    if (m_grid->GridToGeographic(easting, northing, latitude, longitude)) world = {longitude, latitude};
  }
  Canvas::POINT device{};
  m_viewport->GetTransform()->WorldToDevice(device, world);
  x = device.x;
  y = device.y;
}

void CGridViewPicture::Render(bool force) {
  if (m_picture.Width() <= 0) return;
  m_picture.Clear(0xFF000000);
  Canvas::CDrawContext dc(&m_picture);
  m_viewport->Draw(&dc, force);
}

void CGridViewPicture::DrawWorldRectangle(double x1, double y1, double x2, double y2, uint32_t colour, int width) {
  if (m_picture.Width() <= 0) return;
  int ax = 0, ay = 0, bx = 0, by = 0;
  WorldToClient(x1, y1, ax, ay);
  WorldToClient(x2, y2, bx, by);
  Canvas::CDrawContext dc(&m_picture);
  dc.SelectPen(Canvas::CPen(Canvas::PS_SOLID, width, colour));
  dc.SelectBrush(Canvas::CBrush::NullBrush());
  // Two corners are converted and then sorted, as pixel y can run against northing. The sides stay
  // parallel to the picture's even where the grid is turned.
  dc.Rectangle(std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by));
}

void CGridViewPicture::DrawWorldLine(const std::vector<std::pair<double, double>>& points, bool closed,
                                     uint32_t colour, int style) {
  if (m_picture.Width() <= 0 || points.size() < 2) return;
  std::vector<Canvas::POINT> device;
  for (const auto& [e, n] : points) {
    int x = 0, y = 0;
    WorldToClient(e, n, x, y);
    device.push_back({x, y});
  }
  if (closed) device.push_back(device.front());
  Canvas::CDrawContext dc(&m_picture);
  dc.SelectPen(Canvas::CPen(style, 1, colour));
  dc.Polyline(device);
}

// Copies the picture moved by dx to the right and dy down, filling what is uncovered with black.
// The image passed in must not be the picture itself, which is read while out is written.
void CGridViewPicture::Shifted(int dx, int dy, Canvas::CImage& out) const {
  const int w = m_picture.Width(), h = m_picture.Height();
  if (out.Width() != w || out.Height() != h) out = Canvas::CImage(w, h);
  const uint32_t black = 0xFF000000;
  for (int y = 0; y < h; ++y) {
    uint32_t* row = out.Row(y);
    const int sy = y - dy;
    if (sy < 0 || sy >= h) {
      std::fill(row, row + w, black);
      continue;
    }
    const uint32_t* source = m_picture.Row(sy);
    // With a width of 100, dx = 30 fills columns 30 to 99 from source column 0, and dx = -30 fills
    // 0 to 69 from source column 30. A shift beyond the width makes both limits equal, so the
    // whole row turns black.
    const int from = std::clamp(dx, 0, w), to = std::clamp(w + dx, 0, w);
    std::fill(row, row + from, black);
    if (to > from) std::memcpy(row + from, source + (from - dx), static_cast<size_t>(to - from) * sizeof(uint32_t));
    std::fill(row + std::max(to, from), row + w, black);
  }
}

}  // namespace Vyk::Views
