#include "CellSelection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "AreaSetBoolean.h"
#include "CellHeader.h"
#include "RingGeometry.h"

namespace Vyk {

namespace {

using Cad::CAreaSet;
using Cad::Point;
using Iterator = S57::CCellManager::iterator;

constexpr double SmallRing = 1e-8;

struct Box {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  bool empty = true;
};

Box BoxOf(const CAreaSet& set) {
  Box box;
  for (const auto& ring : set.rings)
    for (const Point& p : ring.points) {
      if (box.empty) {
        box = {p.x, p.y, p.x, p.y, false};
        continue;
      }
      box.xMin = std::min(box.xMin, p.x);
      box.yMin = std::min(box.yMin, p.y);
      box.xMax = std::max(box.xMax, p.x);
      box.yMax = std::max(box.yMax, p.y);
    }
  return box;
}

// Strictly apart: then the intersection is surely empty, and the sweep need not run.
bool Apart(const Box& a, const Box& b) {
  return a.empty || b.empty || a.xMax < b.xMin || b.xMax < a.xMin || a.yMax < b.yMin || b.yMax < a.yMin;
}

// Whether the closed segment p-q meets the closed box.
bool SegmentMeetsBox(const Point& p, const Point& q, const Box& b) {
  if (std::max(p.x, q.x) < b.xMin || std::min(p.x, q.x) > b.xMax || std::max(p.y, q.y) < b.yMin ||
      std::min(p.y, q.y) > b.yMax)
    return false;
  // The box's corners on both sides of the segment's line (or on it): the segment meets it.
  const double dx = q.x - p.x, dy = q.y - p.y;
  const double corners[4][2] = {{b.xMin, b.yMin}, {b.xMax, b.yMin}, {b.xMax, b.yMax}, {b.xMin, b.yMax}};
  bool negative = false, positive = false;
  for (const auto& c : corners) {
    const double side = dx * (c[1] - p.y) - dy * (c[0] - p.x);
    negative = negative || side <= 0;
    positive = positive || side >= 0;
  }
  return negative && positive;
}

bool BoundaryMeetsBox(const CAreaSet& set, const Box& box) {
  for (const auto& ring : set.rings) {
    const auto& pts = ring.points;
    for (std::size_t i = 0; i < pts.size(); ++i)
      if (SegmentMeetsBox(pts[i], pts[(i + 1) % pts.size()], box)) return true;
  }
  return false;
}

const Point* FirstPoint(const CAreaSet& set) {
  for (const auto& ring : set.rings)
    if (!ring.points.empty()) return &ring.points.front();
  return nullptr;
}

// No boundary of `a` passes through the box of `b`, which then lies wholly inside or wholly
// outside `a`; outside, the two cannot meet. (Either way round.)
bool SurelyApart(const CAreaSet& a, const Box& boxA, const CAreaSet& b, const Box& boxB) {
  if (Apart(boxA, boxB)) return true;
  const auto outside = [](const CAreaSet& x, const CAreaSet& y, const Box& boxY) {
    const Point* p = FirstPoint(y);
    return p && !BoundaryMeetsBox(x, boxY) && !Cad::PointInAreaSet(*p, x, false);
  };
  return outside(a, b, boxB) || outside(b, a, boxA);
}

// A vertex of one strictly inside the other: the two share some area.
bool SurelyOverlap(const CAreaSet& a, const CAreaSet& b) {
  for (const auto& ring : b.rings)
    for (const Point& p : ring.points)
      if (Cad::PointInAreaSet(p, a, true)) return true;
  for (const auto& ring : a.rings)
    for (const Point& p : ring.points)
      if (Cad::PointInAreaSet(p, b, true)) return true;
  return false;
}

CAreaSet Combine(uint32_t operation, const CAreaSet& a, const CAreaSet& b) {
  CAreaSet result;
  Cad::CombineAreaSets(operation, a, b, result, false);
  return result;
}

CAreaSet Intersect(const CAreaSet& a, const CAreaSet& b) {
  if (SurelyApart(a, BoxOf(a), b, BoxOf(b))) return {};
  return Combine(Cad::AreaSetIntersection, a, b);
}

// `b` lies wholly inside `a`, touching none of its boundaries: a less b is a with b's rings
// added, turned so that the signed areas still add up (b's outer rings run against a's outer
// rings, b's holes with them).
CAreaSet Punch(const CAreaSet& a, const CAreaSet& b) {
  CAreaSet result = a;
  const bool negative = Cad::AreaSetArea(a) < 0;
  for (const auto& ring : b.rings) {
    Cad::Ring punched = ring;
    punched.hole = !ring.hole;
    const bool wantNegative = punched.hole ? !negative : negative;
    if ((Cad::RingArea(punched.points) < 0) != wantNegative) std::reverse(punched.points.begin(), punched.points.end());
    result.rings.push_back(std::move(punched));
  }
  return result;
}

CAreaSet Subtract(const CAreaSet& a, const CAreaSet& b) {
  const Box boxA = BoxOf(a), boxB = BoxOf(b);
  CAreaSet result;
  if (SurelyApart(a, boxA, b, boxB)) {
    result = a;
  } else if (const Point* p = FirstPoint(b); p && !BoundaryMeetsBox(a, boxB) && Cad::PointInAreaSet(*p, a, true)) {
    result = Punch(a, b);
  } else {
    result = Combine(Cad::AreaSetDifference, a, b);
  }
  Cad::RemoveSmallRings(result, SmallRing);
  return result;
}

// a united with b; b wholly inside a (no boundary of a through b's box) changes nothing.
CAreaSet Unite(const CAreaSet& a, const CAreaSet& b) {
  const Point* p = FirstPoint(b);
  if (!p) return a;
  if (!BoundaryMeetsBox(a, BoxOf(b)) && Cad::PointInAreaSet(*p, a, true)) return a;
  return Combine(Cad::AreaSetUnion, a, b);
}

bool Overlap(const CAreaSet& a, const CAreaSet& b) {
  if (SurelyApart(a, BoxOf(a), b, BoxOf(b))) return false;
  if (SurelyOverlap(a, b)) return true;
  return !Combine(Cad::AreaSetIntersection, a, b).rings.empty();
}

bool TakesPartInCoverage(uint32_t band) { return band >= 1 && band <= 127; }

}  // namespace

uint32_t CoverageBand(int32_t usage) {
  if (usage >= 101 && usage <= 109) return static_cast<uint32_t>(128 + 11 * (usage - 100));
  return static_cast<uint32_t>(usage);
}

void CollectVisibleCells(S57::CCellManager& manager, const CAreaSet& view, const CCellPredicate& predicate,
                         std::vector<Iterator>& result, BandAreas& bandAreas) {
  // 1. Candidates.
  const Box viewBox = BoxOf(view);
  struct Candidate {
    Iterator cell;
    int32_t key;
  };
  std::vector<Candidate> candidates;
  for (auto it = manager.begin(); it != manager.end(); ++it) {
    if (Apart(viewBox, BoxOf(it->coverage))) continue;
    if (!Overlap(view, it->coverage)) continue;
    candidates.push_back({it, 0});
  }
  if (candidates.empty()) return;

  // 2-3. Usage keys, descending, list order within a key.
  for (Candidate& c : candidates) {
    if (!c.cell->Header().Has(S57::HeaderCodeINTU)) c.cell->Header()[S57::HeaderCodeINTU] = 0;
    const int32_t usage = S57::CellUsageValue(*c.cell);
    c.key = usage == 0 ? 999 : usage;
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.key > b.key; });
  const int32_t lowestKey = candidates.back().key;

