#pragma once
// Delaunay triangulation of points in the plane, the one place the program calls the
// triangulation library (CGAL). Points at the same x, y make one vertex: the one with the
// lowest index stands for all of them. Triangles come out counter-clockwise, as indices of the
// caller's points.
//
// Over it: a small handle interface that triangulates a buffer of 64-byte sounding records
// (skipping those the flag filter selects out), and two helpers that give the triangles as
// input record indices, the mean side length and the records' vertex normals. The point
// buffer's 3-D mesh and the surrounding polygon both triangulate through TriangulateDelaunay.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "MelvoPoint.h"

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

// --- handle interface over sounding records ------------------------------------------------------
// Every function takes the handle first and answers kTriangulationOk on success, 0 when the
// handle is null (or, for Run, when no records were given).
constexpr uint32_t kTriangulationOk = 0xFFFFFFFFu;

// Where a handle's output lives when the caller owns it: the handle writes into the pool's
// arrays, which outlive the handle.
struct sTriangulationPool {
  std::vector<int32_t> triangles;   // 1-based output vertex numbers, three per triangle
  std::vector<int32_t> vertexMap;   // input record index of output vertex k at [k - 1]
  std::vector<double> coordinates;  // x, y of output vertex k at [2(k - 1)], [2(k - 1) + 1]
};

struct TriangulationHandle;

// A new handle, all fields empty; freed with TriangulationFree.
TriangulationHandle* TriangulationCreate();
// The records to triangulate (not copied: they must outlive the run).
uint32_t TriangulationSetRecords(TriangulationHandle* handle, const sMelvoPoint* records, int32_t count);
// Positions to use instead of the records' own: x, y pairs, one per record (null: the records').
// `attributes` is kept for the triangulator's interface and not read.
uint32_t TriangulationSetInput(TriangulationHandle* handle, const double* positions, const double* attributes);
// Records whose flag word, masked, differs from `value` are skipped.
uint32_t TriangulationSetFlagFilter(TriangulationHandle* handle, uint32_t value, uint32_t mask);
// A caller-owned pool for the output (null: the handle owns it).
uint32_t TriangulationSetPool(TriangulationHandle* handle, sTriangulationPool* pool);
// Triangulates the records that pass the filter. Fewer than three of them, or all on one line,
// give no triangles and success.
uint32_t TriangulationRun(TriangulationHandle* handle);
// The triangles (count, 1-based vertex triples) and the map from output vertex to record.
uint32_t TriangulationGetTriangles(TriangulationHandle* handle, int32_t* count, const int32_t** triangles,
                                   const int32_t** vertexMap);
// The output vertices: count and x, y pairs.
uint32_t TriangulationGetVertices(TriangulationHandle* handle, int32_t* count, const double** coordinates);
uint32_t TriangulationFree(TriangulationHandle* handle);

// --- helpers ---------------------------------------------------------------------------------------
// Triangulates sounding records with a handle of its own. Records with a bit of the flag mask
// set are skipped unless every record is included.
class CRecordTriangulation {
 public:
  CRecordTriangulation();
  ~CRecordTriangulation();
  CRecordTriangulation(const CRecordTriangulation&) = delete;
  CRecordTriangulation& operator=(const CRecordTriangulation&) = delete;

  bool includeAll = false;
  uint32_t flagMask = 1;
  sTriangulationPool* pool = nullptr;

  // False for fewer than 3 records or a failed step; true with no triangles when fewer than 3
  // records pass the mask.
  bool TriangulateRecords(const sMelvoPoint* records, int32_t count, int32_t& triangleCount);
  // The triangles as input record indices, with the mean side length, and the records' unit
  // vertex normals written. Nothing (no triangles, mean 0, records untouched) for 4 records or
  // fewer; false only when the triangulation fails.
  bool TriangulateWithNormals(sMelvoPoint* records, int32_t count, int32_t& triangleCount, double& meanSide,
                              std::vector<sMelvoTriangle>& triangles);

 private:
  TriangulationHandle* m_handle;
};

// Sets every record's normal to the normalised sum of the cross products (b - a) x (c - a) of
// the triangles (a, b, c) it belongs to, in 32-bit floats; records in no triangle, or whose sum
// is zero, get a zero normal.
void ComputeVertexNormals(sMelvoPoint* records, int32_t count, const sMelvoTriangle* triangles, std::size_t triangleCount);

}  // namespace Vyk
