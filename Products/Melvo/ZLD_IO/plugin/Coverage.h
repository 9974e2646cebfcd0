#pragma once
// Coverage of a KVD file: per system and transducer one convex polygon around the outermost
// footprints of all its pings, built incrementally.
//
// A hull begins with its first three distinct points; their centroid becomes the centre, fixed
// from then on, and the vertices are kept ordered by their angle about it (counter-clockwise,
// x east, y north). A new point either lies inside (or on the edge it faces) and is dropped, or
// replaces the stretch of the hull it can see. Points that are not finite are dropped: a NaN
// angle would break the ordering. The walks over the vertices are bounded by their count, so a
// hull begun on collinear points cannot loop.

#include <cstdint>
#include <map>
#include <vector>

#include "CoverageContainer.h"
#include "IProgress.h"

namespace Vyk::KVD2 {

class CKVD;
class CPing;
class CSystem;

struct sHullPoint {
  double x = 0.0;
  double y = 0.0;
};

sHullPoint OffsetPoint(double dx, double dy, const sHullPoint& p);
sHullPoint ScalePoint(double x, double y, int n);

class CoverageHull {
 public:
  void AddPoint(double x, double y);
  bool HasBegun() const { return !m_vertices.empty(); }
  // The vertices in ascending angle order (empty before the hull has begun).
  CoveragePolygon Vertices() const;
  const sHullPoint& Centre() const { return m_centre; }

 private:
  struct sVertex {
    double x;
    double y;
  };
  using VertexMap = std::map<double, sVertex>;  // by angle
  double AngleOf(double x, double y) const;
  VertexMap::iterator Next(VertexMap::iterator it);
  VertexMap::iterator Prev(VertexMap::iterator it);

  VertexMap m_vertices;
  sHullPoint m_centre;
  std::vector<sHullPoint> m_seeds;
};

class CoverageHullSet {
 public:
  // Every ping of every transducer of the covered systems, one progress report per ping
  // ("Processing ping n of T", title "Determining coverage").
  void AddPings(const std::vector<const CSystem*>& systems, IProgress& progress);
  void AddPings(const CKVD& model, IProgress& progress);
  // The two outermost footprints of a valid ping; a single-beam ping is widened 0.5 across the
  // track either side, at the ping's heading.
  void AddPing(int32_t systemID, int32_t transducerID, const CPing& ping);
  // Every hull, by ascending system and transducer ID, into the container, each passed to the
  // reducer.
  void FillContainer(CKVDCoverageContainer& container, IKVDCoverageReducer& reducer) const;

  const std::map<int32_t, std::map<int32_t, CoverageHull>>& Hulls() const { return m_hulls; }

 private:
  std::map<int32_t, std::map<int32_t, CoverageHull>> m_hulls;
};

// Completes the model's recording history item (when it has none) and its along-line distance
// range, then, when its coverage container is empty, computes the coverage of every covered
// system and transducer; a non-empty result becomes the model's coverage and the fixes take
// their positions from the first reference-node definition. Existing coverage is kept.
void DetermineCoverage(CKVD& model);

}  // namespace Vyk::KVD2
