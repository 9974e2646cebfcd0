/*
 * Models a survey line as a chain of straight or arc sections, each with a chainage range, and
 * converts between map positions and line coordinates. ToLine picks a section with FindSection and
 * measures in it with CSection::Locate; FromLine picks one by chainage and goes back through
 * CSection::PointAt. Derived geometry is refreshed by Recompute after a change to a section, while
 * the line remembers its last search and has to drop it through ResetCache when its sections
 * change. Bearings are in degrees clockwise from north. Load accepts older archive layouts, and
 * Save writes the current one.
 */
#include "SurveyLine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// kDeg is the number of degrees in one radian: multiplying by it gives degrees, dividing gives
// radians.
constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = 180.0 / kPi;

// Brings an angle into 0 up to but not including 360; -90 becomes 270. A tiny negative value can
// round to exactly 360 when 360 is added, which the last line turns into 0.
double Normalize(double degrees) {
  double d = std::fmod(degrees, 360.0);
  if (d < 0) d += 360.0;
  return d >= 360.0 ? 0.0 : d;
}
// The arguments of atan2 are swapped against the mathematical convention, so north (0, 1) gives 0
// and east (1, 0) gives 90. Sin then yields the x part of a bearing and Cos the y part.
double Bearing(double dx, double dy) { return Normalize(std::atan2(dx, dy) * kDeg); }
double Sin(double degrees) { return std::sin(degrees / kDeg); }
double Cos(double degrees) { return std::cos(degrees / kDeg); }

}  // namespace

using Vyk::Lines::sSectionPosition;

// --- CSection ----------------------------------------------------------------------------------

CSection::CSection() { Recompute(); }

CSection::CSection(double sx, double sy, double sz, double ex, double ey, double ez, double radius,
                   double startChainage, double endChainage, double extra1, double extra2, bool beyondStart,
                   bool beyondEnd)
    : m_start{sx, sy, sz},
      m_end{ex, ey, ez},
      m_radius(radius),
      m_startChainage(startChainage),
      m_endChainage(endChainage),
      m_extra{extra1, extra2},
      m_flags((beyondStart ? kBeyondStart : 0) | (beyondEnd ? kBeyondEnd : 0)) {
  Recompute();
}

// Derives everything else from the ends, radius and chainages, so it must follow any change to
// them; it also drops the position cached by Locate. A positive radius curves to the right. From
// (0, 0) to (0, 100) with radius 100 the centre is at (86.6, 50), the angle 60 degrees, the
// tangents 330 and 30, and the length 104.72.
void CSection::Recompute() {
  m_cached = false;
  const double dx = m_end[0] - m_start[0], dy = m_end[1] - m_start[1];
  m_dz = m_end[2] - m_start[2];
  m_chord = std::hypot(dx, dy);
  m_chord3D = std::hypot(m_chord, m_dz);
  m_chordBearing = m_chord > 0 ? Bearing(dx, dy) : 0.0;
  m_valid = std::isfinite(m_chord) && std::isfinite(m_radius);
  m_centre[0] = (m_start[0] + m_end[0]) / 2;
  m_centre[1] = (m_start[1] + m_end[1]) / 2;
  m_angle = 0.0;
  if (IsArc()) {
    const double r = std::fabs(m_radius);
    if (r < m_chord / 2) {
      // No circle of this radius passes through both ends.
      m_valid = false;
      m_startTangent = m_endTangent = m_chordBearing;
      m_length = m_chord;
      m_length3D = m_chord3D;
      m_arcToChord = 1.0;
    } else {
      // Distance from the middle of the chord to the centre. Rounding can make the difference
      // slightly negative when the chord is almost the diameter, hence the lower bound of 0.
      const double h = std::sqrt(std::max(0.0, r * r - m_chord * m_chord / 4));
      const double side = m_radius > 0 ? 1.0 : -1.0;
      // The right-hand normal of the chord is (dy, -dx) / chord.
      m_centre[0] += side * h * dy / m_chord;
      m_centre[1] -= side * h * dx / m_chord;
      // The angle is at most half a circle, so of the two arcs through both ends the shorter one
      // is meant.
      m_angle = 2 * std::asin(std::min(1.0, m_chord / (2 * r)));
      m_startTangent = Normalize(m_chordBearing - side * m_angle * kDeg / 2);
      m_endTangent = Normalize(m_chordBearing + side * m_angle * kDeg / 2);
      m_length = r * m_angle;
      m_length3D = std::hypot(m_length, m_dz);
      m_arcToChord = m_length / m_chord;
    }
  } else {
    m_startTangent = m_endTangent = m_chordBearing;
    m_length = m_chord;
    m_length3D = m_chord3D;
    m_arcToChord = 1.0;
  }
  // Chainage units per unit of length, negative where the chainage falls along the section. A
  // length of 1000 numbered from 0 to 1 gives 0.001; a section without length gets 1.
  m_scale = m_length > 0 ? (m_endChainage - m_startChainage) / m_length : 1.0;
}

