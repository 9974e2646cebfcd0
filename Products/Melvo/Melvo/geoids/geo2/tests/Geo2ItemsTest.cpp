/*
 * Pins down how units, authorities and ellipsoids are built, identified, compared and copied, with
 * plain values and no files. A bare conversion factor is enough to find a unit's name and EPSG
 * code, and units compare by that factor. For the item levels below a unit, the static type of the
 * reference decides which part is copied or compared. Ellipsoids are checked from both ways of
 * defining them, and datum ellipsoids by their size.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Geo2Items.h"

namespace Vyk::geo2 {
namespace {

// A unit owner whose default unit is recorded, as the concrete owners do.
class test_owner : public unit_item {
 public:
  // identify_unit falls back on this for a nameless unit whose factor is 0 or 1; the count shows
  // that a table match did not take this path.
  void set_default_unit() override {
    ++defaults;
    unit.assign(meter_unit());
  }
  int defaults = 0;
};

// A factor 5e-10 off still reads as foot, while the US survey foot, about 6.1e-7 away, keeps its
// own code, so the tolerance must lie between the two. A factor of 1 fits both meter and radian,
// so the owner's default settles it.
TEST(Geo2Units, IdentifyNamesABareFactorByTheStandardTable) {
  const struct {
    const char* label;
    double factor;
    const char* name;
    const char* alias;
    int32_t code;
    int defaults;
  } cases[] = {
      {"0.9 degree", 0.9 * 0.017453292519943295, "grad", "gon", 9105, 0},
      {"foot", 0.3048, "foot", "ft", 9002, 0},
      {"foot within 1e-9", 0.3048 + 5e-10, "foot", "ft", 9002, 0},
      {"US survey foot", 1200.0 / 3937.0, "US survey foot", "ftUS", 9003, 0},
      {"degree", 0.017453292519943295, "degree", "\xC2\xB0", 9102, 0},
      {"arcminute", 0.0002908882086657216, "arcminute", "'", 9103, 0},
      {"arcsecond", 4.84813681109536e-06, "arcsecond", "\"", 9104, 0},
      {"factor 2 stays nameless", 2.0, "", "", 0, 0},
      {"factor 1 is the default", 1.0, "meter", "m", 9001, 1},
      {"no factor is the default", 0.0, "meter", "m", 9001, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    test_owner owner;
    owner.unit = unit_of_measure("", "", c.factor, 1.0);
    // Set directly, so that the case does not depend on what the constructor makes of a zero
    // factor.
    if (c.factor == 0.0) owner.unit.factor = 0.0;
    owner.identify_unit();
    EXPECT_EQ(owner.unit.name, c.name);
    EXPECT_EQ(owner.unit.alias, c.alias);
    EXPECT_EQ(owner.unit.auth.code, c.code);
    EXPECT_EQ(owner.defaults, c.defaults);
    if (c.code != 0) {
      EXPECT_EQ(owner.unit.auth.name, "EPSG");
    }
  }
  // A named unit stays as it is.
  test_owner named;
  named.unit = unit_of_measure("chain", "ch", 20.1168, 1.0);
  named.identify_unit();
  EXPECT_EQ(named.unit.name, "chain");
}

TEST(Geo2Units, FactorsEqualProjDatabase) {
  // EPSG unit_of_measure conversion factors as proj.db (PROJ 9.1) holds them; 9000 is our own.
  const struct {
    unit_of_measure (*make)();
    int32_t code;
    double factor;
  } table[] = {
      {meter_unit, 9001, 1.0},
      {foot_unit, 9002, 0.3048},
      {us_survey_foot_unit, 9003, 0.30480060960121924},
      {radian_unit, 9101, 1.0},
      {degree_unit, 9102, 0.017453292519943278},
      {arcminute_unit, 9103, 0.0002908882086657213},
      {arcsecond_unit, 9104, 4.848136811095355e-06},
      {grad_unit, 9105, 0.01570796326794895},
  };
  for (const auto& row : table) {
    const unit_of_measure u = row.make();
    SCOPED_TRACE(u.name);
    EXPECT_EQ(u.auth.code, row.code);
    // The tolerance is relative because the factors span more than five orders of magnitude; for
    // the arcsecond it comes to about 5e-20.
    EXPECT_NEAR(u.factor, row.factor, 1e-14 * row.factor);
    EXPECT_TRUE(u.equals(unit_of_measure("", "", row.factor, 1.0)));
  }
  EXPECT_EQ(survey_unit().auth.code, 9000);
  EXPECT_EQ(survey_unit().factor, 1.0);
  EXPECT_FALSE(foot_unit().equals(us_survey_foot_unit()));
}

TEST(Geo2Units, DivisorBelowTheLimitKeepsFactorOne) {
  EXPECT_EQ(unit_of_measure("x", "", 5.0, 0.0).factor, 1.0);
  EXPECT_EQ(unit_of_measure("x", "", 5.0, 1e-10).factor, 1.0);
  // The limit applies to the divisor's magnitude: -2 is accepted and 5 / -2 gives -2.5, while
  // 1e-10 above is treated like zero.
  EXPECT_EQ(unit_of_measure("x", "", 5.0, -2.0).factor, -2.5);
}

TEST(Geo2Items, EachLevelCopiesAndComparesItsOwnPart) {
  unit_of_measure a("foot", "ft", 0.3048, 1.0);
  a.auth = authority("EPSG", 9002);
  unit_of_measure b("pied", "p", 0.3048, 1.0);
  // Units compare by factor alone; the alias level compares names and aliases.
  EXPECT_TRUE(a.equals(b));
  // Through a base reference the lookup finds the base's equals, so foot and pied differ here
  // although their factors match.
  EXPECT_FALSE(static_cast<const alias_item&>(a).equals(static_cast<const alias_item&>(b)));
  EXPECT_FALSE(static_cast<const authorized_alias_item&>(a).equals(static_cast<const authorized_alias_item&>(b)));
  // Copying through the named level copies only the name.
  static_cast<named_item&>(b).assign(static_cast<const named_item&>(a));
  EXPECT_EQ(b.name, "foot");
  EXPECT_EQ(b.alias, "p");
  EXPECT_EQ(b.auth.code, 0);
  b.assign(a);
  EXPECT_EQ(b.alias, "ft");
  EXPECT_EQ(b.auth.code, 9002);
  EXPECT_TRUE(authority("EPSG", 1).equals(authority("EPSG", 1)));
  EXPECT_FALSE(authority("EPSG", 1).equals(authority("EPSG", 2)));
  EXPECT_FALSE(authority("EPSG", 1).equals(authority("epsg", 1)));
}

TEST(Geo2Ellipsoid, FromInverseFlatteningAndAxes) {
  const ellipsoid wgs84(6378137.0, 298.257223563);
  EXPECT_NEAR(wgs84.b, 6356752.314245, 1e-6);
  EXPECT_NEAR(wgs84.e_sq, 0.00669437999014, 1e-14);
  EXPECT_NEAR(wgs84.e2nd_sq, 0.00673949674228, 1e-14);
  EXPECT_NEAR(wgs84.e, std::sqrt(wgs84.e_sq), 1e-17);
  // An inverse flattening of 0 stands for a sphere and must not be divided by: f and both
  // eccentricities come out as exactly 0 and b equals a.
  const ellipsoid sphere(6378137.0, 0.0);
  EXPECT_EQ(sphere.b, sphere.a);
  EXPECT_EQ(sphere.e, 0.0);
  EXPECT_EQ(sphere.e2nd_sq, 0.0);
  EXPECT_EQ(sphere.f, 0.0);
  const ellipsoid axes = ellipsoid_from_axes(6378137.0, 6356752.314245);
  EXPECT_NEAR(1.0 / axes.f, 298.257223563, 1e-6);
  EXPECT_TRUE(axes.equals(wgs84));
  // Equal axes have no finite inverse flattening, so this checks that b still comes back as the
  // radius itself.
  EXPECT_EQ(ellipsoid_from_axes(6371000.0, 6371000.0).b, 6371000.0);
}

TEST(Geo2Ellipsoid, DatumEllipsoidsCompareByAxesWithinAMillimetre) {
  datum_ellipsoid a(6378137.0, 298.257223563);
  // The semi-major axes differ by 0.9 mm, which still counts as equal despite the different names;
  // c below is 2 mm off and does not.
  datum_ellipsoid b(6378137.0009, 298.257223563);
  a.name = "WGS 84";
  b.name = "GRS 1980";
  EXPECT_TRUE(a.equals(b));
  EXPECT_EQ(a.unit.name, "meter");
  EXPECT_EQ(a.unit.auth.code, 9001);
  datum_ellipsoid c(6378137.002, 298.257223563);
  EXPECT_FALSE(a.equals(c));
  c.assign(a);
  EXPECT_EQ(c.name, "WGS 84");
  EXPECT_EQ(c.a, a.a);
}

}  // namespace
}  // namespace Vyk::geo2
