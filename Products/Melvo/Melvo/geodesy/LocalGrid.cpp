/*
 * Wraps a projection and carries its plane coordinates into a site's own grid by shift, rotation
 * and scale. The constructor derives rotation and scale from the two parameter sets, and Setup
 * turns them into the sine, cosine and inverse scales that the conversions use. Setup must
 * therefore run before a conversion, or the rotation is left out. Forward and Project call the
 * inner projection first and LocalFromGlobal second; Inverse and Unproject start with
 * GlobalFromLocal.
 */
#include "LocalGrid.h"

#include <cmath>

// Any variant other than 2 is treated as point and azimuth. The inner projection may be null: the
// plane conversions still work, while those that need geographic coordinates return false.
CLocalGrid::CLocalGrid(std::unique_ptr<CProjection> inner, int variant, const double set1[6], const double set2[6])
    : m_inner(std::move(inner)), m_variant(variant == kTwoCommonPoints ? kTwoCommonPoints : kPointAndAzimuth) {
  if (m_inner) {
    SetEllipsoid(m_inner->Ellipsoid());
    SetKind(m_inner->GetKind());
    SetOrigin(m_inner->LatitudeOfOrigin(), m_inner->LongitudeOfOrigin());
    SetFalseOrigin(m_inner->FalseEasting(), m_inner->FalseNorthing());
    SetScaleFactor(m_inner->ScaleFactor());
  }
  m_localE = set1[0];
  m_localN = set1[1];
  m_localH = set1[2];
  m_globalE = set2[0];
  m_globalN = set2[1];
  m_globalH = set2[2];
  if (m_variant == kPointAndAzimuth) {
    m_localAzimuth = set1[3];
    m_globalAzimuth = set2[3];
    // A zero scale means "not given": east falls back to 1 and north to the east value. North
    // copies east before the divisors are applied, so nothing is divided twice: set1 scales 2 and
    // 0 with set2 scales 4 and 0 give 0.5 for both axes.
    m_scaleE = set1[4] != 0.0 ? set1[4] : 1.0;
    m_scaleN = set1[5] != 0.0 ? set1[5] : m_scaleE;
    const double divisorE = set2[4];
    const double divisorN = set2[5] != 0.0 ? set2[5] : divisorE;
    if (divisorE != 0.0) m_scaleE /= divisorE;
    if (divisorN != 0.0) m_scaleN /= divisorN;
    // Azimuths count clockwise from north, so taking this angle off a global azimuth gives the
    // local one.
    m_rotation = m_globalAzimuth - m_localAzimuth;
  } else {
    // Points 1 and 2: (E, N) of the first in slots 0 and 1, of the second in slots 3 and 4.
    const double dEl = set1[3] - set1[0], dNl = set1[4] - set1[1];
    const double dEg = set2[3] - set2[0], dNg = set2[4] - set2[1];
    m_localDistance = std::hypot(dEl, dNl);
    m_localAzimuth = std::atan2(dEl, dNl);
    // The scale holds the local distance for the moment, with 0 marking two local points that
    // coincide; the test below reads that mark.
    m_scaleE = m_scaleN = m_localDistance > 1e-6 ? m_localDistance : 0.0;
    m_globalDistance = std::hypot(dEg, dNg);
    m_globalAzimuth = std::atan2(dEg, dNg);
    if (m_globalDistance > 1e-6 && m_scaleE != 0.0) {
      // Local points (0, 0) and (0, 100) against global (0, 0) and (200, 0), as east and north,
      // give scale 0.5 and rotation π/2; LocalFromGlobal then takes (200, 0) to (0, 100).
      m_scaleE = m_scaleN = m_localDistance / m_globalDistance;
      m_rotation = m_globalAzimuth - m_localAzimuth;
    } else {
      // With coinciding points in either grid there is no direction or length to compare, so only
      // the shift through point 1 remains.
      m_scaleE = m_scaleN = 1.0;
      m_rotation = 0.0;
    }
  }
}

// Zero scales become 1 before they are inverted. The inner projection is not set up here.
bool CLocalGrid::Setup() {
  if (m_scaleE == 0.0) m_scaleE = 1.0;
  if (m_scaleN == 0.0) m_scaleN = 1.0;
  if (m_scaleH == 0.0) m_scaleH = 1.0;
  m_inverseE = 1.0 / m_scaleE;
  m_inverseN = 1.0 / m_scaleN;
  m_inverseH = 1.0 / m_scaleH;
  m_sin = std::sin(m_rotation);
  m_cos = std::cos(m_rotation);
  return std::isfinite(m_inverseE) && std::isfinite(m_inverseN) && std::isfinite(m_sin);
}