void CSection::SetStart(double x, double y, double z) {
  m_start[0] = x, m_start[1] = y, m_start[2] = z;
  Recompute();
}
void CSection::SetEnd(double x, double y, double z) {
  m_end[0] = x, m_end[1] = y, m_end[2] = z;
  Recompute();
}
void CSection::SetRadius(double radius) {
  m_radius = radius;
  Recompute();
}
void CSection::SetChainage(double start, double end) {
  m_startChainage = start;
  m_endChainage = end;
  Recompute();
}

// Runs the same curve the other way. Swapping the ends turns a right-hand bend into a left-hand
// one, so the radius changes sign, and the two beyond flags trade places to stay with their ends.
// Every location keeps its chainage. A section without length is left as it is.
void CSection::Reverse() {
  if (m_length <= 0) return;
  std::swap(m_start, m_end);
  std::swap(m_startChainage, m_endChainage);
  m_radius = -m_radius;
  const int32_t bits = m_flags & (kBeyondStart | kBeyondEnd);
  m_flags = (m_flags & ~(kBeyondStart | kBeyondEnd)) | ((bits & kBeyondStart) ? kBeyondEnd : 0) |
            ((bits & kBeyondEnd) ? kBeyondStart : 0);
  Recompute();
}

// Direction of travel at a distance from the start. On the arc described at Recompute, a distance
// of 52.36 turns 330 by 30 degrees to 0, the bearing of the chord.
double CSection::BearingAt(double along) const {
  if (!IsArc() || !m_valid) return m_chordBearing;
  const double side = m_radius > 0 ? 1.0 : -1.0;
  return Normalize(m_startTangent + side * along / std::fabs(m_radius) * kDeg);
}

// The chainage is not limited to the section: values outside its range continue along the line or
// around the circle. With a scale of 0 the start is used.
void CSection::PointAt(double chainage, double offset, double& x, double& y) const {
  const double along = m_scale != 0 ? (chainage - m_startChainage) / m_scale : 0.0;
  if (IsArc() && m_valid) {
    const double r = std::fabs(m_radius);
    const double side = m_radius > 0 ? 1.0 : -1.0;
    // Bearing from the centre to the start, turned on by the distance along: clockwise for a
    // right-hand arc, the other way for a left-hand one.
    const double radial = Bearing(m_start[0] - m_centre[0], m_start[1] - m_centre[1]) + side * along / r * kDeg;
    x = m_centre[0] + r * Sin(radial);
    y = m_centre[1] + r * Cos(radial);
  } else {
    x = m_start[0] + Sin(m_chordBearing) * along;
    y = m_start[1] + Cos(m_chordBearing) * along;
  }
  // A positive offset lies to the right of the direction in which the chainage grows. From (0, 0)
  // to (0, 100) with chainage 0 to 100, chainage 40 and offset 5 give (5, 40); numbered from 100
  // down to 0 they give (-5, 60).
  const double sideways = m_scale < 0 ? -offset : offset;
  const double b = BearingAt(along) + 90.0;
  x += Sin(b) * sideways;
  y += Cos(b) * sideways;
}

// Returns a reference to the section's single cached result, so the next call with another
// position overwrites it; read or copy it before then. z and reference only take part in the cache
// key. The offset is positive to the right of the section's own direction, whatever the chainage
// does.
const sSectionPosition& CSection::Locate(double x, double y, double z, double reference) const {
  if (m_cached && m_cacheIn[0] == x && m_cacheIn[1] == y && m_cacheIn[2] == z && m_cacheIn[3] == reference)
    return m_cache;
  sSectionPosition p;
  const double px = x - m_start[0], py = y - m_start[1];
  if (IsArc() && m_valid) {
    const double r = std::fabs(m_radius);
    const double side = m_radius > 0 ? 1.0 : -1.0;
    const double bStart = Bearing(m_start[0] - m_centre[0], m_start[1] - m_centre[1]);
    const double bPoint = Bearing(x - m_centre[0], y - m_centre[1]);
    // Angle travelled from the start in the direction of the arc, from 0 to 360. The split between
    // before the start and past the end lies opposite the middle of the arc: for a 60 degree arc
    // it is at 210, so 200 stays as past the end and 350 becomes -10.
    double delta = Normalize(side > 0 ? bPoint - bStart : bStart - bPoint);
    // Positions before the start have a negative distance along.
    if (delta > 180.0 + m_angle * kDeg / 2) delta -= 360.0;
    p.along = r * delta / kDeg;
    const double d = std::hypot(x - m_centre[0], y - m_centre[1]);
    p.offset = side > 0 ? r - d : d - r;
  } else if (m_chord > 0) {
    const double ux = (m_end[0] - m_start[0]) / m_chord, uy = (m_end[1] - m_start[1]) / m_chord;
    p.along = px * ux + py * uy;
    p.offset = px * uy - py * ux;
  }
  p.remaining = m_length - p.along;
  p.toStart = std::hypot(px, py);
  p.toEnd = std::hypot(x - m_end[0], y - m_end[1]);
  p.bearingToStart = Bearing(m_start[0] - x, m_start[1] - y);
  p.bearingToEnd = Bearing(m_end[0] - x, m_end[1] - y);
  p.chainage = m_startChainage + p.along * m_scale;
  // Height follows the distance along in proportion and continues with the same slope beyond the
  // ends.
  p.height = m_start[2] + (m_length > 0 ? m_dz * p.along / m_length : 0.0);
  m_cache = p;
  m_cacheIn[0] = x, m_cacheIn[1] = y, m_cacheIn[2] = z, m_cacheIn[3] = reference;
  m_cached = true;
  return m_cache;
}

