/*
 * Builds a line of straight and arc elements vertex by vertex and converts between plane
 * coordinates and chainage with offset. Adding a vertex measures it against the previous one,
 * which fixes its chainage and heading, so vertices must arrive in line order. neh walks the
 * stored chainages to turn a chainage and offset into a position; the Kpo functions go the other
 * way, collecting candidates and keeping the one with the smallest offset. The line owns its
 * vertices, while those made by neh belong to the caller.
 */
#include "Centerline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "OnScreenWorld.h"
#include "PenDefinition.h"

namespace {

double Bearing(double dE, double dN) { return std::atan2(dE, dN); }
// Wraps an angle into [-pi, pi], so a difference of bearings becomes the shorter way round: 350
// degrees comes out as -10. Arcs are therefore read as at most half a turn.
double Norm(double a) { return std::atan2(std::sin(a), std::cos(a)); }
double Dist(double e1, double n1, double e2, double n2) { return std::hypot(e1 - e2, n1 - n2); }

// Tangent heading at a point on an arc around (ce, cn): clockwise for turn >= 0.
double ArcHeading(double e, double n, double ce, double cn, double turn) {
  // The tangent is the radius turned by a quarter. A point due north of the centre, (0, 1) from
  // it, gives atan2(1, 0) = pi/2, due east, when clockwise and -pi/2 otherwise.
  return turn >= 0 ? std::atan2(n - cn, -(e - ce)) : std::atan2(-(n - cn), e - ce);
}

// Stored plus one so that index 0 does not become the null position.
POSITION ToPosition(std::size_t index) { return reinterpret_cast<POSITION>(static_cast<uintptr_t>(index) + 1); }
std::size_t ToIndex(POSITION pos) { return static_cast<std::size_t>(reinterpret_cast<uintptr_t>(pos)) - 1; }

}  // namespace

CCenterPoint::~CCenterPoint() = default;

COldCenterline::COldCenterline() = default;

COldCenterline::~COldCenterline() { Clear(); }

void COldCenterline::Clear() {
  // The vertices are owned raw pointers, so any pointer handed out by add or GetAt dangles after
  // this. Mirror, precision and start chainage are kept.
  for (CCenterPoint* p : m_points) delete p;
  m_points.clear();
}

int COldCenterline::mirror(int value) {
  const int old = m_mirror;
  m_mirror = value;
  return old;
}

double COldCenterline::precision(double value) {
  const double old = m_precision;
  m_precision = value;
  return old;
}

double COldCenterline::StartKP(double value) {
  const double old = m_startKP;
  // Read by Check when the second vertex is added; a later change does not move chainages already
  // stored.
  m_startKP = value;
  return old;
}

POSITION COldCenterline::GetHeadPosition() const { return m_points.empty() ? nullptr : ToPosition(0); }

POSITION COldCenterline::GetTailPosition() const { return m_points.empty() ? nullptr : ToPosition(m_points.size() - 1); }

CCenterPoint* COldCenterline::GetAt(POSITION pos) const {
  if (!pos) return nullptr;
  const std::size_t i = ToIndex(pos);
  return i < m_points.size() ? m_points[i] : nullptr;
}

CCenterPoint* COldCenterline::GetAt(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < m_points.size() ? m_points[static_cast<std::size_t>(index)]
                                                                          : nullptr;
}

CCenterPoint* COldCenterline::GetNext(POSITION& pos) const {
  CCenterPoint* p = GetAt(pos);
  if (!p) {
    pos = nullptr;
    return nullptr;
  }
  const std::size_t next = ToIndex(pos) + 1;
  pos = next < m_points.size() ? ToPosition(next) : nullptr;
  return p;
}

void COldCenterline::AddCenterPoint(CCenterPoint* point) {
  // Takes ownership without running Check, so chainage and heading have to be set beforehand.
  if (point) m_points.push_back(point);
}

