/*
 * Moves positions between two ellipsoids, in either direction, from one set of similarity
 * parameters. The setters store scale, angles and offsets and rebuild both matrices when the
 * angles or the convention change. Values for the backward direction are either filled in at once
 * (first-order convention) or marked stale in m_inversePrepared and worked out on first use. The
 * public shifts choose the direction from the input's ellipsoid pointer, compute in metres in
 * HelmertMetres and return the result in the other ellipsoid's unit. A rotation centre must be set
 * after SetParameters, which clears it.
 */
#include "DatumShift.h"

#include <cmath>
#include <cstdio>

#include "HdrRecordFields.h"
#include "UserInterface.h"

sTransformationBlock DecodeTransformationBlock(const uint8_t* record) {
  namespace S = Vyk::HdrRecord::DatumShift;
  sTransformationBlock b;
  // The zero block passed on to SetParameters gives scale 1, no translation and no rotation, so it
  // acts as an identity shift.
  if (!record) return b;
  const Vyk::CHdrFields f(const_cast<uint8_t*>(record), S::Length);
  b.datumA = f.I32(S::DatumA);
  b.datumB = f.I32(S::DatumB);
  b.flags = f.I32(S::Flags);
  b.rotationUnit = f.I32(S::RotationUnit);
  b.shiftNumber = f.I32(16);
  b.shiftType = f.I32(20);
  b.rotationConvention = f.I32(24);
  b.reserved = f.I32(28);
  b.dX = f.F64(S::Translations);
  b.dY = f.F64(S::Translations + 8);
  b.dZ = f.F64(S::Translations + 16);
  b.rX = f.F64(S::Rotations);
  b.rY = f.F64(S::Rotations + 8);
  b.rZ = f.F64(S::Rotations + 16);
  b.scalePpm = f.F64(S::Scale);
  return b;
}

CDatumShift::~CDatumShift() = default;

int CDatumShift::SetDataFolder(const std::string&) { return 0; }

int CDatumShift::SetShiftId(int32_t id) {
  m_shiftId = id;
  return 0;
}

bool CDatumShift::IsReady() { return m_source && m_target; }

const char* CDatumShift::ClassName() const { return "CDatumShift"; }

int CDatumShift::GridShiftForward(double&, double&) { return 0; }
int CDatumShift::GridShiftInverse(double&, double&) { return 0; }

// The pointers are stored without ownership, so both ellipsoids must outlive the shift. Their
// addresses also serve as identity: DirectionOf compares pointers, not axes or flattening.
void CDatumShift::SetEllipsoids(const sEllipsoid* source, const sEllipsoid* target) {
  m_source = source;
  m_target = target;
}

void CDatumShift::SetParameters(const sTransformationBlock& block) {
  m_translation[0] = block.dX;
  m_translation[1] = block.dY;
  m_translation[2] = block.dZ;
  for (int i = 0; i < 3; ++i) m_inverseTranslation[i] = -m_translation[i];
  // A convention or unit outside its range leaves the earlier setting in force, so on a reused
  // object the outcome depends on what was set before.
  if (block.rotationConvention >= 0 && block.rotationConvention <= 2) m_convention = block.rotationConvention;
  if (block.rotationUnit == 0 || block.rotationUnit == 1) m_rotationUnit = block.rotationUnit;
  // The correction is in parts per million: 2.5 gives 1.0000025. The first-order inverse mirrors
  // it about 1 (0.9999975), the others take the reciprocal. A correction of -1000000 would give
  // zero, which has no inverse, so the former scale stays.
  const double scale = 1.0 + block.scalePpm * 1e-6;
  if (scale != 0.0) m_scale = scale;
  m_inverseScale = m_convention == RotationSmallFirstOrder ? 2.0 - m_scale : 1.0 / m_scale;
  m_centreMode = 0;
  for (int i = 0; i < 3; ++i) m_centre[i] = m_inverseCentre[i] = 0.0;
  // This must follow the convention and unit above, because the matrices are built inside this
  // call from both.
  SetRotations(block.flags & 1, m_rotationUnit, block.rX, block.rY, block.rZ);
  m_inversePrepared = m_convention == RotationSmallFirstOrder ? 1 : 0;
}

