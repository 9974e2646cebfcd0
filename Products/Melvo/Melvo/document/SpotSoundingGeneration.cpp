/*
 * Thins a survey's soundings to spot soundings, triangulating one rectangle at a time and turning
 * the result into flag changes. Run reads a rectangle's soundings on the calling thread and hands
 * them to a worker, where Rectangle builds a CSpotSoundingTin, cleans it up and returns the
 * changes; these pass through m_queue and reach the model in WriteQueued, again on the calling
 * thread. Phase 1 picks spots and shallow marks from soundings without flag 0x0001, phase 2 thins
 * those that carry kSpot. The sector functions stand apart from these runs and turn the relief
 * around a spot into class bits.
 */
#include "SpotSoundingGeneration.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "Logging.h"
#include "RealPolygon.h"
#include "ZLD.h"
#include "ZLDIterator.h"

namespace Vyk {

// --- spacing table ------------------------------------------------------------------------------

spacing_map SpacingTable(double scale) {
  // Rows are {height, distance}. With scale 1 a height of -75 lies halfway between the rows for
  // -100 and -50 and gets a spacing of 100; scale 0.5 makes that 50.
  static constexpr double kTable[][2] = {{-400, 500}, {-300, 400}, {-200, 250}, {-100, 150}, {-50, 50}, {0, 50},
                                         {50, 50},    {100, 150},  {200, 250},  {300, 400},  {400, 500}};
  spacing_map map;
  for (const auto& row : kTable) map.insert(row[0], row[1] * scale);
  return map;
}

// --- the triangulation with the spacing test ----------------------------------------------------

namespace {
// Corner k of a triangle lies opposite edge k, so Next(k) and Prev(k) are the two ends of that
// edge.
inline int Next(int k) { return k == 2 ? 0 : k + 1; }
inline int Prev(int k) { return k == 0 ? 2 : k - 1; }
inline double Distance(const sTinVertex& a, const sTinVertex& b) { return std::hypot(a.x - b.x, a.y - b.y); }
}  // namespace

// Tests the vertex against the triangle's three corners and the far corner of each neighbour.
// ScoreTriangle repeats this test inline for speed, so a change to the rule must be made in both
// places, or a sounding could be scored by one rule and rechecked through StillQualifies by
// another.
bool CSpotSoundingTin::Qualifies(int vertex, int tri) const {
  const sTinVertex& v = m_v[vertex];
  if (IsShallowMark(v.flags)) return true;
  // m_radius is filled by RunSpaced; a vertex beyond it has its spacing looked up in the table
  // instead.
  const double r = static_cast<std::size_t>(vertex) < m_radius.size() ? m_radius[static_cast<std::size_t>(vertex)]
                                                                      : m_spacing(v.z);
  const double r2 = r * r;  // squared distances: no root per test
  auto near = [&](const sTinVertex& c) {
    const double dx = v.x - c.x, dy = v.y - c.y;
    // The comparison is strict, so a sounding exactly at its spacing still qualifies: with a
    // spacing of 50, a distance of 50 gives 2500 < 2500, which is false.
    return dx * dx + dy * dy < r2;
  };
  const sTriangle& t = m_t[tri];
  for (int k = 0; k < 3; ++k) {
    if (near(m_v[t.v[k]])) return false;
    const int n = t.nb[k];
    if (n < 0) continue;
    const sTriangle& N = m_t[n];
    // The neighbour's corner opposite the shared edge is the one whose neighbour entry points back
    // to this triangle.
    for (int m = 0; m < 3; ++m)
      if (N.nb[m] == tri && near(m_v[N.v[m]])) return false;
  }
  return true;
}

double CSpotSoundingTin::Score(int vertex, int tri) const {
  if (!Qualifies(vertex, tri)) return 0.0;
  const sTinVertex& v = m_v[vertex];
  if (IsShallowMark(v.flags)) return 99999.0;
  const double h = PlaneHeight(m_t[tri], v.x, v.y);
  // Heights grow upwards, so a sounding 2 above the triangle's plane scores 6 and one 2 below it
  // scores 2. This favours shoals over deeps of the same size.
  return v.z <= h ? h - v.z : 3.0 * (v.z - h);
}

// The radii are taken before the vertices are moved away, and entry i must belong to vertex i. In
// the rectangle y1 is the upper edge and y2 the lower, so Run receives the lower left corner first
// and then the upper right.
void CSpotSoundingTin::RunSpaced(std::vector<sTinVertex> vertices, const CRealRectPosUp& rect) {
  m_radius.resize(vertices.size());
  for (std::size_t i = 0; i < vertices.size(); ++i) m_radius[i] = m_spacing(vertices[i].z);
  Run(std::move(vertices), rect.x1, rect.y2, rect.x2, rect.y1);
}

CGreedyTin::sScore CSpotSoundingTin::ScoreTriangle(int tri) {
  // The spacing test of every pending sounding looks at the same corners: the triangle's own
  // and the far corners of its neighbours, gathered once.
  const sTriangle& t = m_t[tri];
  // Room for three own corners and three matches in each of three neighbours. With one shared edge
  // per neighbour at most six entries are used.
  double cx[12], cy[12];
  int corners = 0;
  for (int k = 0; k < 3; ++k) {
    const sTinVertex& c = m_v[t.v[k]];
    cx[corners] = c.x, cy[corners] = c.y, ++corners;
    const int n = t.nb[k];
    if (n < 0) continue;
    const sTriangle& N = m_t[n];
    for (int m = 0; m < 3; ++m)
      if (N.nb[m] == tri) {
        const sTinVertex& f = m_v[N.v[m]];
        cx[corners] = f.x, cy[corners] = f.y, ++corners;
      }
  }
  sScore best;
  for (const int q : t.pending) {
    const sTinVertex& v = m_v[q];
    double s = 0.0;
    if (IsShallowMark(v.flags)) {
      s = 99999.0;
    } else {
      const double r = static_cast<std::size_t>(q) < m_radius.size() ? m_radius[static_cast<std::size_t>(q)] : m_spacing(v.z);
      const double r2 = r * r;
      bool spaced = true;
      for (int k = 0; k < corners; ++k) {
        const double dx = v.x - cx[k], dy = v.y - cy[k];
        if (dx * dx + dy * dy < r2) {
          spaced = false;
          break;
        }
      }
      if (spaced) {
        const double h = PlaneHeight(t, v.x, v.y);
        s = v.z <= h ? h - v.z : 3.0 * (v.z - h);
      }
    }
    // Only a strictly higher score replaces the best, so among equal scores the first pending
    // sounding stays.
    if (s > best.score) best = {q, s};
  }
  return best;
}

std::vector<uint8_t> CSpotSoundingTin::AcceptedSoundings() const {
  std::vector<uint8_t> accepted(SoundingCount(), 0);
  for (const int v : m_accepted)
    if (!IsCorner(v)) accepted[static_cast<std::size_t>(v)] = 1;
  return accepted;
}

// Unlinks the triangle from its neighbours in both directions, which turns the shared edges into
// open ones. The entry itself stays in m_t, so the indices of the other triangles remain valid.
void CSpotSoundingTin::Kill(int tri) {
  sTriangle& t = m_t[tri];
  t.alive = false;
  for (int& n : t.nb) {
    if (n >= 0)
      for (int& back : m_t[n].nb)
        if (back == tri) back = -1;
    n = -1;
  }
}

bool CSpotSoundingTin::Open(int tri, int k) const {
  const int n = m_t[tri].nb[k];
  return n < 0 || !m_t[n].alive;
}

void CSpotSoundingTin::RemoveCornerTriangles() {
  for (int i = 0; i < static_cast<int>(m_t.size()); ++i) {
    const sTriangle& t = m_t[i];
    if (t.alive && (IsCorner(t.v[0]) || IsCorner(t.v[1]) || IsCorner(t.v[2]))) Kill(i);
  }
}

void CSpotSoundingTin::TrimBoundary(std::vector<uint8_t>& accepted) {
  // Law of cosines from the three side lengths, in radians; the limit of 0.2 below is about 11.5
  // degrees. A side of zero length gives angle 0, so a collapsed triangle counts as thin, and the
  // clamp keeps rounding from pushing acos out of its domain.
  auto smallestAngle = [&](const sTriangle& t) {
    const double a = Distance(m_v[t.v[1]], m_v[t.v[2]]), b = Distance(m_v[t.v[2]], m_v[t.v[0]]),
                 c = Distance(m_v[t.v[0]], m_v[t.v[1]]);
    auto angle = [](double opposite, double s1, double s2) {
      if (s1 <= 0.0 || s2 <= 0.0) return 0.0;
      return std::acos(std::clamp((s1 * s1 + s2 * s2 - opposite * opposite) / (2.0 * s1 * s2), -1.0, 1.0));
    };
    return std::min({angle(a, b, c), angle(b, c, a), angle(c, a, b)});
  };
  // Removing a thin triangle opens the edges of its neighbours, which may be thin themselves, so
  // the passes repeat until one removes nothing. This loop changes no entry of accepted.
  for (bool removed = true; removed;) {
    removed = false;
    for (int i = 0; i < static_cast<int>(m_t.size()); ++i) {
      if (!m_t[i].alive || !(Open(i, 0) || Open(i, 1) || Open(i, 2))) continue;
      if (smallestAngle(m_t[i]) < 0.2) {
        Kill(i);
        removed = true;
      }
    }
  }
  // The boundary is gathered in full, and its open edges evaluated, before the first Kill. Killing
  // while scanning would open the next layer inwards and peel that off as well.
  std::vector<int> boundary;
  for (int i = 0; i < static_cast<int>(m_t.size()); ++i)
    if (m_t[i].alive && (Open(i, 0) || Open(i, 1) || Open(i, 2))) boundary.push_back(i);
  for (const int i : boundary)
    for (int k = 0; k < 3; ++k)
      if (Open(i, k)) {
        for (const int v : {m_t[i].v[Next(k)], m_t[i].v[Prev(k)]})
          if (!IsCorner(v)) accepted[static_cast<std::size_t>(v)] = 0;
      }
  for (const int i : boundary) Kill(i);
}

std::vector<int> CSpotSoundingTin::ShallowMarks(const std::vector<uint8_t>& accepted, double zLimit,
                                                double minSlope) const {
  // Each vertex is examined once, from the first live triangle that holds it, because the ring is
  // the same from any of its triangles.
  std::vector<int> marks;
  std::vector<uint8_t> seen(SoundingCount(), 0);
  std::vector<int> ring;
  for (int i = 0; i < static_cast<int>(m_t.size()); ++i) {
    const sTriangle& t = m_t[i];
    if (!t.alive) continue;
    for (int k = 0; k < 3; ++k) {
      const int v = t.v[k];
      if (IsCorner(v) || seen[static_cast<std::size_t>(v)] || m_v[v].z < zLimit) continue;
      seen[static_cast<std::size_t>(v)] = 1;
      // Walk the triangles around v; a missing neighbour means no ring.
      ring.clear();
      int cur = i;
      bool closed = false;
      // Each step adds the corner after v and crosses the edge between v and that corner, so a
      // closed walk over six triangles yields six neighbours. The guard ends a walk that neither
      // meets an open edge nor returns to the first triangle.
      for (int guard = 0; guard < 10000; ++guard) {
        const sTriangle& c = m_t[cur];
        int at = 0;
        while (at < 3 && c.v[at] != v) ++at;
        if (at == 3) break;
        ring.push_back(c.v[Next(at)]);
        const int next = c.nb[Prev(at)];
        if (next < 0 || !m_t[next].alive) break;
        if (next == i) {
          closed = true;
          break;
        }
        cur = next;
      }
      if (!closed || ring.empty()) continue;
      const sTinVertex& V = m_v[v];
      bool higher = false;
      double sum = 0.0;
      for (const int w : ring) {
        const sTinVertex& W = m_v[w];
        if (W.z > V.z) higher = true;
        const double d = Distance(V, W);
        if (d > 0.0) sum += (V.z - W.z) / d;
      }
      // A neighbour of equal height does not disqualify v, it only adds slope 0. With v at -10 and
      // every neighbour at -12 and 10 away, the mean slope is 0.2, which passes a minimum of 0.1.
      if (!higher && sum / static_cast<double>(ring.size()) > minSlope && accepted[static_cast<std::size_t>(v)])
        marks.push_back(v);
    }
  }
  return marks;
}

// --- sector classification ----------------------------------------------------------------------

int SectorOf(double x, double y, double qx, double qy) {
  constexpr double kPi = 3.14159265358979323846;
  // Sectors are 45 degrees wide and centred on the axes: a neighbour due east falls in 0, north in
  // 2, west in 4 and south in 6. Adding 0.5 rounds to the nearest sector, and the remainder folds
  // 8 back to 0.
  return static_cast<int>(0.5 + 4.0 * (std::atan2(y - qy, x - qx) / kPi + 1.0)) % 8;
}

int SectorCode(const sSector& s, double z, double r) {
  // The relief needed grows with depth: at z = -100 the sector must span at least 2.5. An
  // untouched sector has largest far below smallest and fails here, before the division by its
  // zero weights. The negated form also sends NaN to 0.
  if (!(s.largest - s.smallest >= 0.25 * std::sqrt(std::fabs(z)))) return 0;
  const double mean = s.weighted / s.weights;
  // Level means within one percent of r, so with r = 100 a mean up to 1 away from z still gives 3.
  if (std::fabs(mean - z) <= 0.01 * r) return 3;
  if (z > mean) return 1;
  if (z < mean) return 2;
  return 3;
}

namespace {

// The expected sector codes, the number of turns that give distinct patterns (4 for the saddle,
// which repeats after half a circle), a factor on the match sum, and the flag bits of the class.
struct sPattern {
  int pattern[8];
  int rotations;
  float weight;
  uint16_t bits;
};

// Tried in order; the earlier class wins a tie.
constexpr sPattern kPatterns[6] = {
    {{1, 1, 1, 1, 2, 2, 2, 2}, 8, 1.02f, 0},       // 0: slope
    {{2, 2, 2, 2, 2, 2, 2, 2}, 1, 1.0f, 0x0400},   // 1: deep
    {{1, 1, 1, 1, 1, 1, 1, 1}, 1, 1.0f, 0x0800},   // 2: shallow
    {{1, 1, 2, 2, 1, 1, 2, 2}, 4, 1.02f, 0x2000},  // 3: saddle
    {{3, 2, 3, 1, 1, 1, 1, 1}, 8, 0.7f, 0x2800},   // 4: ridge
    {{3, 1, 3, 2, 2, 2, 2, 2}, 8, 0.7f, 0x2400},   // 5: valley
};

// M[pattern entry][sector code].
constexpr float kMatch[4][4] = {
    {1.0f, -0.4f, -0.4f, 0.0f},
    {-0.4f, 1.0f, -1.0f, 0.0f},
    {-0.4f, -1.0f, 1.0f, 0.0f},
    {0.0f, 0.0f, 0.0f, 0.0f},
};

// Compared with the weighted score. A perfect slope reaches 8 * 1.02 = 8.16, while a perfect ridge
// or valley reaches only 6 * 0.7 = 4.2, since its two entries of 3 add nothing.
constexpr float kMinPatternScore = 3.0f;

}  // namespace

// Takes the best rotation of each pattern and weights its sum. The codes 3,2,3,1,1,1,1,1 give
// ridge 4.2, slope 4.08 and shallow 4.0, so ridge wins narrowly. Eight codes of 0 leave all sums
// negative and return -1.
int ClassifySectors(const int codes[8], float& score) {
  int best = -1;
  float bestScore = -1e30f;
  for (int c = 0; c < 6; ++c) {
    const sPattern& p = kPatterns[c];
    float top = -1e30f;
    for (int k = 0; k < p.rotations; ++k) {
      float sum = 0.0f;
      for (int i = 0; i < 8; ++i) sum += kMatch[p.pattern[(i + k) % 8]][codes[i]];
      top = std::max(top, sum);
    }
    const float s = p.weight * top;
    if (s > bestScore) {
      bestScore = s;
      best = c;
    }
  }
  score = bestScore;
  return bestScore < kMinPatternScore ? -1 : best;
}

// Class 0, the slope, has no bits either, so the result does not tell it from an unclassified
// spot.
uint16_t ClassBits(int cls) { return cls < 0 || cls > 5 ? 0 : kPatterns[cls].bits; }

// --- the phase runs -----------------------------------------------------------------------------

CZLDSoundingDecimationHelper::CZLDSoundingDecimationHelper(VYK::ZLD2::CZLD& model, const spacing_map& spacing,
                                                           const sSpotSettings& settings)
    : m_model(model), m_spacing(spacing), m_settings(settings) {}

namespace {
// The lower and left edges belong to the rectangle, the upper and right ones do not, so a sounding
// on an edge shared by two rectangles is owned by one of them.
bool Inside(const CRealRectPosUp& r, double x, double y) { return x >= r.x1 && x < r.x2 && y >= r.y2 && y < r.y1; }

CRealPolygon RegularPolygon(double x, double y, double r, int corners) {
  constexpr double kPi = 3.14159265358979323846;
  CRealPolygon p;
  for (int k = 0; k < corners; ++k)
    p.AddPoint(x + r * std::sin(2.0 * kPi * k / corners), y + r * std::cos(2.0 * kPi * k / corners));
  return p;
}
}  // namespace

// Works on its arguments alone and leaves the model untouched, which lets it run on the worker
// while the calling thread reads the next rectangle.
std::vector<sFlagChange> CZLDSoundingDecimationHelper::Rectangle(std::vector<sTinVertex> vertices,
                                                                 const CRealRectPosUp& grown,
                                                                 const CRealRectPosUp& own, double margin, int phase,
                                                                 const spacing_map& spacing,
                                                                 const sSpotSettings& settings, int64_t& accepted) {
  CSpotSoundingTin tin(spacing);
  tin.RunSpaced(std::move(vertices), grown);
  tin.RemoveCornerTriangles();
  std::vector<uint8_t> taken = tin.AcceptedSoundings();
  const auto& v = tin.Vertices();
  const std::size_t n = tin.SoundingCount();
  std::vector<sFlagChange> out;
  auto entry = [&](std::size_t i, uint16_t flags) {
    out.push_back({static_cast<uint32_t>(v[i].sectionId), v[i].index, flags});
  };
  auto byAddress = [](const sFlagChange& a, const sFlagChange& b) {
    return a.sectionId != b.sectionId ? a.sectionId < b.sectionId : a.index < b.index;
  };
  // A taken sounding is flagged even in the margin, but a spot is cleared only inside the
  // rectangle's own area; golden spots are never cleared. A margin of 0 means that every sounding
  // read counts as own.
  if (phase == 1) {
    tin.TrimBoundary(taken);
    for (std::size_t i = 0; i < n; ++i) {
      const bool mine = margin == 0.0 || Inside(own, v[i].x, v[i].y);
      if (taken[i])
        entry(i, static_cast<uint16_t>(v[i].flags | kSpot));
      else if (mine && !(v[i].flags & kSpotGolden) && (v[i].flags & kSpot))
        entry(i, static_cast<uint16_t>(v[i].flags & ~kSpot));
    }
    std::sort(out.begin(), out.end(), byAddress);
    // The marks are added after the sort on purpose. A marked sounding already has an entry with
    // kSpot alone, and the one with both bits has to come later in the queue to be the last one
    // written.
    for (const int m : tin.ShallowMarks(taken, settings.zLimit, settings.minSlope))
      entry(static_cast<std::size_t>(m), static_cast<uint16_t>(v[m].flags | kShallowMark));
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      if (taken[i]) continue;
      const bool mine = margin == 0.0 || Inside(own, v[i].x, v[i].y);
      const uint16_t f = v[i].flags;
      // A rejected sounding keeps its flags when golden, or when it is above zLimit and has the
      // shallow or saddle bit. With zLimit -50, a shallow spot at -30 stays and one at -60 loses
      // its spot and class bits.
      if (mine && !(f & kSpotGolden) && (v[i].z <= settings.zLimit || !(f & (kSpotShallow | kSpotSaddle))))
        entry(i, static_cast<uint16_t>(f & ~(kSpot | kSpotClassBits)));
    }
    std::sort(out.begin(), out.end(), byAddress);
  }
  accepted = 0;
  for (const uint8_t t : taken) accepted += t;
  LogMessage(1, "Accepted %d of %d (%f)", static_cast<int>(accepted), static_cast<int>(n),
             n ? static_cast<double>(accepted) / static_cast<double>(n) : 0.0);
  return out;
}

