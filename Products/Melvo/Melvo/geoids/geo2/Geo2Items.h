#pragma once
// The smallest pieces of the geo2 object model: named items with an alias, a naming authority and
// code ("EPSG" 9102), units of measure, and ellipsoids. Each level has its own copy (assign) and
// comparison (equals), so a caller holding a base reference copies or compares that level only.

#include <cstdint>
#include <string>

namespace Vyk::geo2 {

class named_item {
 public:
  named_item() = default;
  explicit named_item(std::string itemName) : name(std::move(itemName)) {}
  virtual ~named_item() = default;
  named_item(const named_item&) = default;
  named_item& operator=(const named_item&) = default;

  virtual void assign(const named_item& other) { name = other.name; }
  // Names compare exactly, case included.
  virtual bool equals(const named_item& other) const { return name == other.name; }

  std::string name;
};

class alias_item : public named_item {
 public:
  alias_item() = default;
  alias_item(std::string itemName, std::string itemAlias) : named_item(std::move(itemName)), alias(std::move(itemAlias)) {}
  using named_item::assign;
  using named_item::equals;
  virtual void assign(const alias_item& other);
  virtual bool equals(const alias_item& other) const;

  std::string alias;
};

class authority : public named_item {
 public:
  authority() = default;
  authority(std::string authorityName, int32_t authorityCode) : named_item(std::move(authorityName)), code(authorityCode) {}
  using named_item::assign;
  using named_item::equals;
  virtual void assign(const authority& other);
  virtual bool equals(const authority& other) const;

  int32_t code = 0;
};

class authorized_item {
 public:
  authorized_item() = default;
  explicit authorized_item(authority a) : auth(std::move(a)) {}
  virtual ~authorized_item() = default;
  authorized_item(const authorized_item&) = default;
  authorized_item& operator=(const authorized_item&) = default;
  virtual void assign(const authorized_item& other) { auth.assign(other.auth); }
  virtual bool equals(const authorized_item& other) const { return auth.equals(other.auth); }

  authority auth;
};

class authorized_named_item : public named_item, public authorized_item {
 public:
  authorized_named_item() = default;
  authorized_named_item(std::string itemName, authority a) : named_item(std::move(itemName)), authorized_item(std::move(a)) {}
  using named_item::assign;
  using named_item::equals;
  using authorized_item::assign;
  using authorized_item::equals;
  virtual void assign(const authorized_named_item& other);
  virtual bool equals(const authorized_named_item& other) const;
};

class authorized_alias_item : public alias_item, public authorized_item {
 public:
  authorized_alias_item() = default;
  authorized_alias_item(std::string itemName, std::string itemAlias, authority a)
      : alias_item(std::move(itemName), std::move(itemAlias)), authorized_item(std::move(a)) {}
  using alias_item::assign;
  using alias_item::equals;
  using authorized_item::assign;
  using authorized_item::equals;
  virtual void assign(const authorized_alias_item& other);
  virtual bool equals(const authorized_alias_item& other) const;
};

// A unit: its size in the base unit of its kind (metre for lengths, radian for angles).
class unit_of_measure : public authorized_alias_item {
 public:
  unit_of_measure() = default;
  // factor = value / divisor when |divisor| > 1e-9, else 1.
  unit_of_measure(std::string unitName, std::string unitAlias, double value, double divisor);
  using authorized_alias_item::assign;
  using authorized_alias_item::equals;
  virtual void assign(const unit_of_measure& other);
  // Units are equal when their factors differ by less than 1e-9; names play no part.
  virtual bool equals(const unit_of_measure& other) const;

  double factor = 1.0;
};

// The standard units, each a fresh unit with authority "EPSG".
unit_of_measure radian_unit();
unit_of_measure degree_unit();
unit_of_measure arcminute_unit();
unit_of_measure arcsecond_unit();
unit_of_measure grad_unit();
unit_of_measure meter_unit();
unit_of_measure foot_unit();
unit_of_measure us_survey_foot_unit();
unit_of_measure survey_unit();

class unit_item {
 public:
  unit_item() = default;
  virtual ~unit_item() = default;
  unit_item(const unit_item&) = default;
  unit_item& operator=(const unit_item&) = default;
  virtual void assign(const unit_item& other) { unit.assign(other.unit); }
  virtual bool equals(const unit_item& other) const { return unit.equals(other.unit); }
  // Names a unit read as a bare factor: no factor or 1 gives the owner's default unit, a
  // named unit stays, else the first standard unit of the same factor among foot, US survey
  // foot, degree, arcminute, arcsecond and grad is taken whole.
  virtual void identify_unit();
  virtual void set_default_unit() = 0;

  unit_of_measure unit;
};

class geodetic_item : public authorized_named_item, public unit_item {
 public:
  geodetic_item() = default;
  using authorized_named_item::assign;
  using authorized_named_item::equals;
  using unit_item::assign;
  using unit_item::equals;
  virtual void assign(const geodetic_item& other);
  virtual bool equals(const geodetic_item& other) const;
};

// Axes and eccentricities, lengths in the owner's unit.
class ellipsoid {
 public:
  ellipsoid() = default;
  // An inverse flattening not above 0 makes a sphere: b = a, derived values 0.
  ellipsoid(double semiMajor, double inverseFlattening);
  virtual ~ellipsoid() = default;
  ellipsoid(const ellipsoid&) = default;
  ellipsoid& operator=(const ellipsoid&) = default;
  virtual void assign(const ellipsoid& other);
  // Equal when a and b each differ by less than 0.001.
  virtual bool equals(const ellipsoid& other) const;
  void set(double semiMajor, double inverseFlattening);

  double a = 0.0;
  double b = 0.0;
  double f = 0.0;
  double e = 0.0;
  double e2nd = 0.0;
  double e_sq = 0.0;
  double e2nd_sq = 0.0;
};

// From the two axes: f = 1 - b/a, a sphere when f is 0.
ellipsoid ellipsoid_from_axes(double semiMajor, double semiMinor);

class datum_ellipsoid : public ellipsoid, public geodetic_item {
 public:
  datum_ellipsoid() { set_default_unit(); }
  datum_ellipsoid(double semiMajor, double inverseFlattening) : ellipsoid(semiMajor, inverseFlattening) {
    set_default_unit();
  }
  explicit datum_ellipsoid(const ellipsoid& e) : ellipsoid(e) { set_default_unit(); }
  using ellipsoid::assign;
  using ellipsoid::equals;
  using geodetic_item::assign;
  using geodetic_item::equals;
  virtual void assign(const datum_ellipsoid& other);
  // The axes alone (within 0.001); names, authority and unit are not compared.
  virtual bool equals(const datum_ellipsoid& other) const;
  void set_default_unit() override;
};

}  // namespace Vyk::geo2
