#pragma once
// The terrain models of the engine: a constrained Delaunay triangulation (CGAL) of a layer's
// points with its lines as constraints; faces outside the model (beyond the hull, or dropped for
// a long side or a wide angle) are marked. Exposed for the tests and the benchmark, which compare
// the engine's answers with CGAL's own location on the same triangulation.

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Toolpak.h"

namespace Vyk::Toolpak {

struct sDtmVertex {
  int32_t point = 0;  // the point number
  double z = 0.0;
};

using DtmKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using DtmVertexBase = CGAL::Triangulation_vertex_base_with_info_2<sDtmVertex, DtmKernel>;
using DtmFaceInfoBase = CGAL::Triangulation_face_base_with_info_2<bool, DtmKernel>;
using DtmFaceBase = CGAL::Constrained_triangulation_face_base_2<DtmKernel, DtmFaceInfoBase>;
using DtmDataStructure = CGAL::Triangulation_data_structure_2<DtmVertexBase, DtmFaceBase>;
using DtmTriangulation = CGAL::Constrained_Delaunay_triangulation_2<DtmKernel, DtmDataStructure, CGAL::Exact_predicates_tag>;

struct sDtmModel {
  DtmTriangulation triangulation;  // face info: the face belongs to the model
  // Where a search starts: a grid of about one cell per vertex over the vertices' extent, each
  // cell holding a vertex in or near it, so that a location walks a few faces only.
  std::vector<DtmTriangulation::Vertex_handle> grid;
  double minX = 0.0, minY = 0.0, cell = 1.0;
  int columns = 0, rows = 0;
  void BuildGrid();
  DtmTriangulation::Face_handle Hint(double x, double y) const;
};

// The model linked to the handle in the context, null when none.
sDtmModel* TM_DtmModel(TM_CONTEXT c, int handle);

// The plane through the face's three corners at (x, y).
double DtmPlaneHeight(const DtmTriangulation::Face_handle& face, double x, double y);

}  // namespace Vyk::Toolpak