// Tells on which side of the section the point lies as a compass quarter: 1 north, 2 east, 3
// south, 4 west, and 0 within 0.01 of it. A point 5 to the right of a section heading north gives
// direction 90 and so 2. For a section without length the direction from its start is used.
int CSection::SideCode(double x, double y) const {
  double direction = 0.0;
  if (m_length <= 0) {
    if (std::hypot(x - m_start[0], y - m_start[1]) < 0.01) return 0;
    direction = Bearing(x - m_start[0], y - m_start[1]);
  } else {
    const sSectionPosition& p = Locate(x, y);
    if (std::fabs(p.offset) < 0.01) return 0;
    // The distance along is limited to the section, so a point past an end of an arc uses the
    // bearing at that end.
    direction = BearingAt(std::clamp(p.along, 0.0, m_length)) + (p.offset > 0 ? 90.0 : -90.0);
  }
  const double d = Normalize(direction);
  if (d >= 315.0 || d < 45.0) return 1;
  if (d < 135.0) return 2;
  if (d < 225.0) return 3;
  return 4;
}

// A positive distance moves the section to the right. An arc keeps its centre and angle, so a
// right-hand arc of radius 100 moved by 20 gets radius 80. Heights and chainages are kept, which
// means that the scale changes along with the length of an arc.
CSection CSection::Parallel(double distance) const {
  CSection copy(*this);
  if (IsArc() && m_valid) {
    const double r = std::fabs(m_radius);
    const double newRadius = m_radius > 0 ? r - distance : r + distance;
    const double f = r > 0 ? newRadius / r : 1.0;
    for (int i = 0; i < 2; ++i) {
      copy.m_start[i] = m_centre[i] + (m_start[i] - m_centre[i]) * f;
      copy.m_end[i] = m_centre[i] + (m_end[i] - m_centre[i]) * f;
    }
    copy.m_radius = m_radius > 0 ? newRadius : -newRadius;
  } else {
    const double b = m_chordBearing + 90.0;
    copy.m_start[0] += Sin(b) * distance, copy.m_start[1] += Cos(b) * distance;
    copy.m_end[0] += Sin(b) * distance, copy.m_end[1] += Cos(b) * distance;
  }
  copy.Recompute();
  return copy;
}

// Compares stored values exactly, without tolerance. The version counts too, so sections of the
// same shape loaded from different layouts are unequal.
bool CSection::operator==(const CSection& o) const {
  return m_version == o.m_version && std::equal(m_start, m_start + 3, o.m_start) &&
         std::equal(m_end, m_end + 3, o.m_end) && m_radius == o.m_radius && m_startChainage == o.m_startChainage &&
         m_endChainage == o.m_endChainage && m_extra[0] == o.m_extra[0] && m_extra[1] == o.m_extra[1] &&
         m_flags == o.m_flags;
}

// The order written here must stay in step with what Load reads for the version stored in front:
// eleven doubles and then the flags word.
void CSection::Save(Vyk::IArchive& a, int32_t) const {
  a.WriteInt32(kVersion);
  for (double v : {m_start[0], m_start[1], m_start[2], m_end[0], m_end[1], m_end[2], m_radius, m_startChainage,
                   m_endChainage, m_extra[0], m_extra[1]})
    a.WriteDouble(v);
  a.WriteInt32(m_flags);
}

void CSection::Load(Vyk::IArchive& a) {
  int32_t version = 0;
  a.ReadInt32(version);
  m_version = version;
  if (version < 1 || version > 3) a.Error(7, "Section");
  double v[11] = {0};
  // Versions 1 and 2 have no extra values, which then stay 0. Version 2 stores the two beyond
  // flags as separate integers, version 3 as one word, and version 1 not at all.
  const int doubles = version == 3 ? 11 : 9;
  for (int i = 0; i < doubles; ++i) a.ReadDouble(v[i]);
  int32_t flags = 0;
  if (version == 2) {
    int32_t beyondStart = 0, beyondEnd = 0;
    a.ReadInt32(beyondStart).ReadInt32(beyondEnd);
    flags = (beyondStart ? kBeyondStart : 0) | (beyondEnd ? kBeyondEnd : 0);
  } else if (version == 3) {
    a.ReadInt32(flags);
  }
  CSection loaded(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], false, false);
  // An arc shorter than its chord allows comes only from a damaged file.
  if (!loaded.IsValid()) a.Error(7, "Section");
  // Set after construction because the constructor takes only the two beyond flags, while the
  // stored word may hold other bits.
  loaded.m_flags = flags;
  loaded.m_version = version;
  *this = loaded;
}

