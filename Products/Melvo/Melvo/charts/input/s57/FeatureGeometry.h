#pragma once
// The visitors that belong to the feature model (edge cross-reference, re-seating after a copy)
// and the walks that turn the edge references of lines and areas into point lists and rings of
// the CAD primitives.
//
// A walk follows the references in order: a forward reference contributes its start node and
// its interior points, any other orientation its end node and the interior points reversed.
// Consecutive references must chain (the node where one ends is the node record where the next
// begins). A ring does not repeat its first point; a line ends with its final node. A missing
// node or a break in the chain makes the walk return false; the points appended so far stay.
// Only chaining is checked: a ring whose last reference does not return to its first node still
// succeeds.

#include <cstddef>
#include <vector>

#include "Cell.h"
#include "FeatureVisitor.h"
#include "Features.h"
#include "Primitives.h"

namespace Vyk::S57 {

// Appends the line or area, once per reference, to the users list of every edge it references.
class CEdgeXRef : public CFeatureVisitor {
 public:
  void Visit(CArea& area) override;
  void Visit(CLine& line) override;
  void operator()(const CFeatureEdge& reference, CFeature* feature) const;
  using CFeatureVisitor::Visit;
};

// After a cell copy: points each point, line and area at the target cell's records of the same
// record ids (a record missing there is created empty).
class ReseatFeature : public CFeatureVisitor {
 public:
  explicit ReseatFeature(CCell& target) : m_target(&target) {}
  void Visit(CArea& area) override;
  void Visit(CLine& line) override;
  void Visit(CPoint& point) override;
  using CFeatureVisitor::Visit;

 private:
  CCell* m_target;
};

// The walk itself: appends to points.
bool WalkEdges(const EdgeReferences& references, bool closed, std::vector<Cad::Point>& points);

// Appends the line's points (open walk).
bool BuildLinePoints(const CLine& line, std::vector<Cad::Point>& points);
bool BuildLinePoints(const CLine& line, Cad::CLine& primitive);
bool BuildLinePoints(const CLine& line, Cad::CPolygon& primitive);
// Appends the points of ring `ring` (closed walk); false, appending nothing, when there is no
// such ring.
bool BuildAreaRingPoints(const CArea& area, std::vector<Cad::Point>& points, std::size_t ring);
bool BuildAreaRingPoints(const CArea& area, Cad::CLine& primitive, std::size_t ring);
bool BuildAreaRingPoints(const CArea& area, Cad::CPolygon& primitive, std::size_t ring);
// Replaces the CAD area's rings by the area's rings, empty rings included. True when every
// ring could be built (true for an area without rings).
bool BuildCadArea(const CArea& area, Cad::CArea& target);
// Replaces the area set's rings by the area's rings, every ring after the first marked as a
// hole. An empty ring is skipped once the set has a ring. True when every ring could be built.
bool BuildCadPolygon(const CArea& area, Cad::CAreaSet& target);

}  // namespace Vyk::S57
