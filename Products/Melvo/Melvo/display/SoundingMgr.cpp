/*
 * Writes the source's spot soundings as haloed text on the view's canvas, in one pass per call.
 * Tests for the whole layer come first; then each spot is checked against its own scale limit,
 * converted from grid to geographic to device position, clipped to the view and labelled. No
 * position or label is kept, so a changed limit or source takes effect at the next draw.
 */
#include "SoundingMgr.h"

#include <algorithm>

#include "Canvas.h"
#include "GdiplusPainter.h"
#include "Viewport.h"

namespace Vyk {

using DisplayManagers::CGdiplusPainter;
using DisplayManagers::CViewport;

void CSoundingMgr::Draw(CViewport& viewport, int level) {
  if (!shown || level != kLevel || !m_source) return;
  const double scale = viewport.GetState().scale;
  // The higher limit decides here because either kind may still qualify: at 60000 with the default
  // limits, golden spots pass the later test and plain ones are skipped.
  if (scale > std::max(plainScaleLimit, goldenScaleLimit)) return;
  const std::size_t count = m_source->SpotCount();
  DisplayManagers::CCanvas* canvas = viewport.GetCanvas();
  const DisplayManagers::ITransform* transform = viewport.GetTransform();
  if (count == 0 || !canvas || !transform) return;
  DisplayManagers::HDC dc = canvas->GetMemoryDC();
  if (!dc) return;
  CGdiplusPainter painter(dc, Vyk::Canvas::SmoothingModeAntiAlias, Vyk::Canvas::TextRenderingHintAntiAlias);
  const Vyk::Canvas::RECT device = viewport.GetDeviceRect();
  static const std::string kFamily = "Arial";
  constexpr float kSize = 11.0f;
  constexpr int kCentred = 4;
  for (std::size_t i = 0; i < count; ++i) {
    const sSpotLabelSounding spot = m_source->Spot(i);
    const bool golden = (spot.flags & kGolden) != 0;
    if (scale > (golden ? goldenScaleLimit : plainScaleLimit)) continue;
    double latitude = 0.0, longitude = 0.0;
    if (!m_source->GridToGeographic(spot.x, spot.y, latitude, longitude)) continue;
    DisplayManagers::POINT at{};
    // World points carry longitude in x and latitude in y, the reverse of the conversion's output
    // order.
    transform->WorldToDevice(at, DisplayManagers::point{longitude, latitude});
    // Only labels whose point lies in the view (the device rectangle, right and bottom edges
    // excluded) are drawn, whatever the view's size.
    if (at.x < device.left || at.y < device.top || at.x >= device.right || at.y >= device.bottom) continue;
    const std::string label = m_source->SpotLabel(spot.z, spot.flags);
    // The halo is the same text shifted one pixel each way; it must be painted before the label,
    // or it would cover it.
    for (const auto& [dx, dy] : {std::pair{0, 1}, std::pair{0, -1}, std::pair{1, 0}, std::pair{-1, 0}})
      painter.DrawText(label, kFamily, kSize, Vyk::Canvas::FontStyleBold, kHaloColour, {at.x + dx, at.y + dy},
                       kCentred);
    painter.DrawText(label, kFamily, kSize, Vyk::Canvas::FontStyleRegular, golden ? kGoldenColour : kPlainColour, at,
                     kCentred);
  }
}

}  // namespace Vyk