// --- CSurveyLine -------------------------------------------------------------------------------

void CSurveyLine::Clear() {
  m_version = kVersion;
  name.clear();
  fileName.clear();
  type = kStraight;
  offset = 0;
  further = 0;
  m_sections.clear();
  flags = kDefaultFlags;
  ResetCache();
}

// A point is held as one section whose start and end coincide, with chainage 0 to 1. AppendPoint
// later uses that end as the start of the first real section.
void CSurveyLine::SetPoint(double x, double y, double z, double extra1, double extra2, double radius) {
  m_sections = {CSection(x, y, z, x, y, z, radius, 0.0, 1.0, extra1, extra2, false, false)};
  type = kPoint;
  ResetCache();
}

bool CSurveyLine::SetStraight(double sx, double sy, double sz, double ex, double ey, double ez, double startChainage,
                              double endChainage, double radius, double extra1, double extra2) {
  CSection s(sx, sy, sz, ex, ey, ez, radius, startChainage, endChainage, extra1, extra2, false, false);
  // Written as a negation so that a NaN length is refused too. On false the line is unchanged.
  if (!(s.Length() > 0) || !s.IsValid()) return false;
  m_sections = {s};
  type = kStraight;
  ResetCache();
  return true;
}

// Sections without length or with an impossible arc are left out, so the returned count can be
// smaller than the input. If none remains, the line is empty and of type straight.
int CSurveyLine::SetSections(const std::vector<CSection>& sections) {
  m_sections.clear();
  for (const CSection& s : sections)
    if (s.Length() > 0 && s.IsValid()) m_sections.push_back(s);
  type = m_sections.size() > 1 ? kPolyline : kStraight;
  ResetCache();
  return static_cast<int>(m_sections.size());
}

// Adds a straight section from the current end to the new point. A chainage of 0 means not given:
// the numbering then goes on at the previous section's scale, so 120 further on from 500 at scale
// 1 gives 620. A point equal to the current end adds nothing.
void CSurveyLine::AppendPoint(double x, double y, double z, double chainage, double extra1, double extra2) {
  ResetCache();
  if (m_sections.empty()) {
    SetPoint(x, y, z, extra1, extra2);
    if (chainage != 0.0) m_sections[0].SetChainage(chainage, chainage + 1.0);
    return;
  }
  const CSection& previous = m_sections.back();
  CSection s(previous.EndX(), previous.EndY(), previous.EndZ(), x, y, z, 0.0, previous.EndChainage(), 0.0, extra1,
             extra2, false, false);
  if (!(s.Length() > 0)) return;
  const double start = previous.EndChainage();
  s.SetChainage(start, chainage != 0.0 ? chainage : start + s.Length() * previous.Scale());
  // A lone point was only a starting position and gives way to the first real section. The
  // reference previous is no longer valid from here on, which is why start was copied before.
  if (type == kPoint) m_sections.clear();
  m_sections.push_back(s);
  type = m_sections.size() > 1 ? kPolyline : kStraight;
}

// Lengthens a single section along its chord; any other number of sections is refused. The type
// becomes polyline even though one section remains, so ToLine then divides the chainage by 1000.
bool CSurveyLine::Extend(double distance) {
  if (m_sections.size() != 1 || m_sections[0].Length() <= 0) return false;
  CSection& s = m_sections[0];
  const double b = s.ChordBearing();
  s.SetEnd(s.EndX() + Sin(b) * distance, s.EndY() + Cos(b) * distance, s.EndZ());
  s.SetChainage(s.StartChainage(), s.EndChainage() + distance * (s.Scale() != 0 ? s.Scale() : 1.0));
  type = kPolyline;
  ResetCache();
  return true;
}

// Replaces a single section by a north-south one centred on its old start. A start of (10, 20) and
// a length of 100 give (10, -30) to (10, 70), with the chainage running up from the old start
// chainage.
bool CSurveyLine::ReplaceByCentred(double length) {
  if (m_sections.size() != 1 || !(length > 0)) return false;
  // A copy, because the element is overwritten by a section built from its values.
  const CSection old = m_sections[0];
  m_sections[0] = CSection(old.StartX(), old.StartY() - length / 2, old.StartZ(), old.StartX(), old.StartY() + length / 2,
                           old.StartZ(), 0.0, old.StartChainage(), old.StartChainage() + length, old.Extra1(),
                           old.Extra2(), false, false);
  type = kStraight;
  ResetCache();
  return true;
}