CCenterPoint* COldCenterline::add(double easting, double northing, double centreEasting, double centreNorthing) {
  auto v = std::make_unique<CCenterPoint>(easting, northing, centreEasting, centreNorthing);
  // Check runs while the unique_ptr still owns the vertex, so a rejected one is freed and the list
  // stays as it was.
  if (!Check(v.get())) return nullptr;
  CCenterPoint* added = v.release();
  AddCenterPoint(added);
  return added;
}

// Fills in kp and heading of v from the last vertex p, whose centre describes the element between
// them. The very first vertex has nothing to be measured against and is accepted unchanged.
bool COldCenterline::Check(CCenterPoint* v) {
  const std::size_t n = m_points.size();
  if (n == 0) return true;
  CCenterPoint& p = *m_points.back();
  const double ce = p.centreEasting, cn = p.centreNorthing;
  const double R = Dist(p.easting, p.northing, ce, cn);
  const double D = Dist(v->easting, v->northing, ce, cn);
  // Both ends of an arc must lie at the same radius within m_precision. R = 0 marks a straight
  // element, where no radius applies.
  if (R != 0 && std::fabs(D - R) > m_precision) return false;
  const double turn = Norm(Bearing(v->easting - ce, v->northing - cn) - Bearing(p.easting - ce, p.northing - cn));
  // The direction of the first element is known only now, so the first vertex gets its heading and
  // start chainage late.
  if (n == 1) {
    p.kp = m_startKP;
    p.heading = R == 0 ? Bearing(v->easting - p.easting, v->northing - p.northing)
                       : ArcHeading(p.easting, p.northing, ce, cn, turn);
  }
  if (R == 0) {
    v->heading = Bearing(v->easting - p.easting, v->northing - p.northing);
    v->kp = p.kp + Dist(v->easting, v->northing, p.easting, p.northing);
  } else {
    // With centre (0, 0), p at (0, 100) and v at (100, 0), turn is pi/2: the heading at v is pi,
    // due south, and the chainage grows by 100 * pi/2 = 157.08.
    v->heading = ArcHeading(v->easting, v->northing, ce, cn, turn);
    v->kp = p.kp + std::fabs(turn) * R;
  }
  return true;
}

// Finds the point on the line itself at chainage dal. Outside the stored range the line is
// extended straight along the heading of its first or last vertex. A NaN chainage fails every
// comparison and gives null.
CCenterPoint* COldCenterline::neh(double dal) const {
  if (m_points.size() < 2) return nullptr;
  auto along = [dal](const CCenterPoint& from) {
    auto v = new CCenterPoint(from);
    const double d = dal - from.kp;
    v->easting = from.easting + d * std::sin(from.heading);
    v->northing = from.northing + d * std::cos(from.heading);
    v->centreEasting = v->easting;
    v->centreNorthing = v->northing;
    v->kp = dal;
    return v;
  };
  const CCenterPoint& first = *m_points.front();
  if (dal < first.kp) return along(first);
  for (std::size_t i = 0; i + 1 < m_points.size(); ++i) {
    const CCenterPoint& p = *m_points[i];
    const CCenterPoint& r = *m_points[i + 1];
    // Both ends are included, so a chainage shared by two elements is answered by the earlier one,
    // with that element's heading.
    if (!(p.kp <= dal && dal <= r.kp)) continue;
    // An element of length 0 has no inside: its start vertex.
    const double t = r.kp != p.kp ? (dal - p.kp) / (r.kp - p.kp) : 0;
    auto v = new CCenterPoint(p);
    v->kp = dal;
    if (p.IsStraight()) {
      v->easting = p.easting + t * (r.easting - p.easting);
      v->northing = p.northing + t * (r.northing - p.northing);
      v->centreEasting = v->easting;
      v->centreNorthing = v->northing;
      v->heading = Bearing(r.easting - p.easting, r.northing - p.northing);
    } else {
      const double ce = p.centreEasting, cn = p.centreNorthing;
      const double a =
          t * Norm(Bearing(r.easting - ce, r.northing - cn) - Bearing(p.easting - ce, p.northing - cn));
      const double dE = p.easting - ce, dN = p.northing - cn;
      // Rotates the radius vector clockwise by a: a quarter turn takes (0, 100) to (100, 0). A
      // negative sweep rotates the other way.
      v->easting = ce + dE * std::cos(a) + dN * std::sin(a);
      v->northing = cn + dN * std::cos(a) - dE * std::sin(a);
      v->centreEasting = ce;
      v->centreNorthing = cn;
      v->heading = p.heading + a;
    }
    return v;
  }
  const CCenterPoint& last = *m_points.back();
  if (dal > last.kp) return along(last);
  return nullptr;
}

