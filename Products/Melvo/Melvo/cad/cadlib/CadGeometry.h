#pragma once
// The clipped copy of a drawing: what the CAD overlay draws instead of the drawing itself. Every
// visible primitive of every visible layer is cut to each visible area (area sets in the
// drawing's world coordinates); the source primitives are never changed. A rebuild cuts again;
// between rebuilds only the attribute maps are refreshed from the sources, so that style edits
// show without cutting.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Primitives.h"

namespace Vyk::CadLib {

class CCadFile;

class CCadGeometry {
 public:
  // Source primitive (a primitive of the drawing, not owned) to its clipped primitives (owned).
  // The pieces of one source keep the order in which they were made.
  using ClippedLayer = std::multimap<const Cad::CPrimitive*, std::unique_ptr<Cad::CPrimitive>>;

  CCadGeometry() = default;
  // The clipped primitives refer to the primitives of one drawing: never copied.
  CCadGeometry(const CCadGeometry&) = delete;
  CCadGeometry& operator=(const CCadGeometry&) = delete;
  CCadGeometry(CCadGeometry&&) noexcept = default;
  CCadGeometry& operator=(CCadGeometry&&) noexcept = default;
  virtual ~CCadGeometry() = default;

  // Rebuild with recompute, else RefreshAttributes.
  void Update(const CCadFile& file, bool recompute);
  // Clears, then cuts every visible primitive of every visible layer to each visible area in
  // turn. A drawing whose metadata sets the visible code to 0 shows nothing; a layer or a
  // primitive is left out when its own map sets it to anything but 1.
  void Rebuild(const CCadFile& file);
  // Replaces every clipped primitive's attribute map by a copy of its source's.
  void RefreshAttributes();
  // Deletes every clipped primitive and empties both map levels.
  void Clear() { clippedLayers.clear(); }

  // Cutting by type, each adding under the source what of it lies in `area` (boundary inside).
  // Polygons and single areas are not clipped: they have no clipped copy.
  static void ClipCollection(const Cad::CAreaSet& area, const Cad::CPrimitiveCollection& collection, ClippedLayer& target);
  // A waypoint without items as a plain point; with items kept whole (a copy with its items)
  // when the box around its largest range ring meets the area, even when it lies outside.
  static void ClipWaypoint(const Cad::CAreaSet& area, const CWaypoint& waypoint, ClippedLayer& target);
  static void ClipPoint(const Cad::CAreaSet& area, const Cad::CPoint& point, ClippedLayer& target);
  // One line per piece inside the area.
  static void ClipLine(const Cad::CAreaSet& area, const Cad::CLine& line, ClippedLayer& target);
  // One area set holding the intersection, nothing when it is empty.
  static void ClipAreaSet(const Cad::CAreaSet& area, const Cad::CAreaSet& set, ClippedLayer& target);

  // The areas last handed in by CCadFile::ClipToArea.
  std::vector<Cad::CAreaSet> visibleAreas;
  // Layer identifier to its clipped layer.
  std::map<int32_t, ClippedLayer> clippedLayers;
};

}  // namespace Vyk::CadLib