// Samples the centre and the four corners, using the first sounding found within about 5 of each,
// and takes the widest spacing plus a fifth. A widest spacing of 150 gives 180; with no sounding
// near any point the result is 18.
double CZLDSoundingDecimationHelper::Margin(const CRealRectPosUp& rect) {
  double cx, cy;
  rect.GetCenter(cx, cy);
  const double points[5][2] = {{cx, cy}, {rect.x1, rect.y1}, {rect.x2, rect.y1}, {rect.x2, rect.y2}, {rect.x1, rect.y2}};
  double m0 = 0.0;
  for (const auto& p : points) {
    VYK::ZLD2::CZLDIterator it(m_model);
    it.SetPolygon(RegularPolygon(p[0], p[1], 5.0, 8), false);
    VYK::ZLD2::SZLDSounding s;
    if (it.First(s)) m0 = std::max(m0, m_spacing(s.height));
  }
  if (m0 == 0.0) m0 = 15.0;
  return 1.2 * m0;
}

// Called from Run on the calling thread only. Changes of a worker that is still busy are picked up
// by a later call, the last one being after the final join.
void CZLDSoundingDecimationHelper::WriteQueued() {
  for (const sFlagChange& c : m_queue.Take()) m_model.SetFlags(static_cast<int32_t>(c.sectionId), c.index, c.flags);
}