  // 4. Start.
  CAreaSet remaining = view;
  BandAreas working;
  for (uint32_t band = 0; band <= 7; ++band) working[band] = view;
  bool haveCurrent = false;
  uint32_t current = 0;
  CAreaSet snapshot = view;
  bool haveLast = false;
  uint32_t last = 0;

  // 5. First pass.
  for (const Candidate& c : candidates) {
    S57::CCell& cell = *c.cell;
    if (!predicate.Accept(cell)) continue;
    const uint32_t band = CoverageBand(S57::CellUsageValue(cell));
    if (!TakesPartInCoverage(band)) {
      if (!cell.coveragePrepared) manager.LoadCell(c.cell);
      result.push_back(c.cell);
      continue;
    }
    // Only the accepted cells of coverage bands close the bands: a negative usage, ordered last,
    // would otherwise make every band below it (billions of them) the remainder, its own too.
    haveLast = true;
    last = band;
    if (!haveCurrent || band != current) {
      if (haveCurrent)
        for (uint32_t b = current; b >= band + 1; --b) working[b] = snapshot;
      haveCurrent = true;
      current = band;
      snapshot = remaining;
    }
    if (!Overlap(remaining, cell.coverage)) continue;
    if (!cell.coveragePrepared) {
      manager.LoadCell(c.cell);
      if (!predicate.Accept(cell)) continue;
      if (!Overlap(remaining, cell.coverage)) continue;
    }
    result.push_back(c.cell);
    remaining = Subtract(remaining, cell.coverage);
    if (remaining.rings.empty()) break;
  }

