/*
 * Turns scattered points into Delaunay triangles, and survey records into triangles, a mean side
 * length and vertex normals. TriangulateDelaunay does the geometry; the caller's index travels
 * with each point through the sort into its mesh vertex, so faces come back as indices. Over it, a
 * handle holds borrowed inputs and the output arrays: setters first, then TriangulationRun, which
 * filters the records and renumbers the vertices in use, then the getters, which hand out pointers
 * into those arrays. CRecordTriangulation drives one handle through that sequence and maps vertex
 * numbers back to record indices before the normals are computed.
 */
#include "Triangulation.h"

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#include <CGAL/spatial_sort.h>

#include <algorithm>
#include <cmath>
#include <new>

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
  // The four members below are what spatial_sort asks of its traits; with them it sorts the
  // caller's structs directly, index included, and no CGAL points are built for the sort.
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

  // Reorders the caller's vector, so from here on a point's place in it says nothing; only its
  // index field still identifies it.
  CGAL::spatial_sort(points.begin(), points.end(), sSortTraits());
  if (!report(5)) return false;

  Delaunay triangulation;
  Delaunay::Face_handle hint;
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < n; ++i) {
    const sTriangulationPoint& p = points[i];
    // insert returns the existing vertex when the position is taken, so an unchanged vertex count
    // marks a duplicate. The sort does not follow the indices, hence the minimum: index 7 and
    // later 3 at one place leave 3.
    const std::size_t before = triangulation.number_of_vertices();
    const Delaunay::Vertex_handle v = triangulation.insert(Delaunay::Point(p.x, p.y), hint);
    if (triangulation.number_of_vertices() != before) v->info() = p.index;
    else v->info() = std::min(v->info(), p.index);  // a point already there
    // A face at the vertex just placed starts the search for the next point, which the sort has
    // put nearby.
    hint = v->face();
    // Insertion fills the range from 5 to 90 percent. With 131072 points the first look, after
    // 65536, reports 5 + 42 = 47.
    if ((i + 1) % kInsertStep == 0 && !report(5 + static_cast<int>(85.0 * (i + 1) / n))) return false;
  }
  if (!report(90)) return false;

  triangles.reserve(triangulation.number_of_faces());
  // Finite faces leave out those joined to CGAL's infinite vertex; points all on one line have no
  // finite face, so the loop then does nothing.
  for (auto f = triangulation.finite_faces_begin(); f != triangulation.finite_faces_end(); ++f) {
    triangles.push_back({f->vertex(0)->info(), f->vertex(1)->info(), f->vertex(2)->info()});
  }
  return report(100);
}

// --- handle interface ------------------------------------------------------------------------------

struct TriangulationHandle {
  // Borrowed, like positions: the handle keeps the pointer and Run reads through it.
  const sMelvoPoint* records = nullptr;
  int32_t count = 0;
  const double* positions = nullptr;
  const double* attributes = nullptr;
  // A zero mask makes both sides of the filter test zero, so a new handle lets every record pass.
  uint32_t filterValue = 0, filterMask = 0;
  sTriangulationPool* pool = nullptr;
  sTriangulationPool own;  // the output when no pool is given
  // Decided anew at each call, so the pool must stay the same between the run and the getters, or
  // they read other arrays than the run filled.
  sTriangulationPool& Output() { return pool ? *pool : own; }
};

TriangulationHandle* TriangulationCreate() { return new (std::nothrow) TriangulationHandle(); }

uint32_t TriangulationSetRecords(TriangulationHandle* handle, const sMelvoPoint* records, int32_t count) {
  if (!handle) return 0;
  handle->records = records;
  // A negative count is stored as zero, which Run accepts even with null records and answers with
  // empty output.
  handle->count = count > 0 ? count : 0;
  return kTriangulationOk;
}

uint32_t TriangulationSetInput(TriangulationHandle* handle, const double* positions, const double* attributes) {
  if (!handle) return 0;
  handle->positions = positions;
  handle->attributes = attributes;
  return kTriangulationOk;
}

uint32_t TriangulationSetFlagFilter(TriangulationHandle* handle, uint32_t value, uint32_t mask) {
  if (!handle) return 0;
  handle->filterValue = value;
  handle->filterMask = mask;
  return kTriangulationOk;
}

uint32_t TriangulationSetPool(TriangulationHandle* handle, sTriangulationPool* pool) {
  if (!handle) return 0;
  handle->pool = pool;
  return kTriangulationOk;
}

