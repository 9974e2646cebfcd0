#include "ColorScaleManager.h"

#include <algorithm>

#include "Canvas.h"
#include "ColorLegendFile.h"
#include "ColorMapFile.h"
#include "ColorValueMapping.h"
#include "GridColorScaleLabel.h"
#include "Viewport.h"

namespace Vyk::DisplayManagers {

void CColorScaleManager::LoadColorFiles() {
  const CColorScaleSettings::Entry* entry = m_settings ? m_settings->CurrentEntry() : nullptr;
  if (!entry) return;
  if (!Vyk::colormap::colormapfile(m_colorMap).Load(entry->colorMapFile)) return;
  if (!Vyk::Color::CColorLegendFile(m_legend).Load(entry->legendFile)) m_legend = Vyk::Color::CColorLegend();
}

bool CColorScaleManager::PositionLegend(int32_t width, int32_t height) {
  const int32_t w = m_legend.width;
  const int32_t h = m_legend.height;
  // 64-bit sums: legend sizes come from files.
  int64_t left = 0, top = 0, right = 0, bottom = 0;
  switch (m_settings ? m_settings->position : CColorScaleSettings::kNotDrawn) {
    case CColorScaleSettings::kLeft:
      left = 10;
      top = static_cast<int64_t>((static_cast<double>(height) - h) * 0.5);
      right = int64_t{w} + 10;
      bottom = top + h;
      break;
    case CColorScaleSettings::kRight:
      left = int64_t{width} - w - 10;
      top = static_cast<int64_t>((static_cast<double>(height) - h) * 0.5);
      right = left + w;
      bottom = top + h;
      break;
    case CColorScaleSettings::kTop:
      left = static_cast<int64_t>((static_cast<double>(width) - h) * 0.5);
      top = 10;
      right = left + h;
      bottom = int64_t{w} + 10;
      break;
    case CColorScaleSettings::kBottom:
      left = static_cast<int64_t>((static_cast<double>(width) - h) * 0.5);
      top = int64_t{height} - w - 10;
      right = left + h;
      bottom = top + w;
      break;
    default:
      m_box = {-1, -1, -1, -1};
      return false;
  }
  if (!(top > 0 && bottom < height && left > 0 && right < width)) {
    if (m_settings->keepSize) {
      m_box = {-1, -1, -1, -1};
      return false;
    }
    top = std::max<int64_t>(top, 10);
    left = std::max<int64_t>(left, 10);
    bottom = std::min<int64_t>(bottom, int64_t{height} - 10);
    right = std::min<int64_t>(right, int64_t{width} - 10);
  }
  m_box = {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
           static_cast<int32_t>(bottom)};
  return true;
}

Vyk::Color::sColorScaleLayout CColorScaleManager::Layout(int32_t width, int32_t height, int32_t level) {
  if (!m_settings || !m_settings->shown || m_settings->position == CColorScaleSettings::kNotDrawn || level != m_layer)
    return {};
  const CColorScaleSettings::Entry* entry = m_settings->CurrentEntry();
  if (!entry || !PositionLegend(width, height)) return {};

  const CColorScaleSettings::KindRange* range = m_settings->CurrentRange();
  Vyk::Color::CColorScale scale;
  scale.orientation = m_settings->position == CColorScaleSettings::kLeft || m_settings->position == CColorScaleSettings::kRight
                          ? Vyk::Color::CColorScale::kVertical
                          : Vyk::Color::CColorScale::kHorizontal;
  scale.reverse = range && range->reverse;
  Vyk::colormap::colorvaluemapping mapping(m_colorMap);
  mapping.SetEnabled(entry->rangeMode != CColorScaleSettings::Entry::kRangeAsMap);
  mapping.SetValueRange(range ? range->minimum : 0.0, range ? range->maximum : 0.0);
  const CGridColorScaleLabel label(m_decimals, m_settings->currentKind);
  if (m_settings->keepSize) return scale.LayoutAt({m_box.left, m_box.top}, m_colorMap, m_legend, mapping, label);
  return scale.Layout(m_box, m_colorMap, m_legend, mapping, label);
}

bool CColorScaleManager::Draw(Vyk::Canvas::CDrawContext* dc, int32_t width, int32_t height, int32_t level) {
  if (!dc) return false;
  const Vyk::Color::sColorScaleLayout layout = Layout(width, height, level);
  if (layout.Empty()) return false;
  Vyk::Color::CColorScale::Paint(*dc, layout);
  return true;
}

void CColorScaleManager::Draw(CViewport& viewport, int level) {
  CCanvas* canvas = viewport.GetCanvas();
  if (level != m_layer || !canvas) return;
  const sViewportState& state = viewport.GetState();
  const int64_t width = std::clamp<int64_t>(state.WidthPixels(), 0, INT32_MAX);
  const int64_t height = std::clamp<int64_t>(state.HeightPixels(), 0, INT32_MAX);
  if (width == 0 || height == 0) return;
  Draw(canvas->GetDC(level), static_cast<int32_t>(width), static_cast<int32_t>(height), level);
}

}  // namespace Vyk::DisplayManagers
