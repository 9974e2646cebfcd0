/*
 * Shifts positions between ED50 and WGS 84 in two steps that meet at an intermediate datum. From
 * WGS 84 the seven-parameter block runs first and IntermediateToED50 second; from ED50 the order
 * is reversed. IsReady has to come before either step, because it finds which ellipsoid plays
 * which part and wires the block and the two built-in sets to them. The steps pass points along by
 * value, and the ellipsoid pointer in a point tells the next step which way to run.
 */
#include "ED50WGS84Sea.h"

#include <numbers>

#include "Unit.h"

namespace {

// Points carry radians, while the polynomial and the latitude limits work in degrees: dividing by
// kDeg gives degrees, multiplying gives radians.
constexpr double kDeg = std::numbers::pi / 180.0;

// The polynomial's terms in x = latitude - 55 and y = longitude (degrees), with the corrections
// of latitude and longitude (degrees).
struct sTerm {
  int px, py;
  double dLat, dLon;
};
constexpr sTerm kTerms[] = {
    {0, 0, 5.56098e-06, -1.48944e-05},  {1, 0, 1.55391e-06, -2.68191e-06}, {0, 1, 4.0262e-07, -2.4529e-06},
    {2, 0, 5.09693e-07, -2.944e-07},    {1, 1, 8.19775e-07, -1.5226e-06},  {0, 2, 2.47592e-07, -9.10592e-07},
    {3, 0, -1.36682e-07, 3.68241e-07},  {2, 1, -1.86198e-07, 8.51732e-07}, {1, 2, -1.2335e-07, 5.66713e-07},
    {0, 3, -5.68797e-08, 1.85188e-07},  {4, 0, 2.32217e-09, -2.84312e-08}, {3, 1, 7.69931e-09, -6.84853e-08},
    {2, 2, 7.86953e-09, -5.00828e-08},  {1, 3, 6.12216e-09, -4.15937e-08}, {0, 4, 4.01382e-09, -7.62236e-09},
};

// An exponent of 0 gives 1 even when v is 0, so the constant term survives at latitude 55 and
// longitude 0.
double Power(double v, int n) {
  double r = 1.0;
  for (int i = 0; i < n; ++i) r *= v;
  return r;
}

}  // namespace

CED50WGS84Sea::CED50WGS84Sea() {
  m_kind = KindGeographic;
  const double metres = GetConvToMeters();
  // Guards the divisions below against a zero or negative conversion. The axes are stored in the
  // shift's own unit: with a factor of 0.3048, a becomes about 20926469.8.
  const double factor = metres > 0.0 ? metres : 1.0;
  m_intermediate.InitFromAxes("International 1924", 6378388.0 / factor, 6356911.946 / factor, factor);
  // Both sets are stated from ED50 to the intermediate datum, rigorous rotation matrix.
  m_set1.SetHelmert(-1.51, -0.84, -3.5, -1.893e-6, -0.687e-6, -2.764e-6, 1.000000609, RotationRigorous);
  // The scale is a full factor, not a difference from 1: 0.9999967943 is about 3.2 parts per
  // million below 1.
  m_set2.SetHelmert(-33.66, 42.788, 0.15, 4.837e-6, 4.3148e-6, -4.8355e-6, 0.9999967943, RotationRigorous);
}

CED50WGS84Sea::~CED50WGS84Sea() = default;

const char* CED50WGS84Sea::ClassName() const { return "CED50WGS84Sea"; }

int CED50WGS84Sea::SetShiftId(int32_t id) {
  CDatumShift::SetShiftId(id);
  m_mode = id < 2 ? 1 : id == 101 ? 2 : 3;
  return 0;
}

bool CED50WGS84Sea::IsReady() {
  // Cleared first, so that a repeated call judges the present ellipsoids and keeps no earlier
  // match.
  m_ed50 = m_wgs84 = nullptr;
  for (const sEllipsoid* e : {m_source, m_target}) {
    if (!e) continue;
    if (!m_ed50 && e->IsInternational1924() == 2) m_ed50 = e;
    else if (!m_wgs84 && e->IsWGS84() > 0) m_wgs84 = e;
  }
  if (!m_ed50 || !m_wgs84) return false;
  // The block runs in its own direction, with the intermediate datum in place of ED50.
  const bool wgsIsSource = m_wgs84 == m_source;
  // The sets below keep one fixed order instead, ED50 first, whichever way this shift is defined.
  m_block.SetEllipsoids(wgsIsSource ? m_wgs84 : &m_intermediate, wgsIsSource ? &m_intermediate : m_wgs84);
  m_block.SetHelmert(m_translation[0], m_translation[1], m_translation[2], m_rotation[0], m_rotation[1],
                     m_rotation[2], m_scale, m_convention);
  if (m_centreMode == 1) m_block.SetExtraOffset(1, m_centre[0], m_centre[1], m_centre[2]);
  m_set1.SetEllipsoids(m_ed50, &m_intermediate);
  m_set2.SetEllipsoids(m_ed50, &m_intermediate);
  return true;
}

