/*
 * Cuts the primitives of a drawing to a list of areas and keeps the resulting copies, grouped by
 * layer and keyed by the address of their source. ClipToArea stores the areas and calls Update,
 * which either cuts afresh or only copies attributes over. A fresh cut runs through areas, then
 * layers, then the primitives of each layer, where ClipCollection picks the cutting method by
 * type. The keys are plain pointers into the drawing, so its primitives must stay alive and in
 * place from a rebuild to the last refresh that follows it.
 */
#include "CadGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <variant>

#include "AreaSetBoolean.h"
#include "CadFile.h"
#include "PolylineClipping.h"
#include "RingGeometry.h"

namespace Vyk::CadLib {

using namespace Vyk::Cad;

namespace {

// Below this |cos(latitude)| a range ring's box spans every longitude.
constexpr double kPoleCosine = 1e-9;

// The visible code as a number, as drawing reads it: an integer or a float as it stands, any
// other kind as 0; nothing when the map lacks the code.
std::optional<double> VisibleValue(const CAttributes<int>& map) {
  const auto it = map.find(CadAttrVisible);
  if (it == map.end()) return std::nullopt;
  if (const auto* i = std::get_if<int32_t>(&it->second)) return *i;
  if (const auto* f = std::get_if<float>(&it->second)) return *f;
  return 0.0;
}

// Layers and primitives show only with the value 1 (or without the code).
bool Shown(const CPrimitive& primitive) {
  const auto value = VisibleValue(primitive.attributes);
  return !value || *value == 1.0;
}

// Attributes, presentation and identifier of the source onto a new primitive.
void CopyHead(const CPrimitive& source, CPrimitive& clipped) {
  clipped.attributes = source.attributes;
  clipped.presentation = source.presentation;
  clipped.identifier = source.identifier;
}

// Takes only position and head, so a waypoint passed in here loses its items.
std::unique_ptr<CPoint> PlainPoint(const CPoint& source) {
  auto point = std::make_unique<CPoint>(source.x, source.y);
  CopyHead(source, *point);
  return point;
}

}  // namespace

void CCadGeometry::Update(const CCadFile& file, bool recompute) {
  if (recompute)
    Rebuild(file);
  else
    RefreshAttributes();
}

void CCadGeometry::Rebuild(const CCadFile& file) {
  Clear();
  // Only an exact 0 hides the drawing: a 2 here still shows it, whereas a 2 on a layer or
  // primitive hides that one. Clearing comes first, so a hidden drawing leaves no old pieces
  // behind.
  if (const auto value = VisibleValue(file.metadata); value && *value == 0.0) return;
  for (const CAreaSet& area : visibleAreas)
    for (const auto& [key, layer] : file.layers) {
      if (!layer || !Shown(*layer)) continue;
      // A primitive lying in two overlapping areas is added once for each, both under the same
      // key. The index creates the layer's entry even when nothing of it falls inside.
      ClipCollection(area, *layer, clippedLayers[key]);
    }
}

void CCadGeometry::RefreshAttributes() {
  for (auto& [key, layer] : clippedLayers)
    for (auto& [source, clipped] : layer) clipped->attributes = source->attributes;
}

void CCadGeometry::ClipCollection(const CAreaSet& area, const CPrimitiveCollection& collection, ClippedLayer& target) {
  for (const auto& child : collection.children) {
    if (!child || !Shown(*child)) continue;
    // Waypoints are tested before points because a waypoint also passes as a point and would lose
    // its items there.
    if (const auto* waypoint = dynamic_cast<const CWaypoint*>(child.get()))
      ClipWaypoint(area, *waypoint, target);
    else if (const auto* point = dynamic_cast<const CPoint*>(child.get()))
      ClipPoint(area, *point, target);
    else if (const auto* line = dynamic_cast<const CLine*>(child.get()))
      ClipLine(area, *line, target);
    else if (const auto* set = dynamic_cast<const CAreaSet*>(child.get()))
      ClipAreaSet(area, *set, target);
    else if (const auto* inner = dynamic_cast<const CPrimitiveCollection*>(child.get()))
      ClipCollection(area, *inner, target);
  }
}

void CCadGeometry::ClipWaypoint(const CAreaSet& area, const CWaypoint& waypoint, ClippedLayer& target) {
  double r2 = 0.0;
  for (const auto& item : waypoint.items) {
    const double dx = item.position.x - waypoint.x, dy = item.position.y - waypoint.y;
    r2 = std::max(r2, dx * dx + dy * dy);
  }
  // Also reached when every item sits exactly on the waypoint, where the box would have no extent.
  if (r2 == 0.0) {
    if (PointInAreaSet({waypoint.x, waypoint.y}, area, false)) target.emplace(&waypoint, PlainPoint(waypoint));
    return;
  }
  const double r = std::sqrt(r2);
  // The ring's radius is in degrees of latitude; in longitude it widens with 1 / cos(latitude),
  // and near a pole the box takes in every longitude.
  const double cosine = std::cos(waypoint.y * std::numbers::pi / 180.0);
  double left = -180.0, right = 180.0;
  if (std::fabs(cosine) >= kPoleCosine) {
    // At latitude 60 with r = 1 the cosine is 0.5, so the box reaches 2 degrees east and west but
    // 1 north and south.
    const double rx = r / cosine;
    left = waypoint.x - rx;
    right = waypoint.x + rx;
  }
  CAreaSet box;
  box.rings.push_back({{{left, waypoint.y - r}, {right, waypoint.y - r}, {right, waypoint.y + r}, {left, waypoint.y + r}}, false, false});
  CAreaSet met;
  CombineAreaSets(AreaSetIntersection, area, box, met, true);
  // The intersection serves only as a yes or no; its shape is dropped.
  if (!met.rings.empty()) target.emplace(&waypoint, std::unique_ptr<CPrimitive>(waypoint.Clone()));
}

void CCadGeometry::ClipPoint(const CAreaSet& area, const CPoint& point, ClippedLayer& target) {
  if (PointInAreaSet({point.x, point.y}, area, false)) target.emplace(&point, PlainPoint(point));
}

void CCadGeometry::ClipLine(const CAreaSet& area, const CLine& line, ClippedLayer& target) {
  std::vector<std::vector<Point>> pieces;
  ClipPolylineByAreaSet(line.points, area, pieces);
  for (auto& piece : pieces) {
    auto clipped = std::make_unique<CLine>(std::move(piece));
    CopyHead(line, *clipped);
    // Equal keys are inserted behind those already there, which keeps the pieces in order along
    // the line.
    target.emplace(&line, std::move(clipped));
  }
}

void CCadGeometry::ClipAreaSet(const CAreaSet& area, const CAreaSet& set, ClippedLayer& target) {
  // Copying the whole set brings its head along without CopyHead, and gives the result an object
  // apart from the input.
  auto clipped = std::make_unique<CAreaSet>(set);
  CombineAreaSets(AreaSetIntersection, area, set, *clipped, true);
  if (!clipped->rings.empty()) target.emplace(&set, std::move(clipped));
}

void CCadFile::ClipToArea(const std::vector<CAreaSet>& areas, bool recompute) {
  // Without recompute the new areas are stored but the pieces stay cut to the former ones until
  // the next rebuild.
  geometry.visibleAreas = areas;
  geometry.Update(*this, recompute);
}

}  // namespace Vyk::CadLib