std::string CLocalGrid::GetMethodName() const {
  return m_variant == kTwoCommonPoints ? "Local Grid (Two Common Points)" : "Local Grid (Point and Azimuth)";
}

void CLocalGrid::LocalFromGlobal(double& northing, double& easting, double& height) const {
  // Both differences are taken before easting is overwritten, because northing needs the old
  // easting too.
  const double dE = easting - m_globalE, dN = northing - m_globalN;
  easting = (dE * m_cos - dN * m_sin) * m_scaleE + m_localE;
  northing = (dE * m_sin + dN * m_cos) * m_scaleN + m_localN;
  height = (height - m_globalH) * m_scaleH + m_localH;
}

void CLocalGrid::GlobalFromLocal(double& northing, double& easting, double& height) const {
  // The scales are undone before the rotation, the reverse of LocalFromGlobal. The order matters
  // because the east and north scales may differ.
  const double dE = (easting - m_localE) * m_inverseE, dN = (northing - m_localN) * m_inverseN;
  easting = dE * m_cos + dN * m_sin + m_globalE;
  northing = dN * m_cos - dE * m_sin + m_globalN;
  height = (height - m_localH) * m_inverseH + m_globalH;
}

CGridPosition CLocalGrid::ToLocal(const CGridPosition& grid) const {
  CGridPosition result(grid);
  double n = grid.Northing(), e = grid.Easting(), h = grid.Height();
  LocalFromGlobal(n, e, h);
  result.Set(n, e, h);
  return result;
}

CGridPosition CLocalGrid::ToGlobal(const CGridPosition& grid) const {
  CGridPosition result(grid);
  double n = grid.Northing(), e = grid.Easting(), h = grid.Height();
  GlobalFromLocal(n, e, h);
  result.Set(n, e, h);
  return result;
}

bool CLocalGrid::Forward(const CGeographicPosition& geographic, CGridPosition& grid) const {
  if (!m_inner) {
    grid.Set(0.0, 0.0, 0.0);
    return false;
  }
  // The inner projection writes to a copy, so a failed projection or a result that is not finite
  // leaves the caller's grid position as it was.
  CGridPosition global(grid);
  if (!m_inner->Forward(geographic, global)) return false;
  double n = global.Northing(), e = global.Easting(), h = global.Height();
  LocalFromGlobal(n, e, h);
  if (!std::isfinite(n) || !std::isfinite(e) || !std::isfinite(h)) return false;
  grid.Set(n, e, h);
  return true;
}

bool CLocalGrid::Inverse(const CGridPosition& grid, CGeographicPosition& geographic) const {
  if (!m_inner) {
    geographic.Set(0.0, 0.0, 0.0);
    return false;
  }
  return m_inner->Inverse(ToGlobal(grid), geographic);
}

bool CLocalGrid::Project(double phi, double lambda, double& northing, double& easting) const {
  if (!m_inner || !m_inner->Project(phi, lambda, northing, easting)) return false;
  // The height is a filler: starting from the reference height makes its term zero, and the result
  // is dropped.
  double h = m_globalH;
  LocalFromGlobal(northing, easting, h);
  return true;
}

bool CLocalGrid::Unproject(double northing, double easting, double& phi, double& lambda) const {
  if (!m_inner) return false;
  double h = m_localH;
  // Northing and easting came in by value, so they can be converted in place without changing the
  // caller's numbers.
  GlobalFromLocal(northing, easting, h);
  return m_inner->Unproject(northing, easting, phi, lambda);
}

double CLocalGrid::GetConvergence(const CGeographicPosition& geographic) const {
  // Grid north of the site is turned against that of the projection by the rotation.
  return m_inner ? m_inner->GetConvergence(geographic) + m_rotation : 0.0;
}

double CLocalGrid::GetPointScaleFactor(const CGeographicPosition& geographic) const {
  // The two axis scales are merged into one by their geometric mean: 4 and 1 count as 2.
  return m_inner ? m_inner->GetPointScaleFactor(geographic) * std::sqrt(m_scaleE * m_scaleN) : 0.0;
}

void CLocalGrid::Report(std::ostream& out) const {
  out << GetMethodName() << '\n';
  if (m_inner) m_inner->Report(out);
}