  // 6. Close the bands.
  if (haveLast && last != 0) {
    working[last] = snapshot;
    for (uint32_t b = last - 1; b >= 1; --b) working[b] = remaining;
  }
  working[0] = remaining;

  // 7. Fill holes with cells the predicate rejected.
  if (!working[0].rings.empty() && predicate.UsesCoverage()) {
    const double viewArea = std::fabs(Cad::AreaSetArea(view));
    for (auto c = candidates.rbegin(); c != candidates.rend(); ++c) {
      S57::CCell& cell = *c->cell;
      if (cell.IsProductSpec200() || predicate.Accept(cell)) continue;
      const uint32_t band = CoverageBand(S57::CellUsageValue(cell));
      if (!TakesPartInCoverage(band)) continue;
      // Absolute areas: the rings of the boolean operations and of the view may run either way.
      const auto fits = [&](const CAreaSet& part) {
        if (part.rings.empty()) return false;
        if (c->key == lowestKey) return true;
        return !(std::fabs(Cad::AreaSetArea(part)) * 1000.0 > viewArea);
      };
      // The part of the hole the cell would fill (small rings removed) and what it claims (all).
      CAreaSet claimed = Intersect(working[0], cell.coverage);
      CAreaSet part = claimed;
      Cad::RemoveSmallRings(part, SmallRing);
      if (!fits(part)) continue;
      if (!cell.coveragePrepared) {
        manager.LoadCell(c->cell);
        claimed = Intersect(working[0], cell.coverage);
        part = claimed;
        Cad::RemoveSmallRings(part, SmallRing);
        if (!fits(part)) continue;
      }
      result.push_back(c->cell);
      CAreaSet united = Unite(working[band], claimed);
      Cad::RemoveSmallRings(united, SmallRing);
      working[band] = std::move(united);
      // Bands below often hold the same area: subtract once for each run of equal areas.
      bool haveInput = false;
      CAreaSet input, output;
      for (uint32_t b = band; b-- > 0;) {
        if (haveInput && Cad::RingListsEqual(working[b].rings, input.rings)) {
          working[b] = output;
          continue;
        }
        input = working[b];
        output = Subtract(input, cell.coverage);
        working[b] = output;
        haveInput = true;
      }
    }
  }

  // 8. Hand over.
  for (auto& [band, area] : working) bandAreas.insert_or_assign(band, std::move(area));
}

