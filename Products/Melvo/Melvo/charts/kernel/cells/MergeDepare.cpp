/*
 * Groups a loading cell's depth areas by zone, replaces each group with what the ring assembly
 * makes of it, then drops contours and spatial records that have lost their use.
 * RecomputeZoneBoundaries builds the sorted zone limits from the registered settings, and ZoneKey
 * places an area among them. ZoneKey also records the depths it meets, which SettingsChanged uses
 * to judge whether moved limits matter. Customize only reads the limits, so they must be computed
 * before it runs.
 */
#include "MergeDepare.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_set>

namespace Vyk::S57 {

namespace {
constexpr uint32_t ClassDEPARE = 42;
constexpr uint32_t ClassDEPCNT = 43;
constexpr int AttributeDRVAL1 = 87;
constexpr int AttributeDRVAL2 = 88;

const float* FloatAttribute(const CFeature& feature, int code) {
  const auto it = feature.attributes.find(code);
  return it == feature.attributes.end() ? nullptr : std::get_if<float>(&it->second);
}
}  // namespace

// Boundaries and area depths both pass through here, so equal depths become the same float and the
// lookups in ZoneKey can rely on exact equality.
float Round3(double value) { return static_cast<float>(std::round(value / 0.001) * 0.001); }

void CMergeDepare::AddSettingsSource(const CKernelSettings* settings) {
  if (std::find(m_sources.begin(), m_sources.end(), settings) == m_sources.end()) m_sources.push_back(settings);
}

void CMergeDepare::RemoveSettingsSource(const CKernelSettings* settings) { std::erase(m_sources, settings); }

// Each limit is lowered by that view's tide: a contour of 10 with a tide of 1.5 gives the boundary
// 8.5. With no sources the set is empty and contours count as hidden.
void CMergeDepare::RecomputeZoneBoundaries() {
  m_boundaries.clear();
  m_contoursHidden = true;
  for (const CKernelSettings* s : m_sources) {
    const double offset = s->m_dTide;
    m_boundaries.insert(Round3(static_cast<double>(s->m_dIntertidalContour) - offset));
    m_boundaries.insert(Round3(static_cast<double>(s->m_dSafetyContour) - offset));
    if (!s->m_bShowTwoShades) {
      m_boundaries.insert(Round3(static_cast<double>(s->m_dShallowContour) - offset));
      m_boundaries.insert(Round3(static_cast<double>(s->m_dDeepContour) - offset));
    }
    if (!s->m_HiddenGroups.contains(ContourGroup)) m_contoursHidden = false;
  }
}

// A new boundary matters only if no old one fell in the same gap between seen depths. With depths
// 5 and 10 seen, moving a boundary from 6 to 8 returns false, since both have position 1; moving
// it to 11 gives position 2 and returns true.
bool CMergeDepare::SettingsChanged() {
  const std::set<float> old = m_boundaries;
  const bool oldHidden = m_contoursHidden;
  RecomputeZoneBoundaries();
  if (oldHidden != m_contoursHidden) return true;
  const auto position = [this](float b) {
    return std::distance(m_seenDepths.begin(), m_seenDepths.lower_bound(b));
  };
  for (float b : m_boundaries) {
    const auto p = position(b);
    const bool matched = std::any_of(old.begin(), old.end(), [&](float o) { return position(o) == p; });
    if (!matched) return true;
  }
  return false;
}

int CMergeDepare::ZoneKey(const CFeature& area) {
  const float* drval1 = FloatAttribute(area, AttributeDRVAL1);
  const float* drval2 = FloatAttribute(area, AttributeDRVAL2);
  const float d1 = drval1 ? Round3(*drval1) : -1.0f;
  const float d2 = drval2 ? Round3(*drval2) : d1 + 0.01f;
  m_seenDepths.insert(d1);
  m_seenDepths.insert(d2);
  int key = static_cast<int>(std::distance(m_boundaries.begin(), m_boundaries.lower_bound(d1)));
  // An area that starts on a boundary belongs to the deeper zone: with boundaries 2 and 10, depths
  // 2 to 5 get key 1, like 5 to 8. A flat area at 2 keeps key 0.
  if (m_boundaries.contains(d1) && d2 != d1) ++key;
  return key;
}

void CMergeDepare::Customize(CCell& cell) {
  if (m_repair) m_repair(cell);

  // 2-3. Depth areas by zone, each group through the ring assembly.
  std::map<int, std::vector<const CArea*>> groups;
  for (const auto& feature : cell.children)
    if (feature->objectClass == ClassDEPARE)
      if (const auto* area = dynamic_cast<const CArea*>(feature.get()); area && !area->rings.empty())
        groups[ZoneKey(*area)].push_back(area);
  if (m_assembly) {
    for (auto& [key, areas] : groups) {
      std::vector<std::unique_ptr<CArea>> assembled = m_assembly(areas);
      // An empty result leaves the group's original areas in the cell.
      if (assembled.empty()) continue;
      // The old areas go only after the assembly has read them. Erasing moves the owning pointers,
      // not the features, so the raw pointers held by later groups stay valid.
      const std::unordered_set<const CFeature*> members(areas.begin(), areas.end());
      std::erase_if(cell.children, [&](const std::unique_ptr<CFeature>& f) { return members.contains(f.get()); });
      for (auto& area : assembled) cell.children.push_back(std::move(area));
    }
  }

  // 4. Contours off a depth-area boundary go when every view hides them.
  if (m_contoursHidden) {
    std::unordered_set<const EdgeRecord*> boundary;
    for (const auto& feature : cell.children)
      if (feature->objectClass == ClassDEPARE)
        if (const auto* area = dynamic_cast<const CArea*>(feature.get()))
          for (const auto& ring : area->rings)
            for (const auto& ref : ring) boundary.insert(ref.edge);
    std::erase_if(cell.children, [&](const std::unique_ptr<CFeature>& f) {
      if (f->objectClass != ClassDEPCNT) return false;
      const auto* line = dynamic_cast<const CLine*>(f.get());
      if (!line) return false;
      // One shared edge is enough to keep a contour; a contour without edges is removed.
      return std::none_of(line->edges.begin(), line->edges.end(),
                          [&](const CFeatureEdge& ref) { return boundary.contains(ref.edge); });
    });
  }

  // 5-6. Spatial records no feature uses.
  std::unordered_set<uint32_t> edges, connected, isolated;
  const auto useEdges = [&](const EdgeReferences& refs) {
    for (const CFeatureEdge& ref : refs) {
      if (!ref.edge) continue;
      edges.insert(ref.edge->recordId);
      if (ref.edge->startNode) connected.insert(ref.edge->startNode->recordId);
      if (ref.edge->endNode) connected.insert(ref.edge->endNode->recordId);
    }
  };
  for (const auto& feature : cell.children) {
    if (const auto* area = dynamic_cast<const CArea*>(feature.get())) {
      for (const auto& ring : area->rings) useEdges(ring);
    } else if (const auto* line = dynamic_cast<const CLine*>(feature.get())) {
      useEdges(line->edges);
    } else if (const auto* point = dynamic_cast<const CPoint*>(feature.get()); point && point->node) {
      (point->node->kind == NodeIsolated ? isolated : connected).insert(point->node->recordId);
    }
  }
  // Runs after the features are final, because the sets must name each record that a remaining
  // feature still points to.
  std::erase_if(cell.edges, [&](const auto& entry) { return !edges.contains(entry.second.recordId); });
  std::erase_if(cell.connectedNodes, [&](const auto& entry) { return !connected.contains(entry.second.recordId); });
  std::erase_if(cell.isolatedNodes, [&](const auto& entry) { return !isolated.contains(entry.second.recordId); });

  // 7.
  cell.CrossReferenceEdges();
}

}  // namespace Vyk::S57
