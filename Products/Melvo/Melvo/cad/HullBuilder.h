#pragma once
// The surrounding polygon of a survey: the outline of the area its soundings cover, a concave
// hull whose edges never bridge gaps wider than a link distance, with holes where the data
// leave holes. The survey is read rectangle by rectangle (cut from the count grid, grown so
// neighbours overlap), each rectangle's unflagged soundings are triangulated (Delaunay),
// triangles with a side longer than the link distance are dropped, and the outline of the rest
// is chained into rings, freed of self-crossings and united into the accumulated area.
// FinishHull splits, optionally simplifies and cleans the accumulated area. (The document's
// command knows these two steps as building and simplifying the surrounding polygon.)

#include <cstdint>
#include <utility>
#include <vector>

#include "MelvoPoint.h"
#include "Primitives.h"

class IProgress;
namespace VYK::ZLD2 {
class CZLD;
}

namespace Vyk {
class CVYKGrid;
}

namespace Vyk::Cad {

// Chains the outline of the triangles whose sides are all within the link distance.
class HullEdgeChainer {
 public:
  HullEdgeChainer(const sMelvoPoint* records, int32_t count, const std::vector<sMelvoTriangle>& triangles);
  // Rings of record indices; a ring that closes ends with its start vertex repeated.
  const std::vector<std::vector<int32_t>>& Chain(double linkDistance);

 private:
  struct sBoundaryEdge {
    int32_t first, second;
    bool used;
  };
  // The first unused boundary edge listed under the vertex, or -1.
  int32_t NextFree(int32_t vertex);

  const sMelvoPoint* m_records;
  int32_t m_count;
  const std::vector<sMelvoTriangle>& m_triangles;
  std::vector<sBoundaryEdge> m_edges;
  std::vector<std::vector<int32_t>> m_incident;  // boundary edges per vertex, in edge order
  std::vector<std::size_t> m_cursor;             // per vertex: edges before it are used
  std::vector<std::vector<int32_t>> m_rings;
};

// Splits every ring of the set (rings appended on the way included) at its crossings until none
// is left: at the first crossing X of segments i and j, the loop X, p[i+1] .. p[j] becomes a ring
// of its own and the ring goes on p[0] .. p[i], X, p[j+1] ...
void SplitSelfCrossings(CAreaSet& set);

class HullBuilder {
 public:
  // Whether the count grid is open and counts at least one sounding.
  static bool GridHasData(CVYKGrid& grid);
  // Appends the outline of the survey's unflagged soundings to the accumulated area. False
  // (nothing added) when the count grid holds no data. With `automatic`, the link distance of a
  // rectangle is 5 x its mean triangle side, never below 5 count-grid cells.
  bool CalculateHull(CVYKGrid& grid, VYK::ZLD2::CZLD& model, double linkDistance, bool automatic, int maximumPoints,
                     IProgress* progress);
  // Fills the result from the accumulated area: one area set per outer ring with its holes,
  // outer rings counter-clockwise, holes clockwise. An optimise tolerance above 0 simplifies
  // the rings (enclosing the soundings); the merge tolerance joins vertices closer than it.
  void FinishHull(double optimiseTolerance, double mergeTolerance);

  const CAreaSet& Accumulated() const { return m_area; }
  const std::vector<CAreaSet>& Result() const { return m_result; }
  // The link distance the last rectangle used (tests).
  double LastLinkDistance() const { return m_lastLinkDistance; }
  // The number of rectangles the last CalculateHull read (tests).
  int RectangleCount() const { return m_rectangleCount; }

  // Adds the chained rings of one rectangle's records to the accumulated area.
  void AddRings(const sMelvoPoint* records, const std::vector<std::vector<int32_t>>& rings);

 private:
  CAreaSet m_area;
  std::vector<CAreaSet> m_result;
  double m_lastLinkDistance = 0.0;
  int m_rectangleCount = 0;
};

}  // namespace Vyk::Cad