// Clears the output, collects the records that pass the filter, triangulates them and renumbers
// the vertices. Earlier pointers from the getters must not be used after this call, as the arrays
// are refilled.
uint32_t TriangulationRun(TriangulationHandle* handle) {
  if (!handle || (!handle->records && handle->count > 0)) return 0;
  sTriangulationPool& out = handle->Output();
  out.triangles.clear();
  out.vertexMap.clear();
  out.coordinates.clear();
  std::vector<sTriangulationPoint> points;
  points.reserve(static_cast<std::size_t>(handle->count));
  for (int32_t i = 0; i < handle->count; ++i) {
    const sMelvoPoint& r = handle->records[i];
    // The value is masked as well, so bits of it outside the mask cannot make every record fail.
    if ((r.flags & handle->filterMask) != (handle->filterValue & handle->filterMask)) continue;
    // The index is that of the record, not of the filtered list, so results can be traced to the
    // input without a second table.
    if (handle->positions) points.push_back({handle->positions[2 * i], handle->positions[2 * i + 1], i});
    else points.push_back({r.x, r.y, i});
  }
  std::vector<TriangleIndices> made;
  // No progress callback is passed, so the run cannot be stopped and the result needs no check.
  TriangulateDelaunay(points, made);
  // Output vertices are the records that some triangle uses, numbered from 1 in record order.
  std::vector<int32_t> number(static_cast<std::size_t>(handle->count), 0);
  for (const TriangleIndices& t : made)
    for (int32_t r : t) number[static_cast<std::size_t>(r)] = 1;
  // Replaces the marks by numbers. If triangles use records 0, 2 and 3 of four, vertexMap becomes
  // 0, 2, 3 and number becomes 1, 0, 2, 3, so a triangle of records 0, 2, 3 is written as 1, 2, 3.
  for (int32_t i = 0; i < handle->count; ++i) {
    if (!number[static_cast<std::size_t>(i)]) continue;
    out.vertexMap.push_back(i);
    number[static_cast<std::size_t>(i)] = static_cast<int32_t>(out.vertexMap.size());
    out.coordinates.push_back(handle->positions ? handle->positions[2 * i] : handle->records[i].x);
    out.coordinates.push_back(handle->positions ? handle->positions[2 * i + 1] : handle->records[i].y);
  }
  out.triangles.reserve(3 * made.size());
  for (const TriangleIndices& t : made)
    for (int32_t r : t) out.triangles.push_back(number[static_cast<std::size_t>(r)]);
  return kTriangulationOk;
}

uint32_t TriangulationGetTriangles(TriangulationHandle* handle, int32_t* count, const int32_t** triangles,
                                   const int32_t** vertexMap) {
  // The pointers lead straight into the output arrays and hold until the next run or, when the
  // handle owns the arrays, until it is freed.
  if (!handle) return 0;
  const sTriangulationPool& out = handle->Output();
  if (count) *count = static_cast<int32_t>(out.triangles.size() / 3);
  if (triangles) *triangles = out.triangles.data();
  if (vertexMap) *vertexMap = out.vertexMap.data();
  return kTriangulationOk;
}

uint32_t TriangulationGetVertices(TriangulationHandle* handle, int32_t* count, const double** coordinates) {
  if (!handle) return 0;
  const sTriangulationPool& out = handle->Output();
  if (count) *count = static_cast<int32_t>(out.vertexMap.size());
  if (coordinates) *coordinates = out.coordinates.data();
  return kTriangulationOk;
}

uint32_t TriangulationFree(TriangulationHandle* handle) {
  if (!handle) return 0;
  delete handle;
  return kTriangulationOk;
}

// --- helpers ---------------------------------------------------------------------------------------

CRecordTriangulation::CRecordTriangulation() : m_handle(TriangulationCreate()) {}
// The handle may be null if its allocation failed; the free then answers 0 and does nothing.
CRecordTriangulation::~CRecordTriangulation() { TriangulationFree(m_handle); }

bool CRecordTriangulation::TriangulateRecords(const sMelvoPoint* records, int32_t count, int32_t& triangleCount) {
  triangleCount = 0;
  if (count < 3 || !records) return false;
  if (!includeAll) {
    int32_t remaining = count;
    // Counts what the filter would leave, so too small a set is answered without a run. The
    // handle's arrays then keep the output of an earlier run, and callers must go by
    // triangleCount.
    for (int32_t i = 0; i < count; ++i)
      if (records[i].flags & flagMask) --remaining;
    if (remaining < 3) return true;
  }
  // Value 0 under flagMask passes records with none of the masked bits set. A null handle fails at
  // the first call, and the chain stops at the first step that answers 0.
  if (!TriangulationSetRecords(m_handle, records, count) ||
      !TriangulationSetFlagFilter(m_handle, 0, includeAll ? 0 : flagMask) || !TriangulationRun(m_handle) ||
      !TriangulationGetTriangles(m_handle, &triangleCount, nullptr, nullptr)) {
    triangleCount = 0;
    return false;
  }
  return true;
}