void CED50WGS84Sea::NorthSeaPolynomial(double latDeg, double lonDeg, double& dLatDeg, double& dLonDeg) {
  // At latitude 56 and longitude 0, x = 1 and y = 0, so just the five terms with py = 0 count and
  // dLatDeg comes to about 7.49e-06.
  const double x = latDeg - 55.0, y = lonDeg;
  dLatDeg = dLonDeg = 0.0;
  for (const sTerm& t : kTerms) {
    const double v = Power(x, t.px) * Power(y, t.py);
    dLatDeg += t.dLat * v;
    dLonDeg += t.dLon * v;
  }
}

// The correction is taken at the given point in both directions, without iteration: added towards
// ED50, subtracted on the way back. The height passes unchanged.
sGeographicPoint CED50WGS84Sea::ByPolynomial(const sGeographicPoint& p, bool toED50) const {
  double dLat, dLon;
  NorthSeaPolynomial(p.lat / kDeg, p.lon / kDeg, dLat, dLon);
  const double sign = toED50 ? 1.0 : -1.0;
  sGeographicPoint r = p;
  r.lat += sign * dLat * kDeg;
  r.lon += sign * dLon * kDeg;
  r.ellipsoid = toED50 ? m_ed50 : &m_intermediate;
  return r;
}

sGeographicPoint CED50WGS84Sea::BySet(CDatumShift& set, const sGeographicPoint& p, bool toED50) {
  sGeographicPoint in = p;
  // The set picks its direction from this pointer, so it is written here whatever the caller's
  // point carried.
  in.ellipsoid = toED50 ? &m_intermediate : m_ed50;
  sGeographicPoint out;
  set.ShiftGeographic(in, out);
  return out;
}

sGeographicPoint CED50WGS84Sea::IntermediateToED50(const sGeographicPoint& p) {
  const double lat = p.lat / kDeg;
  if (m_mode == 2 || lat <= 62.0) return ByPolynomial(p, true);
  if (m_mode == 3) return BySet(m_set2, p, true);
  if (lat >= 65.0) return BySet(m_set1, p, true);
  // Both limit results keep the point's longitude and height. The weights are linear in latitude,
  // so they also rebuild the latitude itself: at 63 degrees wa = 2/3 and wb = 1/3, and 2/3 * 62 +
  // 1/3 * 65 = 63, plus the two corrections in the same proportion.
  sGeographicPoint south = p, north = p;
  south.lat = 62.0 * kDeg;
  north.lat = 65.0 * kDeg;
  const sGeographicPoint a = ByPolynomial(south, true), b = BySet(m_set1, north, true);
  const double wa = (65.0 - lat) / 3.0, wb = (lat - 62.0) / 3.0;
  sGeographicPoint r;
  r.lat = wa * a.lat + wb * b.lat;
  r.lon = wa * a.lon + wb * b.lon;
  r.h = wa * a.h + wb * b.h;
  r.ellipsoid = m_ed50;
  return r;
}

// Mirrors IntermediateToED50 with the same limits and weights; a change to one needs the same
// change in the other, or the two directions no longer match.
sGeographicPoint CED50WGS84Sea::ED50ToIntermediate(const sGeographicPoint& p) {
  const double lat = p.lat / kDeg;
  if (m_mode == 2 || lat <= 62.0) return ByPolynomial(p, false);
  if (m_mode == 3) return BySet(m_set2, p, false);
  if (lat >= 65.0) return BySet(m_set1, p, false);
  sGeographicPoint south = p, north = p;
  south.lat = 62.0 * kDeg;
  north.lat = 65.0 * kDeg;
  const sGeographicPoint a = ByPolynomial(south, false), b = BySet(m_set1, north, false);
  const double wa = (65.0 - lat) / 3.0, wb = (lat - 62.0) / 3.0;
  sGeographicPoint r;
  r.lat = wa * a.lat + wb * b.lat;
  r.lon = wa * a.lon + wb * b.lon;
  r.h = wa * a.h + wb * b.h;
  // The blended point starts without an ellipsoid, and the block that runs next needs this one to
  // choose its direction.
  r.ellipsoid = &m_intermediate;
  return r;
}

bool CED50WGS84Sea::ShiftGeographic(const sGeographicPoint& in, sGeographicPoint& out) {
  const Direction d = DirectionOf(in.ellipsoid);
  if (d == Direction::None) return false;
  // Lets the first shift do the set-up when no caller has run IsReady.
  if (!m_ed50 && !IsReady()) return false;
  if (in.ellipsoid == m_wgs84) {
    sGeographicPoint mid;
    sGeographicPoint w = in;
    w.ellipsoid = m_wgs84;
    m_block.ShiftGeographic(w, mid);
    out = IntermediateToED50(mid);
  } else {
    const sGeographicPoint mid = ED50ToIntermediate(in);
    m_block.ShiftGeographic(mid, out);
  }
  out.ellipsoid = OtherEllipsoid(d);
  return true;
}
