/*
 * Builds a convex outline per system and transducer from ping footprints and stores the outlines
 * in the model. Pings are gathered from the covered systems, each yields two end points, and these
 * grow the hull kept under its two IDs. The hulls are then copied into a container and passed
 * through a reducer. A hull's centre must stay fixed once set, because the angles that key its
 * vertices are measured from it.
 */
#include "Coverage.h"

#include <cmath>
#include <deque>

#include "FormatString.h"
#include "KVD.h"
#include "KVDNodeData.h"
#include "PlaneGeometry.h"
#include "System.h"
#include "Transducer.h"

namespace Vyk::KVD2 {

namespace {
constexpr double kTwoPi = 6.283185307179586;
}

sHullPoint OffsetPoint(double dx, double dy, const sHullPoint& p) { return {p.x + dx, p.y + dy}; }

sHullPoint ScalePoint(double x, double y, int n) { return {x / n, y / n}; }

double CoverageHull::AngleOf(double x, double y) const {
  double a = std::atan2(y - m_centre.y, x - m_centre.x);
  // Folds atan2's range of -pi to pi onto one turn from 0, so map order runs once around the
  // centre: -pi/2 has floor -1 and becomes 3pi/2.
  if (a < 0.0 || a >= kTwoPi) a -= kTwoPi * std::floor(a / kTwoPi);
  return a;
}

// Next and Prev treat the map as a ring, stepping across its ends. Both need at least one vertex.
CoverageHull::VertexMap::iterator CoverageHull::Next(VertexMap::iterator it) {
  ++it;
  return it == m_vertices.end() ? m_vertices.begin() : it;
}

CoverageHull::VertexMap::iterator CoverageHull::Prev(VertexMap::iterator it) {
  if (it == m_vertices.begin()) it = m_vertices.end();
  return --it;
}

void CoverageHull::AddPoint(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  if (m_vertices.empty()) {
    for (const sHullPoint& s : m_seeds)
      if (s.x == x && s.y == y) return;
    // Two distinct points are held back until a third arrives. Seeds (0,0), (3,0) and (0,3) give
    // the centre (1,1).
    if (m_seeds.size() < 2) {
      m_seeds.push_back({x, y});
      return;
    }
    const sHullPoint& s1 = m_seeds[0];
    const sHullPoint& s2 = m_seeds[1];
    sHullPoint sum = OffsetPoint(s2.x, s2.y, s1);
    sum = OffsetPoint(x, y, sum);
    m_centre = ScalePoint(sum.x, sum.y, 3);
    m_vertices.emplace(AngleOf(s1.x, s1.y), sVertex{s1.x, s1.y});
    m_vertices.emplace(AngleOf(s2.x, s2.y), sVertex{s2.x, s2.y});
    m_vertices.emplace(AngleOf(x, y), sVertex{x, y});
    return;
  }

  const double a = AngleOf(x, y);
  // The new angle falls between prev and next, the ends of the edge it faces. Past the largest
  // angle, next wraps to the first vertex.
  auto next = m_vertices.lower_bound(a);
  if (next == m_vertices.end()) next = m_vertices.begin();
  auto prev = Prev(next);

  // Cross product that is positive only outside the edge. With the seeds above, (3,3) faces the
  // edge from (3,0) to (0,3) and gives 9, so it is kept; (1,1) gives -3 and is dropped.
  const double t1 = (prev->second.x - next->second.x) * (y - next->second.y) -
                    (prev->second.y - next->second.y) * (x - next->second.x);
  if (t1 <= 0.0) return;

  const std::size_t count = m_vertices.size();
  std::size_t steps = 0;
  auto pp = Prev(prev);
  // Walks back while prev no longer makes a left turn between pp and the new point. Adding (6,-1)
  // to that triangle gives -3 at (3,0), so prev moves on to (0,0). The bound on steps, shared with
  // the forward walk, leaves at least two old vertices.
  while (steps + 2 < count && (pp->second.x - x) * (prev->second.y - y) - (prev->second.x - x) * (pp->second.y - y) <= 0.0) {
    prev = pp;
    pp = Prev(pp);
    ++steps;
  }
  auto nn = Next(next);
  while (steps + 2 < count && nn != prev &&
         (next->second.y - nn->second.y) * (x - nn->second.x) - (y - nn->second.y) * (next->second.x - nn->second.x) <= 0.0) {
    next = nn;
    nn = Next(nn);
    ++steps;
  }

  if (prev != next) {
    // Removes the vertices strictly between prev and next, which both stay. The successor is taken
    // first because erasing invalidates the iterator.
    for (auto it = Next(prev); it != next;) {
      auto following = Next(it);
      m_vertices.erase(it);
      it = following;
    }
  }
  m_vertices.emplace(a, sVertex{x, y});  // kept out when a vertex has this very angle
}

CoveragePolygon CoverageHull::Vertices() const {
  CoveragePolygon polygon;
  polygon.reserve(m_vertices.size());
  for (const auto& [angle, v] : m_vertices) polygon.push_back({v.x, v.y});
  return polygon;
}

void CoverageHullSet::AddPing(int32_t systemID, int32_t transducerID, const CPing& ping) {
  // The entry is created before the footprints are checked, so a transducer without a valid ping
  // still has an empty hull, and FillContainer gives it an empty polygon.
  CoverageHull& hull = m_hulls[systemID][transducerID];
  sMetres first, second;
  if (!ping.GetEndFootprintPositions(first, second)) return;
  if (first.x == second.x && first.y == second.y && first.z == second.z) {
    const double heading = ping.GetNodeData() ? ping.GetNodeData()->GetHeading() : ping.GetHeading(0);
    // Copied because the first call overwrites first, while both offsets must start from the
    // original position.
    const sMetres p = first;
    Vyk::PolarOffset(p.x, p.y, 0.5, heading - 90.0, first.x, first.y);
    Vyk::PolarOffset(p.x, p.y, 0.5, heading + 90.0, second.x, second.y);
  }
  hull.AddPoint(first.x, first.y);
  hull.AddPoint(second.x, second.y);
}

void CoverageHullSet::AddPings(const std::vector<const CSystem*>& systems, IProgress& progress) {
  // Transducers are collected first so that the total is known before the first report. With no
  // pings the loop body never runs, so the total is never a zero divisor.
  std::deque<const CTransducer*> queue;
  std::size_t total = 0;
  for (const CSystem* system : systems) {
    if (!system || !system->IsCoverageType()) continue;
    for (std::size_t t = 0; t < system->GetTransducerCount(); ++t) {
      const CTransducer* transducer = system->GetTransducer(t);
      if (!transducer) continue;
      queue.push_back(transducer);
      total += transducer->Pings().size();
    }
  }
  std::size_t n = 0;
  for (const CTransducer* transducer : queue) {
    for (const CPing& ping : transducer->Pings()) {
      ++n;
      progress.Update(ProgressInfo{static_cast<double>(n) / static_cast<double>(total),
                                   Vyk::FormatString("Processing ping %zu of %zu", n, total), "Determining coverage"});
      AddPing(transducer->GetSystemID(), transducer->GetTransducerID(), ping);
    }
  }
}

void CoverageHullSet::AddPings(const CKVD& model, IProgress& progress) {
  std::vector<const CSystem*> systems;
  for (std::size_t i = 0; i < model.GetSystemCount(); ++i) systems.push_back(model.GetSystem(static_cast<int>(i)));
  AddPings(systems, progress);
}

void DetermineCoverage(CKVD& model) {
  constexpr int32_t kRecording = 1;
  if (model.History().CountByAction(kRecording) == 0) model.UpdateRecordingInterval();
  model.ComputeAlongLineRange(nullptr, false);
  // The recording interval and along-line range above are handled even when coverage already
  // exists; only the hull work is skipped.
  if (!model.GetCoverage().IsEmpty()) return;
  CoverageHullSet set;
  IProgress silent;
  set.AddPings(model, silent);
  CKVDCoverageContainer container;
  NoCoverageReducer reducer;
  set.FillContainer(container, reducer);
  if (container.IsEmpty()) return;
  model.SetCoverage(container);
  model.SetFixPositionsFromNode();
}

void CoverageHullSet::FillContainer(CKVDCoverageContainer& container, IKVDCoverageReducer& reducer) const {
  for (const auto& [systemID, transducers] : m_hulls) {
    for (const auto& [transducerID, hull] : transducers) {
      // A reference into the container, so the reducer changes the stored polygon itself, and a
      // second fill replaces the earlier outline.
      CoveragePolygon& polygon = container.Polygon(systemID, transducerID);
      polygon = hull.Vertices();
      reducer.Reduce(polygon);
    }
  }
}

}  // namespace Vyk::KVD2