bool CRecordTriangulation::TriangulateWithNormals(sMelvoPoint* records, int32_t count, int32_t& triangleCount,
                                                  double& meanSide, std::vector<sMelvoTriangle>& triangles) {
  triangleCount = 0;
  meanSide = 0.0;
  triangles.clear();
  if (count <= 4) return true;
  // Must come before the run, which chooses its output arrays through Output().
  TriangulationSetPool(m_handle, pool);
  if (!TriangulateRecords(records, count, triangleCount)) return false;
  const int32_t* vertexNumbers = nullptr;
  const int32_t* vertexMap = nullptr;
  const double* xy = nullptr;
  int32_t vertexCount = 0;
  // Skipped without triangles, because TriangulateRecords may have returned before any run and the
  // arrays could be old.
  if (triangleCount > 0 && (!TriangulationGetTriangles(m_handle, &triangleCount, &vertexNumbers, &vertexMap) ||
                            !TriangulationGetVertices(m_handle, &vertexCount, &xy))) {
    triangleCount = 0;
    return false;
  }
  triangles.resize(static_cast<std::size_t>(triangleCount));
  // Sums sides per triangle, so a side shared by two counts twice. A unit square cut by its
  // diagonal gives (4 + 2 x 1.414) / 6, about 1.138.
  double total = 0.0;
  for (int32_t t = 0; t < triangleCount; ++t) {
    const int32_t* v = vertexNumbers + 3 * t;
    // Vertex numbers start at 1, so 1 is taken off for both the coordinate pairs and vertexMap.
    const double* p[3] = {xy + 2 * (v[0] - 1), xy + 2 * (v[1] - 1), xy + 2 * (v[2] - 1)};
    for (int k = 0; k < 3; ++k) {
      const double* a = p[k];
      const double* b = p[(k + 1) % 3];
      total += std::hypot(b[0] - a[0], b[1] - a[1]);
    }
    triangles[static_cast<std::size_t>(t)] = {vertexMap[v[0] - 1], vertexMap[v[1] - 1], vertexMap[v[2] - 1]};
  }
  // With no triangle there is no side to average.
  meanSide = triangleCount > 0 ? total / (3.0 * triangleCount) : 0.0;
  // Also called with no triangles, which clears the normals of all the records.
  ComputeVertexNormals(records, count, triangles.data(), triangles.size());
  return true;
}

void ComputeVertexNormals(sMelvoPoint* records, int32_t count, const sMelvoTriangle* triangles,
                          std::size_t triangleCount) {
  // Clearing comes first because the triangles add to these fields; old values would otherwise mix
  // into the sums.
  for (int32_t i = 0; i < count; ++i) records[i].normal[0] = records[i].normal[1] = records[i].normal[2] = 0.0f;
  for (std::size_t t = 0; t < triangleCount; ++t) {
    sMelvoPoint& a = records[triangles[t].a];
    sMelvoPoint& b = records[triangles[t].b];
    sMelvoPoint& c = records[triangles[t].c];
    // Differences in doubles first: survey coordinates are too large for floats.
    const float bx = static_cast<float>(b.x - a.x), by = static_cast<float>(b.y - a.y), bz = static_cast<float>(b.z - a.z);
    const float cx = static_cast<float>(c.x - a.x), cy = static_cast<float>(c.y - a.y), cz = static_cast<float>(c.z - a.z);
    // The length is twice the triangle's area, so larger triangles weigh more in a vertex's sum.
    // For a = (0,0,0), b = (1,0,0), c = (0,1,0) it is (0,0,1): counter-clockwise triangles point
    // up.
    const float n[3] = {by * cz - bz * cy, cx * bz - bx * cz, cy * bx - by * cx};
    for (sMelvoPoint* r : {&a, &b, &c})
      for (int k = 0; k < 3; ++k) r->normal[k] += n[k];
  }
  for (int32_t i = 0; i < count; ++i) {
    float* n = records[i].normal;
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A zero sum stays zero; dividing by its length would give NaN.
    if (length > 0.0f)
      for (int k = 0; k < 3; ++k) n[k] /= length;
  }
}

}  // namespace Vyk
