#pragma once
// Delaunay triangulation of points in the plane, the one place the program calls the
// triangulation library (CGAL). Points at the same x, y make one vertex: the one with the
// lowest index stands for all of them. Triangles come out counter-clockwise, as indices of the
// caller's points.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace Vyk {

struct sTriangulationPoint {
  double x, y;
  int32_t index;  // the caller's index of the point
};

using TriangleIndices = std::array<int32_t, 3>;

// Called between steps with the percentage done; false stops the triangulation.
using TriangulationProgress = std::function<bool(int percent)>;

// Triangulates `points` (reordered on the way) into `triangles`. False when the progress
// callback asked to stop; `triangles` is then empty. Fewer than three points, or points all on
// one line, give no triangles.
bool TriangulateDelaunay(std::vector<sTriangulationPoint>& points, std::vector<TriangleIndices>& triangles,
                         const TriangulationProgress& progress = {});

}  // namespace Vyk