CCenterPoint* COldCenterline::neh(double dal, double dol) const {
  CCenterPoint* v = neh(dal);
  if (!v) return nullptr;
  const double h = v->heading;
  const double side = m_mirror == 0 ? 1 : -1;
  // (cos h, -sin h) points to the right of the heading: going north, a dol of 5 adds 5 to the
  // easting. A non-zero mirror puts positive offsets on the left. The centre is not moved along.
  v->easting += side * dol * std::cos(h);
  v->northing -= side * dol * std::sin(h);
  return v;
}

CCenterPoint* COldCenterline::DalDoltoEN(double dal, double dol) const { return neh(dal, dol); }

void COldCenterline::Kpomin(double kp, double off, double& keptKp, double& keptOff, bool& found) {
  // Only a strictly smaller offset replaces the kept one, so on a tie the earlier candidate stays.
  if (!found || std::fabs(keptOff) > std::fabs(off)) {
    keptKp = kp;
    keptOff = off;
    found = true;
  }
}

void COldCenterline::Kpop(double northing, double easting, const CCenterPoint& v, double& kp, double& off) const {
  const double dE = easting - v.easting, dN = northing - v.northing, h = v.heading;
  // Splits the vector from v into a part along its heading and a part to the right of it. With v
  // at kp 100 heading north, a position 3 east and 20 north of it gives kp 120 and off 3.
  kp = v.kp + dE * std::sin(h) + dN * std::cos(h);
  off = dE * std::cos(h) - dN * std::sin(h);
}

// Projects the position onto one element and tells whether the foot lies in its chainage range,
// ends included. kp and off may be overwritten even when the answer is false, so use them only on
// true.
bool COldCenterline::Kpopp(double northing, double easting, const CCenterPoint& p, const CCenterPoint& r, double& kp,
                           double& off) const {
  if (p.IsStraight()) {
    // r.heading was set from p to r and so is the direction of this element; p.heading may belong
    // to the element before.
    Kpop(northing, easting, r, kp, off);
  } else {
    const double ce = p.centreEasting, cn = p.centreNorthing;
    const double R = Dist(p.easting, p.northing, ce, cn), D = Dist(easting, northing, ce, cn);
    const double s = Norm(r.heading - p.heading);
    if (s == 0 || !std::isfinite(s)) return false;  // an arc without sweep has no chainage inside
    const double theta = ArcHeading(easting, northing, ce, cn, s);
    const double phi = Norm(theta - p.heading);
    // Chainage grows in proportion to the heading. On a clockwise quarter arc of R = 100 and
    // length 157.08, a position halfway round has phi = pi/4 and lies 78.54 past p.
    kp = p.kp + (r.kp - p.kp) * phi / s;
    // On a clockwise arc the centre is on the right, so a position nearer to it than R has a
    // positive offset; counter-clockwise it is the reverse.
    off = s >= 0 ? R - D : D - R;
  }
  return p.kp <= kp && kp <= r.kp;
}