bool CSurveyLine::RemoveSections(int first, int count, bool keepChainage) {
  const int n = static_cast<int>(m_sections.size());
  if (first < 0 || count <= 0 || first + count > n) return false;
  m_sections.erase(m_sections.begin() + first, m_sections.begin() + first + count);
  // Only a removal from the middle leaves a gap. It is closed by pulling the start of the
  // following section to the end of the one before.
  if (first > 0 && first < static_cast<int>(m_sections.size())) {
    const CSection& before = m_sections[static_cast<std::size_t>(first) - 1];
    CSection& after = m_sections[static_cast<std::size_t>(first)];
    after.SetStart(before.EndX(), before.EndY(), before.EndZ());
    if (keepChainage) {
      // Worked out once before the loop changes any chainage. If the section before ends at 200
      // and the next starts at 350, every section from the join onwards moves by -150 and the
      // numbering runs on without a jump.
      const double shift = before.EndChainage() - after.StartChainage();
      for (std::size_t i = static_cast<std::size_t>(first); i < m_sections.size(); ++i)
        m_sections[i].SetChainage(m_sections[i].StartChainage() + shift,
                                  i == static_cast<std::size_t>(first) ? m_sections[i].EndChainage() + shift
                                                                      : m_sections[i].EndChainage() + shift);
    }
  }
  type = m_sections.size() > 1 ? kPolyline : kStraight;
  ResetCache();
  return true;
}

// The type given here lasts if the sections come through AppendSections. AddPoint replaces it,
// first with point and then with straight or polyline as sections appear.
void CSurveyLine::Reset(const std::string& lineName, const std::string& comment, int32_t number1, int32_t number2,
                        int32_t number3) {
  Clear();
  name = lineName;
  fileName = comment;
  type = number1;
  offset = number2;
  further = number3;
}

void CSurveyLine::AddPoint(double east, double north, double height, double chainage, double value1, double value2) {
  if (m_sections.empty()) {
    SetPoint(east, north, height, value1, value2);
    // Start and end chainage are made equal, so that the section AppendPoint adds next starts
    // exactly at the chainage of this point.
    m_sections[0].SetChainage(chainage, chainage);
    return;
  }
  AppendPoint(east, north, height, chainage, value1, value2);
}

// The records become straight sections exactly as given: they are not joined to each other, and
// the line's type does not change. Records without length are skipped and not counted.
int CSurveyLine::AppendSections(const std::vector<sSectionRecord>& records) {
  int appended = 0;
  for (const sSectionRecord& r : records) {
    CSection s(r.start[0], r.start[1], r.start[2], r.end[0], r.end[1], r.end[2], 0.0, r.startChainage, r.endChainage,
               r.value1, r.value2, false, false);
    if (!(s.Length() > 0)) continue;
    m_sections.push_back(s);
    ++appended;
  }
  if (appended) ResetCache();
  return appended;
}

// Null pointers are passed over, so a caller can ask for single values; start and end need room
// for three doubles. On a bad index nothing is written.
bool CSurveyLine::GetSection(int index, double* start, double* end, double* startChainage, double* endChainage,
                             double* value1, double* value2) const {
  if (index < 0 || index >= static_cast<int>(m_sections.size())) return false;
  const CSection& s = m_sections[static_cast<std::size_t>(index)];
  if (start) start[0] = s.StartX(), start[1] = s.StartY(), start[2] = s.StartZ();
  if (end) end[0] = s.EndX(), end[1] = s.EndY(), end[2] = s.EndZ();
  if (startChainage) *startChainage = s.StartChainage();
  if (endChainage) *endChainage = s.EndChainage();
  if (value1) *value1 = s.Extra1();
  if (value2) *value2 = s.Extra2();
  return true;
}

double CSurveyLine::Length() const {
  double sum = 0;
  for (const CSection& s : m_sections) sum += s.Length();
  return sum;
}

double CSurveyLine::Length3D() const {
  double sum = 0;
  for (const CSection& s : m_sections) sum += s.Length3D();
  return sum;
}

// Chainage gained per unit of length over the whole line. A difference within 0.005 of the length
// counts as exactly 1 or -1: 1000 over 1000.003 gives 1, while 1 over 1000 gives 0.001. An empty
// line gives 1.
double CSurveyLine::ChainageScale() const {
  const double total = Length();
  if (m_sections.empty() || !(total > 0)) return 1.0;
  const double diff = m_sections.back().EndChainage() - m_sections.front().StartChainage();
  if (std::fabs(std::fabs(diff) - total) < 0.005) return diff < 0 ? -1.0 : 1.0;
  return diff / total;
}