namespace {

double Angle(const Point& d) {
  double a = std::atan2(d.y, d.x);
  if (a < 0) a += 2 * std::numbers::pi;
  return a;
}

double Wrap(double a) {
  a = std::fmod(a, 2 * std::numbers::pi);
  if (a < 0) a += 2 * std::numbers::pi;
  return a;
}

Point UnitTowards(const Point& from, const Point& to) {
  const double dx = to.x - from.x, dy = to.y - from.y;
  const double length = std::hypot(dx, dy);
  if (length == 0) return {0, 0};
  return {dx / length, dy / length};
}

// Drops points that repeat a neighbour or where the two edges fold back onto each other,
// sweeping until a sweep drops nothing.
void RemoveSpikes(std::vector<Point>& ring) {
  bool removed = true;
  while (removed && ring.size() >= 3) {
    removed = false;
    std::vector<Point> kept;
    kept.reserve(ring.size());
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const Point& v = ring[i];
      const Point& before = kept.empty() ? ring.back() : kept.back();
      const Point& after = ring[(i + 1) % ring.size()];
      bool drop = v == before || v == after;
      if (!drop) {
        const Point u1 = UnitTowards(before, v), u2 = UnitTowards(after, v);
        drop = Cad::SquaredDistance(u1, u2) < 0.001;
      }
      if (drop)
        removed = true;
      else
        kept.push_back(v);
    }
    ring = std::move(kept);
  }
}

// Shifts each edge sideways by 0.1 px: every vertex moves along its angle bisector. The shift is
// at most 1 px; one that is not finite leaves the vertex where it is.
std::vector<Point> ShiftEdges(const std::vector<Point>& ring) {
  std::vector<Point> moved(ring);
  const std::size_t n = ring.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point& p = ring[(i + n - 1) % n];
    const Point& v = ring[i];
    const Point& q = ring[(i + 1) % n];
    const double a1 = Angle({v.x - p.x, v.y - p.y});
    const double a2 = Angle({v.x - q.x, v.y - q.y});
    const double h = Wrap(a2 - a1) / 2;
    const double b = a1 + h;
    double shift = -0.1 / std::sin(h);
    if (!std::isfinite(shift)) continue;
    shift = std::clamp(shift, -1.0, 1.0);
    moved[i] = {v.x + shift * std::cos(b), v.y + shift * std::sin(b)};
  }
  return moved;
}

void SnapVerticesToEdges(CAreaSet& set, double tolerance) {
  for (std::size_t r = 0; r < set.rings.size(); ++r)
    for (std::size_t s = 0; s < set.rings.size(); ++s) {
      if (r == s) continue;
      const std::vector<Point> vertices = set.rings[r].points;
      for (const Point& v : vertices) {
        auto& other = set.rings[s].points;
        for (std::size_t e = 0; e < other.size(); ++e) {
          const Point a = other[e], b = other[(e + 1) % other.size()];
          if (v == a || v == b) continue;
          if (!Cad::ProjectsOntoSegment(v, a, b) || Cad::DistanceToSegment(v, a, b) > tolerance) continue;
          other.insert(other.begin() + static_cast<std::ptrdiff_t>(e + 1), v);
          ++e;
        }
      }
    }
}

}  // namespace

CAreaSet BandAreaToDevice(const WorldToDevice& transform, const CAreaSet& clip, const CAreaSet& area) {
  CAreaSet a = area;
  for (auto& ring : a.rings) {
    for (Point& p : ring.points) p = transform(p);
    std::vector<Point> simplified;
    Cad::SimplifyPolyline(ring.points, 0.05, simplified);
    ring.points = std::move(simplified);
  }
  SnapVerticesToEdges(a, 0.1);
  a = Intersect(clip, a);
  for (auto& ring : a.rings) {
    RemoveSpikes(ring.points);
    if (ring.points.size() < 3) {
      ring.points.clear();
      continue;
    }
    std::vector<Point> simplified;
    Cad::SimplifyPolyline(ring.points, 1.0, simplified);
    Cad::Ring fresh;
    fresh.points = ShiftEdges(simplified);
    ring = std::move(fresh);
  }
  CAreaSet united;
  Cad::CombineAreaSets(Cad::AreaSetUnion, a, CAreaSet(), united, false);
  for (auto& ring : united.rings) std::reverse(ring.points.begin(), ring.points.end());
  std::erase_if(united.rings, [](const Cad::Ring& ring) { return std::fabs(Cad::RingArea(ring.points)) < 20.0; });
  return united;
}

void ConvertBandAreasToDevice(const WorldToDevice& transform, const CAreaSet& clip, BandAreas& bandAreas) {
  for (auto& [band, area] : bandAreas) area = BandAreaToDevice(transform, clip, area);
}

}  // namespace Vyk