// Collects perpendicular feet on the elements and on the straight extensions at both ends. The kp
// tests keep each extension to its own side of the line.
void COldCenterline::Kpo1(double northing, double easting, double& keptKp, double& keptOff, bool& found) const {
  if (m_points.size() < 2) return;
  double kp, off;
  const CCenterPoint& first = *m_points.front();
  Kpop(northing, easting, first, kp, off);
  if (kp <= first.kp) Kpomin(kp, off, keptKp, keptOff, found);
  for (std::size_t i = 0; i + 1 < m_points.size(); ++i)
    if (Kpopp(northing, easting, *m_points[i], *m_points[i + 1], kp, off)) Kpomin(kp, off, keptKp, keptOff, found);
  const CCenterPoint& last = *m_points.back();
  Kpop(northing, easting, last, kp, off);
  if (kp >= last.kp) Kpomin(kp, off, keptKp, keptOff, found);
}

// Serves the outside of a bend, where a position has no foot on either neighbour. For the line (0,
// 0), (0, 100), (100, 100) and a position 3 west and 4 north of the corner, chainage 104 is past
// the first element and 97 before the second, so the corner wins with kp 100 and distance 5.
void COldCenterline::Kpo2(double northing, double easting, double& keptKp, double& keptOff, bool& found) const {
  if (m_points.size() < 3) return;
  for (std::size_t i = 0; i + 1 < m_points.size(); ++i) {
    const CCenterPoint& s = *m_points[i];
    const CCenterPoint& r = *m_points[i + 1];
    double off = Dist(easting, northing, s.centreEasting, s.centreNorthing);
    // A heading that grows at the vertex is a right bend, whose outer side is on the left and so
    // negative: -5 in that example.
    if (Norm(r.heading - s.heading) > 0) off = -off;
    Kpomin(s.kp, off, keptKp, keptOff, found);
  }
}

bool COldCenterline::Kpo(double northing, double easting, double& kp, double& off) const {
  bool found = false;
  kp = off = 0;
  // Kpo1 goes first so that, on equal offsets, a perpendicular foot is kept over a vertex.
  Kpo1(northing, easting, kp, off, found);
  Kpo2(northing, easting, kp, off, found);
  if (!found) {
    kp = off = 0;
    return false;
  }
  // The steps count right as positive; the flip here matches the side that neh chooses, so both
  // conversions agree.
  if (m_mirror != 0) off = -off;
  return true;
}

void COldCenterline::ENtoDalDol(double easting, double northing, double& dal, double& dol) const {
  Kpo(northing, easting, dal, dol);
}

double COldCenterline::Heading(double easting, double northing) const {
  double dal, dol;
  Kpo(northing, easting, dal, dol);
  std::unique_ptr<CCenterPoint> v(neh(dal, dol));
  return v ? v->heading : 0;
}

double COldCenterline::NearestPoints(double northing, double easting, POSITION& first, POSITION& second) const {
  if (m_points.empty()) return -1;
  std::size_t nearest = 0;
  double d = Dist(easting, northing, m_points[0]->easting, m_points[0]->northing);
  for (std::size_t i = 1; i < m_points.size(); ++i) {
    const double di = Dist(easting, northing, m_points[i]->easting, m_points[i]->northing);
    if (di < d) d = di, nearest = i;
  }
  // Must come before the pair is chosen: with a single vertex, nearest - 1 would wrap around. On
  // -1, first and second stay untouched.
  if (m_points.size() < 2) return -1;
  auto dist = [&](std::size_t i) { return Dist(easting, northing, m_points[i]->easting, m_points[i]->northing); };
  if (nearest + 1 < m_points.size()) {
    // The closer neighbour completes the pair; on a tie it is the previous vertex.
    if (nearest == 0 || dist(nearest + 1) < dist(nearest - 1)) {
      first = ToPosition(nearest);
      second = ToPosition(nearest + 1);
    } else {
      first = ToPosition(nearest - 1);
      second = ToPosition(nearest);
    }
  } else {
    first = ToPosition(nearest - 1);
    second = ToPosition(nearest);
  }
  return d;
}

int COldCenterline::PointHit(POSITION* first, Point point, float tolerance) const {
  POSITION f = nullptr, s = nullptr;
  const double d = NearestPoints(point.x, point.y, f, s);
  // The result is the index of the pair's first vertex plus one, which keeps a hit at index 0
  // apart from the 0 of a miss.
  if (d >= 0 && tolerance > d) {
    if (first) *first = f;
    return static_cast<int>(ToIndex(f)) + 1;
  }
  if (first) *first = nullptr;
  return 0;
}

