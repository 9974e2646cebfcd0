/*
 * Shifts latitude, longitude and height directly between two ellipsoids, without passing through
 * geocentric coordinates. IsReady caches the ellipsoid differences, Corrections evaluates the
 * formulas at one point, and ShiftGeographic averages two such evaluations. The cached values are
 * not refreshed by themselves, so IsReady must run again after a change of ellipsoid.
 */
#include "Molodensky.h"

#include <cmath>

int CMolodensky::SetShiftId(int32_t id) {
  CDatumShift::SetShiftId(id);
  // Set after the base call, so the mode is 3 whatever the base class stored.
  m_mode = 3;
  return 0;
}

const char* CMolodensky::ClassName() const { return "CMolodensky"; }

bool CMolodensky::IsReady() {
  m_prepared = false;
  if (!m_source || !m_target) return false;
  // Axes in metres: the translations are metres.
  const double as = m_source->a * m_source->unit_factor, at = m_target->a * m_target->unit_factor;
  m_da = at - as;
  m_df = m_target->flattening - m_source->flattening;
  m_sourceTerm = m_da * m_source->flattening + as * m_df;
  m_targetTerm = m_da * m_target->flattening + at * m_df;
  m_prepared = true;
  return true;
}

// The result is in the source-to-target sense for either ellipsoid; the caller supplies the sign.
// On the equator at longitude 0 the height correction is dx - da: dx = -87 and da = -251 give 164
// m.
void CMolodensky::Corrections(const sEllipsoid& e, double term, double lat, double lon, double d[3]) const {
  const double sp = std::sin(lat), cp = std::cos(lat), sl = std::sin(lon), cl = std::cos(lon);
  const double a = e.a * e.unit_factor;
  const double w = 1.0 - e.e_sq * sp * sp;
  const double rn = a / std::sqrt(w);
  const double rm = a * (1.0 - e.e_sq) / (w * std::sqrt(w));
  const double dx = m_translation[0], dy = m_translation[1], dz = m_translation[2];
  d[0] = (-dx * sp * cl - dy * sp * sl + dz * cp + term * std::sin(2.0 * lat)) / rm;
  d[1] = (-dx * sl + dy * cl) / (rn * cp);
  d[2] = dx * cp * cl + dy * cp * sl + dz * sp + term * sp * sp - m_da;
}

bool CMolodensky::ShiftGeographic(const sGeographicPoint& in, sGeographicPoint& out) {
  const Direction d = DirectionOf(in.ellipsoid);
  if (d == Direction::None) return false;
  if (!m_prepared) IsReady();
  const sEllipsoid& from = *InputEllipsoid(d);
  const sEllipsoid& to = *OtherEllipsoid(d);
  const bool forward = d == Direction::Forward;
  const double sign = forward ? 1.0 : -1.0;
  const double fromTerm = forward ? m_sourceTerm : m_targetTerm;
  const double toTerm = forward ? m_targetTerm : m_sourceTerm;
  // Heights in metres for the formulas.
  const double h = in.h * from.unit_factor;
  double first[3], second[3];
  Corrections(from, fromTerm, in.lat, in.lon, first);
  const double lat1 = in.lat + sign * first[0], lon1 = in.lon + sign * first[1];
  // Only latitude and longitude are carried to the second point, as height does not enter the
  // formulas.
  Corrections(to, toTerm, lat1, lon1, second);
  // The mean is applied to the original input, not to the first result.
  out.lat = in.lat + sign * 0.5 * (first[0] + second[0]);
  out.lon = in.lon + sign * 0.5 * (first[1] + second[1]);
  out.h = (h + sign * 0.5 * (first[2] + second[2])) / to.unit_factor;
  out.ellipsoid = &to;
  return true;
}
