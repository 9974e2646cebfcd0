// The CAD overlay manager: each shown drawing's layers of primitives drawn through the CAD draw
// visitor (the drawing's metadata, then each layer's map, on the style stack); a single-beam
// track's points are its soundings, their depth in the elevation attribute.

#include <algorithm>
#include <limits>

#include "CadDrawVisitor.h"
#include "Overlays.h"
#include "Viewport.h"

namespace Vyk::DisplayManagers {

namespace {

constexpr int kVisibleCode = Vyk::CadLib::CadAttrVisible;

struct sBounds {
  double minX = std::numeric_limits<double>::infinity(), minY = minX;
  double maxX = -std::numeric_limits<double>::infinity(), maxY = maxX;
  bool Empty() const { return minX > maxX; }
  void Add(double x, double y) {
    minX = std::min(minX, x), minY = std::min(minY, y), maxX = std::max(maxX, x), maxY = std::max(maxY, y);
  }
  bool Meets(const sBounds& o) const { return minX <= o.maxX && o.minX <= maxX && minY <= o.maxY && o.minY <= maxY; }
};

// The drawing's extents, as computed when it was added to the set.
sBounds BoundsOf(const Vyk::CadLib::CCadFile& file) {
  sBounds b;
  if (file.IsEmpty()) return b;
  b.Add(file.minX, file.minY);
  b.Add(file.maxX, file.maxY);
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
  m_visibleAreaSets.clear();
  for (const auto& ring : m_visibleArea) {
    Vyk::Cad::CAreaSet set;
    Vyk::Cad::Ring cadRing;
    for (const auto& p : ring) cadRing.points.push_back({p.x, p.y});
    set.rings.push_back(std::move(cadRing));
    m_visibleAreaSets.push_back(std::move(set));
  }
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
  m_data->ForEachDrawing([&](const std::string&, CCadData::sDrawing& drawing) {
    if (drawing.file.sourceCount == CCadData::kSingleBeamTrack) {
      if (!MetadataShows(drawing.file.metadata)) return;
      Vyk::CadLib::CSBETrack_points_draw_visitor visitor(viewport, level);
      for (const auto& [key, layer] : drawing.file.layers) layer->Accept(visitor);
      return;
    }
    const sBounds bounds = BoundsOf(drawing.file);
    if (bounds.Empty() || (m_visibleArea.size() == 1 && !bounds.Meets(view))) return;
    // The drawing cuts its primitives to the view only when the view or the drawings changed
    // (or it has never been cut: a copied drawing starts without its clipped copy).
    Vyk::CadLib::CCadFile& file = drawing.file;
    file.ClipToArea(m_visibleAreaSets, m_recompute || file.geometry.visibleAreas.empty());
    Vyk::CadLib::CCadDrawVisitor visitor(viewport, level);
    visitor.PushStyle(drawing.file.metadata);
    // Layers in key order (or the chosen layer only); each layer's map joins the style stack
    // while its clipped primitives draw.
    for (const auto& [key, layer] : file.layers) {
      if (file.layerIndex != -1 && key != file.layerIndex) continue;
      const auto clipped = file.geometry.clippedLayers.find(key);
      if (clipped == file.geometry.clippedLayers.end()) continue;
      const bool own = &layer->attributes != &drawing.file.metadata;
      if (own) visitor.PushStyle(layer->attributes);
      for (const auto& [source, primitive] : clipped->second)
        static_cast<const Vyk::Cad::CPrimitive&>(*primitive).Accept(visitor);
      if (own) visitor.PopStyle();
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
