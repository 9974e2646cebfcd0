// The CAD overlay manager. Until drawings are read as layers of primitives, each drawing's
// polylines are drawn as lines, one layer per layer name; a single-beam track's vertices are its
// soundings (z the elevation).

#include <algorithm>
#include <limits>

#include "CadDrawVisitor.h"
#include "Overlays.h"
#include "Viewport.h"

namespace Vyk::DisplayManagers {

namespace {

constexpr int kVisibleCode = 2000001;
constexpr int kElevationCode = 2000071;

struct sBounds {
  double minX = std::numeric_limits<double>::infinity(), minY = minX;
  double maxX = -std::numeric_limits<double>::infinity(), maxY = maxX;
  bool Empty() const { return minX > maxX; }
  void Add(double x, double y) {
    minX = std::min(minX, x), minY = std::min(minY, y), maxX = std::max(maxX, x), maxY = std::max(maxY, y);
  }
  bool Meets(const sBounds& o) const { return minX <= o.maxX && o.minX <= maxX && minY <= o.maxY && o.minY <= maxY; }
};

sBounds BoundsOf(const Vyk::CadLib::CCadFile& file) {
  sBounds b;
  for (const auto& line : file.polylines)
    for (const auto& p : line.points) b.Add(p.x, p.y);
  return b;
}

bool MetadataShows(const Vyk::CAttributes<int>& metadata) {
  const auto it = metadata.find(kVisibleCode);
  if (it == metadata.end()) return false;
  const auto* value = std::get_if<int32_t>(&it->second);
  return value && *value == 1;
}

}  // namespace

void CCadManager::UpdateVisibleArea(CViewport& viewport) {
  std::vector<std::vector<point>> area;
  viewport.GetVisibleArea(area);
  if (area != m_visibleArea) m_recompute = true;
  if (m_data && m_data->TakeChanged()) m_recompute = true;
  m_visibleArea = std::move(area);
}

void CCadManager::Draw(CViewport& viewport, int level) {
  if (level != m_layer || !m_data) return;
  m_viewport = &viewport;
  UpdateVisibleArea(viewport);
  if (m_visibleArea.empty()) return;
  sBounds view;
  for (const auto& ring : m_visibleArea)
    for (const auto& p : ring) view.Add(p.x, p.y);

  // The walk holds the lock: a loader waits until the view has finished.
  m_data->ForEachDrawing([&](const std::string&, const CCadData::sDrawing& drawing) {
    if (drawing.sourceCount == CCadData::kSingleBeamTrack) {
      if (!MetadataShows(drawing.metadata)) return;
      Vyk::CadLib::CSBETrack_points_draw_visitor visitor(viewport, level);
      for (const auto& line : drawing.file.polylines)
        for (const auto& p : line.points) {
          Vyk::Cad::CPoint sounding(p.x, p.y);
          sounding.attributes[kElevationCode] = static_cast<float>(p.z);
          visitor.Visit(static_cast<const Vyk::Cad::CPoint&>(sounding));
        }
      return;
    }
    const sBounds bounds = BoundsOf(drawing.file);
    if (bounds.Empty() || (m_visibleArea.size() == 1 && !bounds.Meets(view))) return;
    Vyk::CadLib::CCadDrawVisitor visitor(viewport, level);
    visitor.PushStyle(drawing.metadata);
    // Layers by name; their own maps are empty until drawings carry them.
    std::vector<std::string> layers;
    for (const auto& line : drawing.file.polylines) layers.push_back(line.layer);
    std::sort(layers.begin(), layers.end());
    layers.erase(std::unique(layers.begin(), layers.end()), layers.end());
    const Vyk::CAttributes<int> layerStyle;
    for (const auto& layer : layers) {
      visitor.PushStyle(layerStyle);
      for (const auto& polyline : drawing.file.polylines) {
        if (polyline.layer != layer) continue;
        Vyk::Cad::CLine line;
        line.points.reserve(polyline.points.size());
        for (const auto& p : polyline.points) line.points.push_back({p.x, p.y});
        visitor.Visit(static_cast<const Vyk::Cad::CLine&>(line));
      }
      visitor.PopStyle();
    }
  });
  m_recompute = false;
}

bool CCadManager::GetExtents(point& min, point& max) {
  if (!m_data) return false;
  sBounds all;
  m_data->ForEachDrawing([&](const std::string&, const CCadData::sDrawing& drawing) {
    const sBounds b = BoundsOf(drawing.file);
    if (b.Empty()) return;
    all.Add(b.minX, b.minY);
    all.Add(b.maxX, b.maxY);
  });
  if (all.Empty()) return false;
  min = {all.minX, all.minY};
  max = {all.maxX, all.maxY};
  return true;
}

}  // namespace Vyk::DisplayManagers