int COldCenterline::GetMinMax(Point* lowest, Point* highest) const {
  if (m_points.empty()) return 0;
  Point lo(m_points[0]->northing, m_points[0]->easting), hi = lo;
  for (const CCenterPoint* p : m_points) {
    lo.x = std::min(lo.x, p->northing), lo.y = std::min(lo.y, p->easting);
    hi.x = std::max(hi.x, p->northing), hi.y = std::max(hi.y, p->easting);
  }
  if (lowest) *lowest = lo;
  if (highest) *highest = hi;
  return 1;
}

bool COldCenterline::DrawTop(Vyk::Canvas::CDrawContext* dc, const COnScreenWorld& world,
                             const CPenDefinitionList& pens) const {
  using namespace Vyk::Canvas;
  if (m_points.size() < 2 || !dc) return false;
  // Pen 0: a geometric pen for wide styled lines, else a plain one.
  const int width = static_cast<int>(pens.GetWidth(0) + 0.5f);
  const int style = pens.GetStyle(0);
  const COLORREF colour = pens.GetColor(0);
  const bool plainStyle = style == 0 || style == 5 || style == 6 || style == 0x10000 || style == 0x10005 ||
                          style == 0x10006;
  // The canvas knows the basic styles; an inside-frame pen is drawn solid.
  int canvasStyle = style & 0xFF;
  if (canvasStyle > PS_NULL) canvasStyle = PS_SOLID;
  // A wide pen outside the plain styles is raised to at least 50: width 3 becomes 50, width 80
  // stays.
  const CPen pen = width > 1 && !plainStyle ? CPen(canvasStyle, std::max(width, 50), colour)
                                            : CPen(canvasStyle, width, colour);
  const CPen oldPen = dc->SelectPen(pen);
  const COLORREF oldText = dc->SetTextColor(colour);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  for (std::size_t i = 0; i + 1 < m_points.size(); ++i) {
    const CCenterPoint& q = *m_points[i];
    const CCenterPoint& p = *m_points[i + 1];
    const double zero = 0;
    const POINT Q = world.WorldToScreen(q.easting, q.northing, zero);
    const POINT P = world.WorldToScreen(p.easting, p.northing, zero);
    const double ce = q.centreEasting, cn = q.centreNorthing;
    const double R = Dist(q.easting, q.northing, ce, cn);
    dc->MoveTo(Q.x, Q.y);
    // For a tiny R the acos argument below would leave its range, so such elements, like straight
    // ones with R = 0, are drawn as one line.
    if (R > 0.01 && std::isfinite(R)) {
      const double s = Norm(Bearing(p.easting - ce, p.northing - cn) - Bearing(q.easting - ce, q.northing - cn));
      // The angle whose chord departs from the arc by 0.01: about 0.0283 for R = 100, so a quarter
      // arc takes 56 chords. The limit of 200 makes very large arcs coarser.
      const double step = std::fabs(2 * std::acos((R - 0.01) / R));
      const int n = static_cast<int>(std::min(std::floor(std::fabs(s / step) + 0.5), 200.0));
      const double dE = q.easting - ce, dN = q.northing - cn;
      for (int k = 0; k < n; ++k) {
        const double a = k * s / n;
        const double e = ce + dE * std::cos(a) + dN * std::sin(a), nn = cn + dN * std::cos(a) - dE * std::sin(a);
        const POINT V = world.WorldToScreen(e, nn, zero);
        dc->LineTo(V.x, V.y);
      }
    }
    // Ends on the vertex itself, so rounding in the rotation leaves no gap before the next
    // element. With n = 0 this is the whole element.
    dc->LineTo(P.x, P.y);
  }
  dc->SetBkMode(oldMode);
  dc->SetTextColor(oldText);
  dc->SelectPen(oldPen);
  return true;
}