void CDatumShift::SetRotations(int32_t sign, int32_t unit, double rX, double rY, double rZ) {
  m_rotationSign = sign;
  if (unit == 0 || unit == 1) m_rotationUnit = unit;
  // Angles are kept in radians with the sign already applied, so a later change of convention can
  // rebuild the matrices without knowing the unit. One arc-second with sign 1 is stored as about
  // -4.848e-6.
  double factor = m_rotationUnit == 1 ? kMicroRadian : kArcSecond;
  if (sign == 1) factor = -factor;
  m_rotation[0] = rX * factor;
  m_rotation[1] = rY * factor;
  m_rotation[2] = rZ * factor;
  BuildMatrices();
  if (m_convention != RotationSmallFirstOrder) m_inversePrepared = 0;
}

void CDatumShift::SetRotationConvention(int32_t convention) {
  if (convention < 0 || convention > 2) return;
  m_convention = convention;
  BuildMatrices();
  // The first-order inverse needs no matrix product, so it is completed here and flagged ready.
  // The other conventions leave the old inverse values in place until PrepareInverse replaces
  // them.
  if (m_convention == RotationSmallFirstOrder) {
    m_inverseScale = 2.0 - m_scale;
    for (int i = 0; i < 3; ++i) {
      m_inverseTranslation[i] = -m_translation[i];
      m_inverseCentre[i] = m_centreMode == 1 ? m_centre[i] + m_translation[i] : 0.0;
    }
    m_inversePrepared = 1;
  } else {
    m_inversePrepared = 0;
  }
}

void CDatumShift::SetExtraOffset(int32_t mode, double x, double y, double z) {
  if (mode == 1) {
    m_centreMode = 1;
    m_centre[0] = x;
    m_centre[1] = y;
    m_centre[2] = z;
    // The backward centre is the forward centre moved by the translation, so the translation must
    // be known by now. This also keeps a first-order inverse valid, since its ready flag is not
    // cleared below.
    for (int i = 0; i < 3; ++i) m_inverseCentre[i] = m_centre[i] + m_translation[i];
  } else {
    m_centreMode = 0;
    for (int i = 0; i < 3; ++i) m_centre[i] = m_inverseCentre[i] = 0.0;
  }
  if (m_convention != RotationSmallFirstOrder) m_inversePrepared = 0;
}

void CDatumShift::SetHelmert(double dX, double dY, double dZ, double rX, double rY, double rZ, double scale,
                             int32_t convention) {
  sTransformationBlock block;
  block.dX = dX;
  block.dY = dY;
  block.dZ = dZ;
  block.rotationConvention = convention;
  block.rotationUnit = 1;
  // SetRotations multiplies micro-radians by the same constant, so dividing here brings the
  // caller's radians back. The block's flags stay 0, which keeps the signs as given.
  block.rX = rX / kMicroRadian;
  block.rY = rY / kMicroRadian;
  block.rZ = rZ / kMicroRadian;
  SetParameters(block);
  // SetParameters has just set the scale to 1 from a zero correction, so the real scale and its
  // inverse must be written after that call.
  m_scale = scale;
  m_inverseScale = m_convention == RotationSmallFirstOrder ? 2.0 - m_scale : 1.0 / m_scale;
}

void CDatumShift::BuildMatrices() {
  const double r1 = m_rotation[0], r2 = m_rotation[1], r3 = m_rotation[2];
  Matrix& R = m_forward;
  if (m_convention == RotationRigorous) {
    const double c1 = std::cos(r1), s1 = std::sin(r1), c2 = std::cos(r2), s2 = std::sin(r2);
    const double c3 = std::cos(r3), s3 = std::sin(r3);
    // This is the product of the rotations about Z, Y and X, with the one about X applied first.
    // For small angles it tends to the linear matrix in the other branch.
    R = {{{c3 * c2, c3 * s2 * s1 - s3 * c1, c3 * s2 * c1 + s3 * s1},
          {c2 * s3, s2 * s1 * s3 + c3 * c1, s3 * s2 * c1 - c3 * s1},
          {-s2, c2 * s1, c2 * c1}}};
  } else {
    R = {{{1.0, -r3, r2}, {r3, 1.0, -r1}, {-r2, r1, 1.0}}};
  }
  if (m_convention == RotationSmallExactInverse) {
    // The linear matrix is the identity plus a skew matrix with determinant 1 + r1² + r2² + r3².
    // Its exact inverse is the identity minus the skew part plus the products of the angles,
    // divided by that determinant.
    const double m = 1.0 / (1.0 + r1 * r1 + r2 * r2 + r3 * r3);
    m_inverse = {{{(1 + r1 * r1) * m, (r3 + r1 * r2) * m, (r1 * r3 - r2) * m},
                  {(r1 * r2 - r3) * m, (1 + r2 * r2) * m, (r1 + r2 * r3) * m},
                  {(r2 + r1 * r3) * m, (r2 * r3 - r1) * m, (1 + r3 * r3) * m}}};
  } else {
    // The transpose is the exact inverse of the rigorous rotation. For the first-order convention
    // it is an approximation that leaves an error of second order in the angles.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m_inverse[i][j] = R[j][i];
  }
}