bool CZLDSoundingDecimationHelper::Run(CVYKGrid& countGrid, int phase) {
  if (phase != 1 && phase != 2) throw std::logic_error("Phase must be 1 or 2");
  std::vector<CRealRectPosUp> rectangles;
  CZLDDecimationHelper::PassRectangles(m_model, &countGrid, m_settings.maxPoints / 2, phase == 2, rectangles);
  return Run(rectangles, phase);
}

bool CZLDSoundingDecimationHelper::Run(const std::vector<CRealRectPosUp>& rectangles, int phase) {
  if (phase != 1 && phase != 2) throw std::logic_error("Phase must be 1 or 2");
  const auto report = [&](double fraction) {
    return !m_progress || m_progress->Update(ProgressInfo{fraction, "Generating spot soundings", {}});
  };
  // The totals and margins describe the latest run only.
  m_accepted = m_read = 0;
  m_margins.clear();
  bool stopped = !report(0.0);
  if (rectangles.empty() || stopped) return !stopped;
  stopped = !report(0.05);
  LogMessage(1, "ZLDSoundingDecimator %ud rectangles", static_cast<unsigned>(rectangles.size()));
  // Progress runs from 0.05 and stays below 0.5: nine rectangles give steps of 0.045 and end at
  // 0.455.
  const double step = 0.45 / (static_cast<double>(rectangles.size()) + 1.0);
  std::thread worker;
  int64_t workerAccepted = 0;
  for (std::size_t i = 0; i < rectangles.size() && !stopped; ++i) {
    const CRealRectPosUp& own = rectangles[i];
    // Only phase 1 with several rectangles has seams that need soundings from beyond the edge.
    // Otherwise the margin is 0 and grown equals own.
    const double m = phase == 1 && rectangles.size() > 1 ? Margin(own) : 0.0;
    m_margins.push_back(m);
    WriteQueued();
    m_model.FlushBlocks();
    const CRealRectPosUp grown(own.x1 - m, own.y1 + m, own.x2 + m, own.y2 - m);
    std::vector<sTinVertex> vertices;
    VYK::ZLD2::CZLDIterator it(m_model);
    it.SetRectangle(phase == 1 ? grown : own, false);
    VYK::ZLD2::SZLDSounding s;
    for (bool more = it.First(s); more; more = it.Next(s)) {
      const bool take = phase == 1 ? !(s.flags & 0x0001) : (s.flags & kSpot) != 0;
      if (take) vertices.push_back({s.x, s.y, s.height, s.flags, s.sectionId, s.index});
    }
    LogMessage(1, "Loop %d", static_cast<int>(i));
    m_read += static_cast<int64_t>(vertices.size());
    // At most one worker exists. It must be joined before the variable takes a new thread, since
    // assigning to a joinable std::thread terminates the program, and workerAccepted may be read
    // only after the join.
    if (worker.joinable()) {
      worker.join();
      m_accepted += workerAccepted;
    }
    worker = std::thread([this, v = std::move(vertices), grown, own, m, phase, &workerAccepted]() mutable {
      std::vector<sFlagChange> changes =
          Rectangle(std::move(v), grown, own, m, phase, m_spacing, m_settings, workerAccepted);
      m_queue.Append(changes);
    });
    stopped = !report(0.05 + step * static_cast<double>(i + 1));
  }
  // This also runs after a stop request, so the rectangle already handed over is finished and
  // written before false is returned.
  if (worker.joinable()) {
    worker.join();
    m_accepted += workerAccepted;
  }
  WriteQueued();
  LogMessage(1, "Accepted %d of %d %.3f", static_cast<int>(m_accepted), static_cast<int>(m_read),
             m_read ? static_cast<double>(m_accepted) / static_cast<double>(m_read) : 0.0);
  return !stopped;
}

}  // namespace Vyk
