/*
 * Builds a Delaunay triangulation by inserting the points one at a time in a spatially sorted
 * order, then copies out its finite faces as index triples. Each vertex carries the index of a
 * caller's point, which is how the triangles refer back to the input after the sort. The progress
 * callback is asked between the stages and at intervals during insertion.
 */
#include "Triangulation.h"

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#include <CGAL/spatial_sort.h>

#include <algorithm>

namespace Vyk {

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using VertexBase = CGAL::Triangulation_vertex_base_with_info_2<int32_t, Kernel>;
using DataStructure = CGAL::Triangulation_data_structure_2<VertexBase>;
using Delaunay = CGAL::Delaunay_triangulation_2<Kernel, DataStructure>;

// Orders the points along a space-filling curve, as CGAL's own bulk insertion does, so each
// point is found from the one before.
struct sSortTraits {
  using Point_2 = sTriangulationPoint;
  struct Less_x_2 {
    bool operator()(const Point_2& a, const Point_2& b) const { return a.x < b.x; }
  };
  struct Less_y_2 {
    bool operator()(const Point_2& a, const Point_2& b) const { return a.y < b.y; }
  };
  Less_x_2 less_x_2_object() const { return {}; }
  Less_y_2 less_y_2_object() const { return {}; }
};

// Points inserted between two looks at the progress callback.
constexpr std::size_t kInsertStep = 1u << 16;

}  // namespace

bool TriangulateDelaunay(std::vector<sTriangulationPoint>& points, std::vector<TriangleIndices>& triangles,
                         const TriangulationProgress& progress) {
  triangles.clear();
  auto report = [&](int percent) { return !progress || progress(percent); };
  if (points.size() < 3) return report(100);

  // Sorts whole records, so each index stays with its coordinates.
  CGAL::spatial_sort(points.begin(), points.end(), sSortTraits());
  if (!report(5)) return false;

  Delaunay triangulation;
  Delaunay::Face_handle hint;
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < n; ++i) {
    const sTriangulationPoint& p = points[i];
    const std::size_t before = triangulation.number_of_vertices();
    const Delaunay::Vertex_handle v = triangulation.insert(Delaunay::Point(p.x, p.y), hint);
    // An unchanged vertex count means the point fell on an existing vertex. Taking the minimum
    // makes the result independent of the sort: indices 7 and 3 at one place give 3 in either
    // order.
    if (triangulation.number_of_vertices() != before) v->info() = p.index;
    else v->info() = std::min(v->info(), p.index);  // a point already there
    // The next point lies close by, so the search for it starts at a face of this vertex.
    hint = v->face();
    // Insertion covers 5 to 90 percent: with 131072 points the first report is 5 + 42 = 47.
    if ((i + 1) % kInsertStep == 0 && !report(5 + static_cast<int>(85.0 * (i + 1) / n))) return false;
  }
  if (!report(90)) return false;

  triangles.reserve(triangulation.number_of_faces());
  // Finite faces leave out those joined to CGAL's infinite vertex, which has no caller's index.
  for (auto f = triangulation.finite_faces_begin(); f != triangulation.finite_faces_end(); ++f) {
    triangles.push_back({f->vertex(0)->info(), f->vertex(1)->info(), f->vertex(2)->info()});
  }
  return report(100);
}

}  // namespace Vyk