void CDatumShift::PrepareInverse() {
  if (m_convention == RotationSmallFirstOrder) {
    m_inverseScale = 2.0 - m_scale;
    for (int i = 0; i < 3; ++i) {
      m_inverseTranslation[i] = -m_translation[i];
      m_inverseCentre[i] = m_centreMode == 1 ? m_centre[i] + m_translation[i] : 0.0;
    }
  } else {
    m_inverseScale = 1.0 / m_scale;
    if (m_centreMode == 1) {
      for (int i = 0; i < 3; ++i) {
        // With a centre, HelmertMetres adds translation and centre: -T + (C + T) gives back C, the
        // point the forward way turned about. The translation therefore needs no rotation here.
        m_inverseTranslation[i] = -m_translation[i];
        m_inverseCentre[i] = m_centre[i] + m_translation[i];
      }
    } else {
      for (int i = 0; i < 3; ++i) {
        double v = 0.0;
        for (int j = 0; j < 3; ++j) v += m_inverse[i][j] * m_translation[j];
        // Solving out = T + s R in for the input gives a constant term of minus the inverse scale
        // times the inverse matrix times T. It uses m_inverseScale, so that must be set first.
        m_inverseTranslation[i] = -m_inverseScale * v;
        m_inverseCentre[i] = 0.0;
      }
    }
  }
  m_inversePrepared = 1;
}

bool CDatumShift::IsIdentity() const {
  // The rotation centre can be left out of the test: with scale 1 and no rotation it cancels in
  // HelmertMetres.
  return m_scale == 1.0 && m_translation[0] == 0.0 && m_translation[1] == 0.0 && m_translation[2] == 0.0 &&
         m_rotation[0] == 0.0 && m_rotation[1] == 0.0 && m_rotation[2] == 0.0;
}

CDatumShift::Direction CDatumShift::DirectionOf(const sEllipsoid* e) const {
  if (!e || !m_source || !m_target) return Direction::None;
  // If both ends are the same object, the forward direction wins.
  if (e == m_source) return Direction::Forward;
  if (e == m_target) return Direction::Backward;
  return Direction::None;
}

void CDatumShift::HelmertMetres(const double in[3], double out[3], Direction d) {
  const double* T;
  const double* C;
  const Matrix* R;
  double s;
  if (d == Direction::Forward) {
    T = m_translation;
    C = m_centre;
    R = &m_forward;
    s = m_scale;
  } else {
    if (!m_inversePrepared) PrepareInverse();
    T = m_inverseTranslation;
    C = m_inverseCentre;
    R = &m_inverse;
    s = m_inverseScale;
  }
  // The input is copied before the output is written, so both may be the same array.
  const double v[3] = {in[0] - C[0], in[1] - C[1], in[2] - C[2]};
  for (int i = 0; i < 3; ++i)
    out[i] = T[i] + C[i] + s * ((*R)[i][0] * v[0] + (*R)[i][1] * v[1] + (*R)[i][2] * v[2]);
}

void CDatumShift::HelmertGeographicToCartesian(const sGeographicPoint& in, sCartesianPoint& out, Direction d) {
  const sEllipsoid* from = InputEllipsoid(d);
  const sEllipsoid* to = OtherEllipsoid(d);
  double p[3];
  from->GeodeticToGeocentric(in.lat, in.lon, in.h, p[0], p[1], p[2]);
  // The unit factor turns the axis unit into metres, which the translations are in; the division
  // by the other ellipsoid's factor below undoes this for the result.
  for (double& v : p) v *= from->unit_factor;
  double q[3];
  HelmertMetres(p, q, d);
  out.x = q[0] / to->unit_factor;
  out.y = q[1] / to->unit_factor;
  out.z = q[2] / to->unit_factor;
  out.ellipsoid = to;
}

void CDatumShift::HelmertCartesian(const sCartesianPoint& in, sCartesianPoint& out, Direction d) {
  const sEllipsoid* from = InputEllipsoid(d);
  const sEllipsoid* to = OtherEllipsoid(d);
  const double p[3] = {in.x * from->unit_factor, in.y * from->unit_factor, in.z * from->unit_factor};
  double q[3];
  HelmertMetres(p, q, d);
  out.x = q[0] / to->unit_factor;
  out.y = q[1] / to->unit_factor;
  out.z = q[2] / to->unit_factor;
  out.ellipsoid = to;
}

