/*
 * Copies and compares the geo2 items level by level, builds the standard units and derives the
 * ellipsoid values. Composite items call the same method of their bases by name, because a virtual
 * call would not reach both branches of the multiple inheritance. Units compare by factor alone
 * and ellipsoids by axes alone, so differing names or codes do not make them unequal. An item that
 * owns a unit names it through identify_unit, which falls back to the owner's set_default_unit.
 */
#include "Geo2Items.h"

#include <cmath>

namespace Vyk::geo2 {

void alias_item::assign(const alias_item& other) {
  named_item::assign(other);
  alias = other.alias;
}

bool alias_item::equals(const alias_item& other) const { return alias == other.alias && named_item::equals(other); }

void authority::assign(const authority& other) {
  named_item::assign(other);
  code = other.code;
}

bool authority::equals(const authority& other) const { return code == other.code && named_item::equals(other); }

void authorized_named_item::assign(const authorized_named_item& other) {
  named_item::assign(other);
  authorized_item::assign(other);
}

bool authorized_named_item::equals(const authorized_named_item& other) const {
  return named_item::equals(other) && authorized_item::equals(other);
}

void authorized_alias_item::assign(const authorized_alias_item& other) {
  alias_item::assign(other);
  authorized_item::assign(other);
}

bool authorized_alias_item::equals(const authorized_alias_item& other) const {
  return alias_item::equals(other) && authorized_item::equals(other);
}

unit_of_measure::unit_of_measure(std::string unitName, std::string unitAlias, double value, double divisor)
    : authorized_alias_item(std::move(unitName), std::move(unitAlias), authority()),
      factor(std::fabs(divisor) > 1e-9 ? value / divisor : 1.0) {}

void unit_of_measure::assign(const unit_of_measure& other) {
  authorized_alias_item::assign(other);
  factor = other.factor;
}

// The tolerance is absolute, yet tight enough to keep the foot (0.3048) and the US survey foot
// (about 0.3048006) apart: they differ by about 6e-7.
bool unit_of_measure::equals(const unit_of_measure& other) const { return std::fabs(factor - other.factor) < 1e-9; }

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

unit_of_measure Standard(const char* name, const char* alias, double value, double divisor, int32_t code) {
  unit_of_measure unit(name, alias, value, divisor);
  unit.auth = authority("EPSG", code);
  return unit;
}

}  // namespace

unit_of_measure radian_unit() { return Standard("radian", "rad", 1.0, 1.0, 9101); }
unit_of_measure degree_unit() { return Standard("degree", "\xC2\xB0", 1.0, kDegreesPerRadian, 9102); }
unit_of_measure arcminute_unit() { return Standard("arcminute", "'", 1.0 / 60.0, kDegreesPerRadian, 9103); }
unit_of_measure arcsecond_unit() { return Standard("arcsecond", "\"", 1.0 / 3600.0, kDegreesPerRadian, 9104); }
// A grad is 0.9 degree, so the factor is 0.9 / 57.29578, about 0.015708 radian.
unit_of_measure grad_unit() { return Standard("grad", "gon", 0.9, kDegreesPerRadian, 9105); }
unit_of_measure meter_unit() { return Standard("meter", "m", 1.0, 1.0, 9001); }
unit_of_measure foot_unit() { return Standard("foot", "ft", 0.3048, 1.0, 9002); }
unit_of_measure us_survey_foot_unit() { return Standard("US survey foot", "ftUS", 1200.0 / 3937.0, 1.0, 9003); }
unit_of_measure survey_unit() { return Standard("survey unit", "", 1.0, 1.0, 9000); }

void unit_item::identify_unit() {
  // Written as a negation so that a NaN factor also takes the default.
  if (!(unit.factor > 1e-9)) {
    set_default_unit();
    return;
  }
  if (!unit.name.empty()) return;
  // A factor of 1 fits both metre and radian, so the owner has to decide which is meant.
  if (unit.equals(unit_of_measure("", "", 1.0, 1.0))) {
    set_default_unit();
    return;
  }
  for (auto make : {foot_unit, us_survey_foot_unit, degree_unit, arcminute_unit, arcsecond_unit, grad_unit}) {
    const unit_of_measure candidate = make();
    if (unit.equals(candidate)) {
      // The whole unit is copied, authority and exact factor included. A factor that matches no
      // candidate stays as it is, without a name.
      unit.assign(candidate);
      return;
    }
  }
}

void geodetic_item::assign(const geodetic_item& other) {
  authorized_named_item::assign(other);
  unit_item::assign(other);
}

bool geodetic_item::equals(const geodetic_item& other) const {
  return authorized_named_item::equals(other) && unit_item::equals(other);
}

ellipsoid::ellipsoid(double semiMajor, double inverseFlattening) { set(semiMajor, inverseFlattening); }

void ellipsoid::set(double semiMajor, double inverseFlattening) {
  a = semiMajor;
  // The negated test sends NaN here too.
  if (!(inverseFlattening > 0.0)) {
    b = a;
    f = e = e2nd = e_sq = e2nd_sq = 0.0;
    return;
  }
  // With a = 6378137 and an inverse flattening of 298.257223563, f is about 0.00335281 and b about
  // 6356752.314.
  f = 1.0 / inverseFlattening;
  b = (1.0 - f) * a;
  e_sq = (a * a - b * b) / (a * a);
  e2nd_sq = (a * a - b * b) / (b * b);
  e = std::sqrt(e_sq);
  e2nd = std::sqrt(e2nd_sq);
}

void ellipsoid::assign(const ellipsoid& other) {
  a = other.a;
  b = other.b;
  f = other.f;
  e = other.e;
  e2nd = other.e2nd;
  e_sq = other.e_sq;
  e2nd_sq = other.e2nd_sq;
}

bool ellipsoid::equals(const ellipsoid& other) const {
  return std::fabs(a - other.a) < 0.001 && std::fabs(b - other.b) < 0.001;
}

ellipsoid ellipsoid_from_axes(double semiMajor, double semiMinor) {
  // Axes 2 and 1 give f = 0.5 and an inverse of 2, from which set gets b = 1 back. Equal axes give
  // f = 0, passed on as 0 because it has no inverse.
  const double f = semiMajor != 0.0 ? 1.0 - semiMinor / semiMajor : 0.0;
  return ellipsoid(semiMajor, f != 0.0 ? 1.0 / f : 0.0);
}

void datum_ellipsoid::assign(const datum_ellipsoid& other) {
  ellipsoid::assign(other);
  geodetic_item::assign(other);
}

bool datum_ellipsoid::equals(const datum_ellipsoid& other) const { return ellipsoid::equals(other); }

void datum_ellipsoid::set_default_unit() {
  unit.assign(meter_unit());
  // The meter unit has a name, so this call returns at the name test. With an empty name the
  // factor of 1 would lead back here without end.
  identify_unit();
}

}  // namespace Vyk::geo2