// Keeps at most one of the two scale flags set. With kScaleFixed and a scale other than one to
// one, neither is.
void CSurveyLine::UpdateScaleState() {
  const double scale = ChainageScale();
  flags &= ~(kOneToOne | kScaled);
  if (std::fabs(std::fabs(scale) - 1.0) <= 1e-6) flags |= kOneToOne;
  else if (!(flags & kScaleFixed)) flags |= kScaled;
}

// Spreads the range over the sections in proportion to length. Sections of 100 and 300 with the
// range 0 to 800 get 0 to 200 and 200 to 800. The running sum is the same at the end of one
// section and the start of the next, so the two chainages match exactly.
void CSurveyLine::AssignChainage(double start, double end) {
  const double total = Length();
  double done = 0;
  for (CSection& s : m_sections) {
    const double a = total > 0 ? start + (end - start) * done / total : start;
    done += s.Length();
    const double b = total > 0 ? start + (end - start) * done / total : end;
    s.SetChainage(a, b);
  }
  UpdateScaleState();
  ResetCache();
}

// Numbers the sections one to one with their length, up or down according to kIncreasing. Starting
// at 1000 and decreasing, sections of 100 and 50 get 1000 to 900 and 900 to 850.
void CSurveyLine::AssignChainageSteps(double start) {
  const double direction = (flags & kIncreasing) ? 1.0 : -1.0;
  double at = start;
  for (CSection& s : m_sections) {
    const double next = at + direction * s.Length();
    s.SetChainage(at, next);
    at = next;
  }
  UpdateScaleState();
  ResetCache();
}

// Returns the first section in the range whose zone holds the point, or -1. Zones meet at the line
// that halves the bend, found by adding the unit tangents on both sides of the joint. With a bend
// from north to east at (0, 100) the sum is (1, 1), so (10, 95) gives 5 and belongs to the second
// section. The caller must keep first and last within the line.
int CSurveyLine::SearchRange(double x, double y, int first, int last) const {
  const int n = static_cast<int>(m_sections.size());
  auto unit = [](double bearing, double& ux, double& uy) {
    ux = Sin(bearing);
    uy = Cos(bearing);
  };
  for (int k = first; k <= last; ++k) {
    const CSection& s = m_sections[static_cast<std::size_t>(k)];
    double ax, ay, bx, by;
    unit(s.StartTangent(), ax, ay);
    if (k > 0) {
      double px, py;
      unit(m_sections[static_cast<std::size_t>(k) - 1].EndTangent(), px, py);
      ax += px, ay += py;
    }
    unit(s.EndTangent(), bx, by);
    if (k + 1 < n) {
      double nx, ny;
      unit(m_sections[static_cast<std::size_t>(k) + 1].StartTangent(), nx, ny);
      bx += nx, by += ny;
    }
    const bool afterStart = (x - s.StartX()) * ax + (y - s.StartY()) * ay >= 0;
    const bool beforeEnd = (x - s.EndX()) * bx + (y - s.EndY()) * by <= 0;
    if (afterStart && beforeEnd) return k;
  }
  return -1;
}

// Looks near the previous result first, as successive positions are mostly close together. The
// remembered index is used without a range check, so a change of the sections without ResetCache
// could leave it pointing at a wrong or missing section.
int CSurveyLine::FindSection(double x, double y) const {
  if (m_cachedSection >= 0 && x == m_cacheX && y == m_cacheY) return m_cachedSection;
  const int n = static_cast<int>(m_sections.size());
  if (n == 0) return -1;
  int found = -1;
  if (n == 1) {
    found = 0;
  } else {
    const int last = m_cachedSection;
    bool searched = false;
    if (!searchAll && last >= 0) {
      const CSection& s = m_sections[static_cast<std::size_t>(last)];
      if (s.Length() > 0) {
        const double distance = std::hypot(x - m_cacheX, y - m_cacheY);
        // The window grows with the distance moved since the last search: 250 with sections of 100
        // gives 2 * 2 + 5 = 9 sections on either side.
        const double half = std::trunc(distance / s.Length()) * 2 + 5;
        const int from = static_cast<int>(std::max(0.0, last - half));
        const int to = static_cast<int>(std::min<double>(n - 1, last + half));
        found = SearchRange(x, y, from, to);
        searched = true;
        if (found < 0) {
          const sSectionPosition& p = s.Locate(x, y);
          // The whole line is not searched when the last hit was an end section and the point lies
          // out beyond that end. The fallback to the nearer end of the line, further down, covers
          // that case.
          const bool wholeLine = searchAllOnFailure || (last == 0 && p.along < 0) || (last > 0 && last < n - 1) ||
                                 (last == n - 1 && p.along < s.Length());
          if (wholeLine) found = SearchRange(x, y, 0, n - 1);
        }
      }
    }
    // No window (first search, search-all option, or a zero-length section to divide by).
    if (!searched) found = SearchRange(x, y, 0, n - 1);
    const CSection& firstSection = m_sections.front();
    const CSection& lastSection = m_sections.back();
    const double toFirst = std::hypot(x - firstSection.StartX(), y - firstSection.StartY());
    const double toLast = std::hypot(x - lastSection.EndX(), y - lastSection.EndY());
    if (found < 0) {
      found = toFirst <= toLast ? 0 : n - 1;
    } else {
      // A zone reaches out sideways without limit, so a section can claim a point that is really
      // nearer to an end of the line. If the distance to that end is smaller than the offset, the
      // end section is taken.
      const double distance = std::fabs(m_sections[static_cast<std::size_t>(found)].Locate(x, y).offset);
      if (toFirst < distance) found = 0;
      else if (toLast < distance) found = n - 1;
    }
  }
  m_cachedSection = found;
  m_cacheX = x;
  m_cacheY = y;
  return found;
}

