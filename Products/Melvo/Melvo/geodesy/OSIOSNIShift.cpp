/*
 * Moves positions between ETRS89 and the Irish datum with a polynomial in latitude and longitude.
 * IsReady works out which ellipsoid is which, and ShiftGeographic uses that to choose the direct
 * polynomial or its iterated inverse. Both rest on Corrections, which works in degrees and
 * arc-seconds while the rest is in radians.
 */
#include "OSIOSNIShift.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

// Coefficients: row i = power of u, columns j = power of v; latitude (a) and longitude (b).
constexpr double kA[4][4] = {{0.763, 0.123, 0.183, -0.374},
                             {-4.487, -0.515, 0.414, 13.11},
                             {0.215, -0.57, 5.703, 113.743},
                             {-0.265, 2.852, -61.678, -265.898}};
constexpr double kB[4][4] = {{-2.81, -4.68, 0.17, 2.163},
                             {-0.341, -0.119, 3.913, 18.867},
                             {1.196, 4.877, -27.795, -284.294},
                             {-0.887, -46.666, -95.377, -853.95}};

constexpr double kLatMin = 51.38333333, kLatMax = 55.41666667;
constexpr double kLonMin = -10.55, kLonMax = -5.33333333;

}  // namespace

const char* COSIOSNIShift::ClassName() const { return "COSIOSNIShift"; }

// Source and target may come in either order, as each side is recognised by its ellipsoid alone.
bool COSIOSNIShift::IsReady() {
  m_etrs = m_irish = nullptr;
  for (const sEllipsoid* e : {m_source, m_target}) {
    if (!e) continue;
    if (!m_etrs && e->IsGRS80() > 0) m_etrs = e;
    else if (!m_irish && e->IsAiryModified1849() > 0) m_irish = e;
  }
  m_mode = IsIdentity() ? 0 : 1;
  return m_etrs && m_irish;
}

void COSIOSNIShift::Corrections(double latDeg, double lonDeg, double& dLatSec, double& dLonSec) {
  // u and v are tenths of a degree-offset from 53.5 N, 7.7 W, where the corrections are just
  // kA[0][0] and kB[0][0]. At 54.5 N, 7.7 W, u = 0.1 and v = 0, so latitude gets 0.763 - 0.4487 +
  // 0.00215 - 0.000265 = 0.316 seconds.
  const double u = (std::clamp(latDeg, kLatMin, kLatMax) - 53.5) * 0.1;
  const double v = (std::clamp(lonDeg, kLonMin, kLonMax) + 7.7) * 0.1;
  dLatSec = dLonSec = 0.0;
  double ui = 1.0;
  for (int i = 0; i < 4; ++i, ui *= u) {
    double vj = 1.0;
    for (int j = 0; j < 4; ++j, vj *= v) {
      dLatSec += kA[i][j] * ui * vj;
      dLonSec += kB[i][j] * ui * vj;
    }
  }
}

void COSIOSNIShift::PolynomialForward(double& lat, double& lon) {
  double dLat, dLon;
  Corrections(lat / kDeg, lon / kDeg, dLat, dLon);
  lat += dLat / 3600.0 * kDeg;
  lon += dLon / 3600.0 * kDeg;
}

bool COSIOSNIShift::PolynomialInverse(double& lat, double& lon) {
  double estLat = lat, estLon = lon;
  for (int round = 0; round < kMaxInverseRounds; ++round) {
    double fLat = estLat, fLon = estLon;
    PolynomialForward(fLat, fLon);
    // The miss of the forward result is taken off the estimate, which settles because the
    // corrections vary slowly with position. The tolerance of 1e-10 radians is about 0.6 mm on the
    // ground.
    const double dLat = fLat - lat, dLon = fLon - lon;
    if (std::fabs(dLat) <= 1e-10 && std::fabs(dLon) <= 1e-10) {
      lat = estLat;
      lon = estLon;
      return true;
    }
    estLat -= dLat;
    estLon -= dLon;
    if (!std::isfinite(estLat) || !std::isfinite(estLon)) break;
  }
  return false;
}

bool COSIOSNIShift::ShiftGeographic(const sGeographicPoint& in, sGeographicPoint& out) {
  const Direction d = DirectionOf(in.ellipsoid);
  if (d == Direction::None) return false;
  if (!m_etrs && !IsReady()) return false;
  out = in;
  out.ellipsoid = OtherEllipsoid(d);
  const bool fromEtrs = in.ellipsoid == m_etrs;
  bool ok = true;
  if (fromEtrs) PolynomialForward(out.lat, out.lon);
  else ok = PolynomialInverse(out.lat, out.lon);
  if (m_mode == 1) {
    sGeographicPoint helmert;
    // The qualified call runs the base class's Helmert shift; an unqualified one would call this
    // method again. Only its height is used: 100 m in and 104 m from Helmert give 102 m.
    CDatumShift::ShiftGeographic(in, helmert);
    out.h = in.h + 0.5 * (helmert.h - in.h);
  }
  // After a failed inverse, out holds the unshifted latitude and longitude under the other
  // ellipsoid, so the return value must be checked.
  return ok;
}