bool CDatumShift::ShiftGeographic(const sGeographicPoint& in, sGeographicPoint& out) {
  const Direction d = DirectionOf(in.ellipsoid);
  // A position on neither ellipsoid returns here with the output untouched.
  if (d == Direction::None) return false;
  sCartesianPoint c;
  HelmertGeographicToCartesian(in, c, d);
  c.ellipsoid->GeocentricToGeodetic(c.x, c.y, c.z, out.lat, out.lon, out.h);
  out.ellipsoid = c.ellipsoid;
  return true;
}

bool CDatumShift::ShiftGeographicToCartesian(const sGeographicPoint& in, sCartesianPoint& out) {
  const Direction d = DirectionOf(in.ellipsoid);
  if (d == Direction::None) return false;
  // A subclass that answers true has ShiftGeographic as its real method, so the result must go
  // through latitude and longitude. Otherwise the similarity gives the cartesian position directly
  // and a round trip is saved.
  if (!ShiftsGeographic()) {
    HelmertGeographicToCartesian(in, out, d);
    return true;
  }
  sGeographicPoint g;
  const bool shifted = ShiftGeographic(in, g);
  g.ellipsoid->GeodeticToGeocentric(g.lat, g.lon, g.h, out.x, out.y, out.z);
  out.ellipsoid = g.ellipsoid;
  return shifted;
}

bool CDatumShift::ShiftCartesianToGeographic(const sCartesianPoint& in, sGeographicPoint& out) {
  const Direction d = DirectionOf(in.ellipsoid);
  if (d == Direction::None) return false;
  if (!ShiftsGeographic()) {
    sCartesianPoint c;
    HelmertCartesian(in, c, d);
    c.ellipsoid->GeocentricToGeodetic(c.x, c.y, c.z, out.lat, out.lon, out.h);
    out.ellipsoid = c.ellipsoid;
    return true;
  }
  sGeographicPoint g;
  g.ellipsoid = in.ellipsoid;
  in.ellipsoid->GeocentricToGeodetic(in.x, in.y, in.z, g.lat, g.lon, g.h);
  return ShiftGeographic(g, out);
}

bool CDatumShift::ShiftCartesian(const sCartesianPoint& in, sCartesianPoint& out) {
  const Direction d = DirectionOf(in.ellipsoid);
  if (d == Direction::None) return false;
  if (!ShiftsGeographic()) {
    HelmertCartesian(in, out, d);
    return true;
  }
  sGeographicPoint g, shifted;
  g.ellipsoid = in.ellipsoid;
  in.ellipsoid->GeocentricToGeodetic(in.x, in.y, in.z, g.lat, g.lon, g.h);
  const bool ok = ShiftGeographic(g, shifted);
  shifted.ellipsoid->GeodeticToGeocentric(shifted.lat, shifted.lon, shifted.h, out.x, out.y, out.z);
  out.ellipsoid = shifted.ellipsoid;
  return ok;
}

bool CDatumShift::ShiftVector(const sCartesianPoint& in, sCartesianPoint& out) {
  if (!m_inversePrepared) PrepareInverse();
  out.ellipsoid = in.ellipsoid;
  // In these cases PrepareInverse stores the plain negative of the translation, and a vector is
  // treated the same way. Otherwise the formula below matches its rotated and scaled form.
  if (m_convention == RotationSmallFirstOrder || m_centreMode == 1) {
    out.x = -in.x;
    out.y = -in.y;
    out.z = -in.z;
    return true;
  }
  const double v[3] = {in.x, in.y, in.z};
  double r[3];
  for (int i = 0; i < 3; ++i) r[i] = -m_inverseScale * (m_inverse[i][0] * v[0] + m_inverse[i][1] * v[1] + m_inverse[i][2] * v[2]);
  out.x = r[0];
  out.y = r[1];
  out.z = r[2];
  return true;
}

void CDatumShift::WarnMissingGrid(const std::string& file) {
  if (m_warnedMissingGrid) return;
  // Setting the flag before the message means a call that arrives while it is showing returns at
  // once.
  m_warnedMissingGrid = true;
  char text[512];
  std::snprintf(text, sizeof text,
                "Datum shift %d: the shift grid \"%s\" is not available.\nThe transformation's own parameters are "
                "used instead.",
                static_cast<int>(m_shiftId), file.c_str());
  Vyk::Ui::Message(text, "Melvo", Vyk::Ui::MessageKind::Warning);
}