// Gives the chainage as stored in the sections, neither limited nor divided by 1000 as ToLine does
// for a polyline. An empty line gives 0, which is also a possible chainage.
double CSurveyLine::GetDistanceAlong(double x, double y) const {
  const int index = FindSection(x, y);
  if (index < 0) return 0.0;
  return m_sections[static_cast<std::size_t>(index)].Locate(x, y).chainage;
}

bool CSurveyLine::ToLine(double x, double y, double& first, double& second) const {
  first = second = 0.0;
  if (m_sections.empty()) return false;
  // For a point the pair is the distance to it and the bearing from the position towards it.
  if (type == kPoint) {
    const sSectionPosition& p = m_sections.front().Locate(x, y);
    first = p.toStart;
    second = p.bearingToStart;
    return true;
  }
  const int index = FindSection(x, y);
  if (index < 0) return false;
  const CSection& s = m_sections[static_cast<std::size_t>(index)];
  const sSectionPosition& p = s.Locate(x, y);
  double chainage = p.chainage;
  if (type == kPolyline) {
    // Clamp to the section's chainage range unless it may be projected beyond that end; a
    // decreasing chainage swaps which bound is the lower.
    const double lo = std::min(s.StartChainage(), s.EndChainage()), hi = std::max(s.StartChainage(), s.EndChainage());
    const bool increasing = s.EndChainage() >= s.StartChainage();
    const bool beyondLow = s.Flags() & (increasing ? CSection::kBeyondStart : CSection::kBeyondEnd);
    const bool beyondHigh = s.Flags() & (increasing ? CSection::kBeyondEnd : CSection::kBeyondStart);
    // Matters at bends as well as at the ends. Outside a bend from north to east at (0, 100), the
    // position (-10, 105) belongs to the first section but projects 5 past its end, so it gets the
    // chainage of the bend.
    if (chainage < lo && !beyondLow) chainage = lo;
    if (chainage > hi && !beyondHigh) chainage = hi;
    // Only polylines use thousandths of the stored chainage; FromLine multiplies by 1000 to
    // return.
    chainage /= 1000.0;
  }
  first = chainage;
  // Line coordinates count the offset to the right of the direction in which the chainage grows,
  // as the point at a chainage and offset does: on a section whose chainage decreases that is the
  // left of its own direction.
  const double sideways = s.Scale() < 0 ? -p.offset : p.offset;
  second = (flags & kOtherSide) ? -sideways : sideways;
  return true;
}

// The line must have at least one section. The comparison is turned round for falling chainages, a
// value shared by two sections goes to the earlier one, and a value in a gap between sections goes
// to the last.
int CSurveyLine::SectionForChainage(double chainage) const {
  const int n = static_cast<int>(m_sections.size());
  const bool increasing = m_sections.back().EndChainage() >= m_sections.front().StartChainage();
  auto before = [&](double a, double b) { return increasing ? a < b : a > b; };
  if (before(chainage, m_sections.front().StartChainage())) return 0;
  if (before(m_sections.back().EndChainage(), chainage)) return n - 1;
  for (int k = 0; k < n; ++k) {
    const CSection& s = m_sections[static_cast<std::size_t>(k)];
    if (!before(chainage, s.StartChainage()) && !before(s.EndChainage(), chainage)) return k;
  }
  return n - 1;
}

bool CSurveyLine::FromLine(double first, double second, double& x, double& y) const {
  if (m_sections.empty()) return false;
  if (type == kPoint) {
    const CSection& s = m_sections.front();
    // The bearing points from the position to the point, so the way back is the opposite one.
    // Distance 10 and bearing 0 lead to a place 10 south of the point.
    const double b = second - 180.0;
    x = s.StartX() + Sin(b) * first;
    y = s.StartY() + Cos(b) * first;
    return true;
  }
  // Undoes the unit and side changes of ToLine. The chainage is not limited here, so values
  // outside the line continue its first or last section.
  const double chainage = type == kPolyline ? first * 1000.0 : first;
  const double sideways = (flags & kOtherSide) ? -second : second;
  m_sections[static_cast<std::size_t>(SectionForChainage(chainage))].PointAt(chainage, sideways, x, y);
  return true;
}

