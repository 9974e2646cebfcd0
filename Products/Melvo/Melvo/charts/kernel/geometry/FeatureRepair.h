#pragma once
// Repair of the topology of a chart cell before it is first drawn or merged. Cells arrive with
// edges that lack a start or end node, lines whose edges are out of order or do not connect,
// areas whose boundary edges sit in the wrong ring, do not close, touch themselves or run the
// wrong way, and points without a node. FixCellGeometry mends the spatial records, then runs the
// feature fixer over every feature; what cannot be mended is removed (edges, points) or emptied
// (areas). Every repair is posted to the notifier under a fixed key with the record identifier
// as its argument:
//   "TABRIN_EDGE_NO_STARTNODE", "TABRIN_EDGE_NO_ENDNODE", "TABRIN_EDGE_WAS_REMOVED" (edge id),
//   "TABRIN_POINT_FEATURE_NO_GEOMETRY", "TABRIN_LINE_FEATURE_FIXED_GEOMETRY",
//   "TABRIN_AREA_FEATURE_FIXED_GEOMETRY", "TABRIN_AREA_FEATURE_INCORRECT_GEOMETRY" (errors,
//   feature id), and "TABRIN_FEATURE_INSERTED" (kernel information, the new feature's id).
// After the repair an area's exterior ring runs clockwise and its holes anticlockwise (chart x
// east, y north), and a line is one chain of edges.

#include <memory>
#include <vector>

#include "Cell.h"
#include "FeatureVisitor.h"
#include "Features.h"

namespace Vyk {

// The start node of a reference (the edge's start for orientation 1, else its end: a null
// orientation walks the edge backwards, as the feature geometry does) and its end.
S57::NodeRecord* ReferenceStart(const S57::CFeatureEdge& reference);
S57::NodeRecord* ReferenceEnd(const S57::CFeatureEdge& reference);

// True when some node is the start or end of more than two edges of the list, not counting
// degenerate edges (start node equal to end node and no interior points).
bool HasNodeOfDegreeAboveTwo(const S57::EdgeReferences& references);

// Repairs the lines and areas it visits whose assembled flag is clear, and sets the flag. A
// line that falls apart into several chains keeps the first; the rest go into a new feature
// (same class and attributes) that the fixer holds until the caller takes it.
class CFeatureFixer : public S57::CFeatureVisitor {
 public:
  explicit CFeatureFixer(S57::CCell& cell) : m_cell(&cell) {}

  using S57::CFeatureVisitor::Visit;
  void Visit(S57::CArea& area) override;
  void Visit(S57::CLine& line) override;

  // The features split off so far, in order; the fixer holds none afterwards.
  std::vector<std::unique_ptr<S57::CFeature>> TakeNewFeatures() { return std::move(m_newFeatures); }

 private:
  S57::CCell* m_cell;  // not owned
  std::vector<std::unique_ptr<S57::CFeature>> m_newFeatures;
};

// The whole repair of one cell; does nothing when the cell's geometry-repaired flag is set, and
// sets it.
void FixCellGeometry(S57::CCell& cell);

}  // namespace Vyk
