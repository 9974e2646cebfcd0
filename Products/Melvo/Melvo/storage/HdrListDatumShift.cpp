// Turning a datum transformation around, so that it runs from its second datum to its first.
//
// A transformation (record 206) and its shift parameters (record 246) hold three translations,
// three rotations (in arc-seconds, or millionths of a radian when the rotation unit is 1; flag
// bit 0 selects the rotation sign convention) and a scale in parts per million, applied by a
// method: 1 and 2 translate only, -1 is the linearised seven-parameter transformation, any other
// method the full one with rotation matrix M. The inverse of the full transformation
// x' = t + (1 + s) M x is x = f M^T x' - f M^T t with f = 1 / (1 + s); negating the rotations turns
// M into M^T to first order, which leaves the new translation -f M t and the new scale f - 1.

#include <cmath>

#include "HdrList.h"
#include "HdrRecordFields.h"

namespace Vyk {

namespace {

namespace S = HdrRecord::DatumShift;
namespace L = HdrRecord::DatumLink;

constexpr double kRadiansPerDegree = 0.017453292519943295;

struct sParameters {
  double t[3] = {0, 0, 0};
  double r[3] = {0, 0, 0};  // radians, in the sign of the matrix M
  double scale = 0;         // parts per million
  double f = 1;             // 1 / (1 + scale 1e-6)
  int32_t method = 0;
};

sParameters Read(const CHdrFields& rec) {
  sParameters p;
  if (!rec.Data()) return p;
  const bool microRadians = rec.I32(S::RotationUnit) == 1;
  const double sign = (rec.I32(S::Flags) & 1) ? -1.0 : 1.0;
  for (std::size_t i = 0; i < 3; ++i) {
    p.t[i] = rec.F64(S::Translations + 8 * i);
    const double stored = rec.F64(S::Rotations + 8 * i);
    p.r[i] = sign * (microRadians ? stored * 1e-6 : stored / 3600.0 * kRadiansPerDegree);
  }
  p.scale = rec.F64(S::Scale);
  p.f = 1.0 / (1.0 + p.scale * 1e-6);
  p.method = rec.I32(S::Method);
  return p;
}

void WriteTranslationsAndScale(CHdrFields& rec, const double t[3], double scale) {
  for (std::size_t i = 0; i < 3; ++i) rec.Put<double>(S::Translations + 8 * i, t[i]);
  rec.Put<double>(S::Scale, scale);
}

// The inverse of one record by its own method (the rotations are negated afterwards).
void Invert(CHdrFields& rec, const sParameters& p) {
  const double tx = p.t[0], ty = p.t[1], tz = p.t[2];
  const double rx = p.r[0], ry = p.r[1], rz = p.r[2];
  double t[3];
  double scale;
  if (p.method == 1 || p.method == 2) {
    t[0] = -tx, t[1] = -ty, t[2] = -tz;
    scale = -p.scale;
  } else if (p.method == -1) {
    t[0] = tz * ry - ty * rz - tx * p.f;
    t[1] = tx * rz - ty * p.f - tz * rx;
    t[2] = ty * rx - tx * ry - tz * p.f;
    scale = -p.scale + p.scale * p.scale * 1e-6;
  } else {
    const double cx = std::cos(rx), sx = std::sin(rx);
    const double cy = std::cos(ry), sy = std::sin(ry);
    const double cz = std::cos(rz), sz = std::sin(rz);
    const double m[3][3] = {
        {cy * cz, cy * sz, -sy},
        {sx * sy * cz - cx * sz, cx * cz + sx * sy * sz, sx * cy},
        {cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy},
    };
    for (int i = 0; i < 3; ++i) t[i] = -p.f * (m[i][0] * tx + m[i][1] * ty + m[i][2] * tz);
    scale = (p.f - 1.0) * 1000000.0;
  }
  WriteTranslationsAndScale(rec, t, scale);
}

void ZeroBelow(CHdrFields& rec, std::size_t at, double limit) {
  if (rec.Data() && std::fabs(rec.F64(at)) < limit) rec.Put<double>(at, 0.0);
}

}  // namespace

void CHdrList::MakeDatumShiftParameters(uint8_t* transformation, uint8_t* link, uint8_t* shift,
                                        uint8_t* timeParameters) {
  CHdrFields t(transformation, transformation ? S::Length : 0);
  CHdrFields s(shift, shift ? S::Length : 0);
  CHdrFields l(link, link ? L::Length : 0);
  CHdrFields e(timeParameters, timeParameters ? HdrRecord::TimeParameters::Length : 0);

  const sParameters pt = Read(t);
  const sParameters ps = Read(s);
  const int32_t datumA = t.I32(S::DatumA), datumB = t.I32(S::DatumB);
  const int32_t kind = link ? l.I32(L::Kind) : 0;

  if (!link || kind == 0) {
    if (transformation) Invert(t, pt);
    if (shift) Invert(s, ps);
    for (std::size_t i = 0; i < 3; ++i) l.Put<double>(L::Doubles + 8 * i, 0.0);
  } else if (kind == 1) {
    for (std::size_t i = 0; i < 3; ++i) l.Put<double>(L::Doubles + 8 * i, l.F64(L::Doubles + 8 * i) + pt.t[i]);
    const double nt[3] = {-pt.t[0], -pt.t[1], -pt.t[2]};
    const double ns[3] = {-ps.t[0], -ps.t[1], -ps.t[2]};
    if (transformation) WriteTranslationsAndScale(t, nt, -pt.scale);
    if (shift) WriteTranslationsAndScale(s, ns, -ps.scale);
  }

  for (CHdrFields* rec : {&t, &s})
    for (std::size_t i = 0; i < 3; ++i) rec->Put<double>(S::Rotations + 8 * i, -rec->F64(S::Rotations + 8 * i));
  for (CHdrFields* rec : {&t, &s, &l, &e}) {
    rec->Put<int32_t>(0, datumB);
    rec->Put<int32_t>(4, datumA);
  }

  for (CHdrFields* rec : {&t, &s}) {
    for (std::size_t i = 0; i < 3; ++i) {
      ZeroBelow(*rec, S::Translations + 8 * i, 1e-6);
      ZeroBelow(*rec, S::Rotations + 8 * i, 1e-9);
    }
    ZeroBelow(*rec, S::Scale, 1e-9);
  }
  for (std::size_t i = 0; i < 3; ++i) ZeroBelow(l, L::Doubles + 8 * i, 1e-6);
}

}  // namespace Vyk