void CSurveyLine::Labels(std::string& first, std::string& second, bool bearingUnit) const {
  switch (type) {
    case kPoint:
      first = "DtP";
      // The two escaped bytes are the degree sign in UTF-8.
      second = bearingUnit ? "BtP (\xC2\xB0)" : "BtP";
      break;
    case kStraight:
      first = "MP";
      second = "DX";
      break;
    default:
      first = "KP";
      second = "DX";
      break;
  }
}

void CSurveyLine::MakeParallel(const CSurveyLine& source, double offsetDistance, bool otherSide) {
  const bool sourceSide = (source.flags & kOtherSide) != 0;
  // Skips the work when the sections, side and offset match those of the previous call, with a
  // tolerance of 0.005 on the offset.
  if (m_parallelValid && m_parallelSource == source.m_sections && m_parallelSide == (sourceSide != otherSide) &&
      std::fabs(m_parallelOffset - offsetDistance) < 0.005)
    return;
  *this = source;
  // The whole part of the distance without its sign, while the text below rounds: 12.7 gives 12
  // here and 13 in the text.
  offset = static_cast<int32_t>(std::trunc(std::fabs(offsetDistance)));
  char text[64];
  std::snprintf(text, sizeof text, "Bargetrack (%.0lf)", offsetDistance);
  fileName = text;
  const double d = otherSide ? -offsetDistance : offsetDistance;
  for (CSection& s : m_sections) s = s.Parallel(d);
  // Sections moved on their own no longer meet at bends, so each start is pulled to the end of the
  // section before. This must run from front to back and leaves the chainages as they were.
  for (std::size_t i = 1; i < m_sections.size(); ++i)
    m_sections[i].SetStart(m_sections[i - 1].EndX(), m_sections[i - 1].EndY(), m_sections[i - 1].EndZ());
  ResetCache();
  m_parallelValid = true;
  m_parallelSource = source.m_sections;
  m_parallelSide = sourceSide != otherSide;
  m_parallelOffset = offsetDistance;
}

// The remembered search, the search options and the parallel data are not compared. The archive
// version is, as in CSection.
bool CSurveyLine::operator==(const CSurveyLine& o) const {
  return m_version == o.m_version && name == o.name && fileName == o.fileName && type == o.type &&
         offset == o.offset && further == o.further && flags == o.flags && m_sections == o.m_sections;
}

// Writes the current version whatever version was loaded, in the order that Load expects for it.
void CSurveyLine::Save(Vyk::IArchive& a, int32_t) const {
  a.WriteInt32(kVersion);
  Vyk::WriteArchiveString(a, name);
  Vyk::WriteArchiveString(a, fileName);
  a.WriteInt32(type).WriteInt32(offset).WriteInt32(further).WriteInt32(flags);
  a.WriteInt32(static_cast<int32_t>(m_sections.size()));
  for (const CSection& s : m_sections) s.Save(a, 0);
}

void CSurveyLine::Load(Vyk::IArchive& a) {
  int32_t version = 0;
  a.ReadInt32(version);
  if (version < 1 || version > 4) {
    m_version = version;
    a.Error(7, "Survey line");
  }
  CSurveyLine loaded;
  // Version 1 holds a file name and a single straight section without heights. Version 2 adds the
  // name, the numbers and a list of sections, version 3 a side switch, and version 4 the whole
  // flags word in its place.
  if (version == 1) {
    Vyk::ReadArchiveString(a, loaded.fileName);
    double v[6];
    for (double& d : v) a.ReadDouble(d);
    // The single section is kept only when it has a length.
    const CSection section(v[0], v[1], 0.0, v[2], v[3], 0.0, 0.0, v[4], v[5], 0.0, 0.0, false, false);
    if (section.Length() > 0) loaded.m_sections.push_back(section);
    loaded.type = kStraight;
  } else {
    Vyk::ReadArchiveString(a, loaded.name);
    Vyk::ReadArchiveString(a, loaded.fileName);
    a.ReadInt32(loaded.type).ReadInt32(loaded.offset).ReadInt32(loaded.further);
    if (version == 3) {
      int32_t otherSide = 0;
      a.ReadInt32(otherSide);
      if (otherSide) loaded.flags |= kOtherSide;
    } else if (version == 4) {
      a.ReadInt32(loaded.flags);
    }
    int32_t count = 0;
    a.ReadInt32(count);
    if (count < 0) a.Error(7, "Survey line");
    // The count is not trusted to size anything: sections are read one by one, and a count
    // beyond the bytes present ends in the archive's read error.
    for (int32_t i = 0; i < count; ++i) {
      CSection s;
      s.Load(a);
      loaded.m_sections.push_back(s);
    }
  }
  loaded.m_version = version;
  *this = loaded;
  ResetCache();
  // The stored scale flags are not relied on: both are worked out again from the loaded chainages.
  UpdateScaleState();
}
