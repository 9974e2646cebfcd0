// The projection framework: published fixed points, the kinds that compute alike, the rules for
// degenerate parameters and the edge cases of the methods, the local grid and the positions.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "Ellipsoid.h"
#include "LatitudeFunctions.h"
#include "LocalGrid.h"
#include "ProjLambert.h"
#include "ProjRectangular.h"
#include "ProjStereo.h"
#include "ProjTM.h"
#include "ProjectionFactory.h"
#include "TempFolder.h"
#include "TestNames.h"

namespace {

using Vyk::Geodesy::kHalfPi;
using Vyk::Geodesy::kPi;
// Checks projections made by CreateProjection against published grid positions, against sibling
// kinds and against their own inverse. The helpers take degrees: Parameters converts them to
// radians, Make calls the factory, and Project returns a northing and easting, or NaN for a
// refused point, which makes the comparisons fail. Bit-for-bit EXPECT_EQ shows that two sets of
// parameters lead to the same computation, while EXPECT_NEAR allows for rounding or series error.
// The later tests wrap a projection in a local grid and convert between position classes. The last
// one sets a current ellipsoid and projection shared beyond the test and therefore clears both
// again.
constexpr double kDeg = kPi / 180.0;

sEllipsoid MakeEllipsoid(const char* name, double a, double inverseF) {
  sEllipsoid e;
  e.InitFromFlattening(name, a, inverseF, 1.0);
  return e;
}
const sEllipsoid& Wgs84() {
  // Built on the first call, so the tables below can take its address during their own static
  // initialization, whatever the order. There is one object per ellipsoid, which the pointer
  // comparisons in the position tests rely on.
  static const sEllipsoid e = MakeEllipsoid("WGS 84", 6378137.0, 298.257223563);
  return e;
}
const sEllipsoid& Bessel() {
  static const sEllipsoid e = MakeEllipsoid("Bessel 1841", 6377397.155, 299.1528128);
  return e;
}
const sEllipsoid& Clarke1866() {
  static const sEllipsoid e = MakeEllipsoid("Clarke 1866", 6378206.4, 294.9786982139);
  return e;
}

// Takes the origin and both extras in degrees and stores radians; false origin and scale pass
// through unchanged. A test that needs an extra in another unit, or an offset in radians, has to
// set the field afterwards.
sProjectionParameters Parameters(double lat0, double lon0, double fe, double fn, double k0, double extra1 = 0,
                                 double extra2 = 0) {
  sProjectionParameters p;
  p.latitudeOfOrigin = lat0 * kDeg;
  p.longitudeOfOrigin = lon0 * kDeg;
  p.falseEasting = fe;
  p.falseNorthing = fn;
  p.scaleFactor = k0;
  p.extra1 = extra1 * kDeg;
  p.extra2 = extra2 * kDeg;
  return p;
}

// Passes 0 as the local grid kind and no parameter sets, so the result is the plain projection.
// The factory answers unusable parameters with null, so callers test the pointer before they use
// it.
std::unique_ptr<CProjection> Make(int kind, const sProjectionParameters& p, const sEllipsoid& e = Wgs84()) {
  return CreateProjection(kind, 0, p, nullptr, &e);
}

// Northing and easting of a point (degrees); NaN when the projection refuses it.
struct sGrid {
  double n, e;
};
// Takes latitude before longitude, as the projection does, and fills northing before easting.
sGrid Project(const CProjection& projection, double latDeg, double lonDeg) {
  sGrid g{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
  // Both values are reset on a refusal, so nothing half written gets out. NaN fails EXPECT_NEAR as
  // well as EXPECT_EQ, even against another NaN, so a refused point cannot pass as a match.
  if (!projection.Project(latDeg * kDeg, lonDeg * kDeg, g.n, g.e)) g.n = g.e = std::numeric_limits<double>::quiet_NaN();
  return g;
}

// --- published fixed points -------------------------------------------------------------------

struct sFixedPoint {
  const char* name;
  int kind;
  // Angles in here are already radians, unlike lat and lon below, because the table fills it
  // through Parameters.
  sProjectionParameters parameters;
  const sEllipsoid* ellipsoid;
  double lat, lon;           // degrees
  double easting, northing;  // published to the millimetre
};
// GoogleTest finds this overload through the namespace of the type and prints the name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const sFixedPoint& c, std::ostream* out) { *out << c.name; }

// The minus sign of a western longitude stands outside the bracket, so that it covers minutes and
// seconds too: 76 56 37.26 W becomes -76.94368. That is 0.056 degrees east of the origin at -77,
// hence an easting above 250000. The UTM point lies on its central meridian, so its easting is
// exactly the false easting.
const sFixedPoint kFixedPoints[] = {
    {"UTM 31N", 1, Parameters(0, 3, 500000, 0, 0.9996), &Wgs84(), 52, 3, 500000.000, 5761038.213},
    {"Lambert 1SP Jamaica", 5, Parameters(18, -77, 250000, 150000, 1.0, 18), &Clarke1866(),
     17 + 55 / 60.0 + 55.80 / 3600.0, -(76 + 56 / 60.0 + 37.26 / 3600.0), 255966.582, 142493.511},
    {"Lambert 1SP Jamaica west orientated kind", 21, Parameters(18, -77, 250000, 150000, 1.0, 18), &Clarke1866(),
     17 + 55 / 60.0 + 55.80 / 3600.0, -(76 + 56 / 60.0 + 37.26 / 3600.0), 255966.582, 142493.511},
};

class FixedPointTest : public ::testing::TestWithParam<sFixedPoint> {};

TEST_P(FixedPointTest, ProjectsToThePublishedGridPositionAndBack) {
  const sFixedPoint& c = GetParam();
  auto projection = CreateProjection(c.kind, 0, c.parameters, nullptr, c.ellipsoid);
  ASSERT_TRUE(projection);
  const sGrid g = Project(*projection, c.lat, c.lon);
  // Half a unit of the last published digit.
  EXPECT_NEAR(g.e, c.easting, 0.0005);
  EXPECT_NEAR(g.n, c.northing, 0.0005);
  double phi = 0, lambda = 0;
  // The inverse starts from the published position, not from g, so an error of the forward formula
  // cannot cancel out here. Rounding to the millimetre costs up to about 5e-9 degrees, which the
  // limit of 1e-8 degrees, about 1 mm on the ground, leaves room for.
  ASSERT_TRUE(projection->Unproject(c.northing, c.easting, phi, lambda));
  EXPECT_NEAR(phi / kDeg, c.lat, 1e-8);
  EXPECT_NEAR(lambda / kDeg, c.lon, 1e-8);
}

INSTANTIATE_TEST_SUITE_P(Published, FixedPointTest, ::testing::ValuesIn(kFixedPoints), Vyk::Test::NameOfCase());

TEST(RdProjectionTest, WithoutTheLibraryIsThePlainObliqueStereographic) {
  // An empty folder stands in for the library, so no correction can be bound and the bare
  // stereographic formula is what gets measured.
  Vyk::Test::CTempFolder empty("melvo-nordlib");
  ProjRDNAPTRANS rd(empty.Path().string());
  EXPECT_FALSE(rd.IsCorrectionBound());
  rd.SetEllipsoid(&Bessel());
  rd.SetOrigin((52 + 9 / 60.0 + 22.178 / 3600.0) * kDeg, (5 + 23 / 60.0 + 15.5 / 3600.0) * kDeg);
  rd.SetFalseOrigin(155000, 463000);
  rd.SetScaleFactor(0.9999079);
  // Setup comes after the ellipsoid, origin, false origin and scale have been set, and its result
  // is tested before the first point is projected.
  ASSERT_TRUE(rd.Setup());
  const sGrid g = Project(rd, 53, 6);
  EXPECT_NEAR(g.e, 196105.283, 0.0005);
  EXPECT_NEAR(g.n, 557057.739, 0.0005);
}

// --- kinds that compute alike -----------------------------------------------------------------

struct sAlike {
  const char* name;
  int kind, sameAs;
  sProjectionParameters parameters;
};
void PrintTo(const sAlike& c, std::ostream* out) { *out << c.name; }

const sAlike kAlike[] = {
    {"TM south hemisphere as north orientated", 4, 3, Parameters(-30, 25, 0, 0, 1.0)},
    {"TM south orientated as north orientated", 20, 3, Parameters(-22, 17, 0, 0, 1.0)},
    {"Lambert 1SP west orientated as 1SP", 21, 5, Parameters(18, -77, 250000, 150000, 1.0, 18)},
    {"Lambert 2SP Belgium as 2SP", 22, 6, Parameters(90, 4.3674866666, 150000.013, 5400088.438, 1.0, 49.8333339, 51.1666672)},
};

class AlikeKindTest : public ::testing::TestWithParam<sAlike> {};

// Runs both kinds over 45 points, nine latitudes by five longitudes about the central meridian.
// The comparison is exact, so the two kinds have to perform the same arithmetic, not merely agree
// closely.
TEST_P(AlikeKindTest, GivesIdenticalCoordinates) {
  const sAlike& c = GetParam();
  auto a = Make(c.kind, c.parameters), b = Make(c.sameAs, c.parameters);
  ASSERT_TRUE(a && b);
  for (double lat = -60; lat <= 60; lat += 15) {
    for (double dLon = -5; dLon <= 5; dLon += 2.5) {
      const double lon = c.parameters.longitudeOfOrigin / kDeg + dLon;
      const sGrid ga = Project(*a, lat, lon), gb = Project(*b, lat, lon);
      // Skips points that the reference kind refuses, such as those a cone cannot reach. If only
      // the other kind refuses, its NaN still fails the comparison.
      if (std::isnan(gb.n)) continue;
      EXPECT_EQ(ga.n, gb.n) << lat << " " << lon;
      EXPECT_EQ(ga.e, gb.e) << lat << " " << lon;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, AlikeKindTest, ::testing::ValuesIn(kAlike), Vyk::Test::NameOfCase());

TEST(ProjectionFactoryTest, MakesOnlyTheKindsOfAMethod) {
  const sProjectionParameters p = Parameters(0, 3, 500000, 0, 0.9996);
  for (int kind : {-1, 0, 23, 24, 26, 999, 1000, 1001})
    EXPECT_FALSE(Make(kind, p)) << kind;
  for (int kind = 1; kind <= 22; ++kind) {
    // One set has to suit all 22 kinds: with the origin at 45 and parallels at 40 and 50 degrees,
    // the conic kinds get a cone constant different from zero. It is built anew in each pass, so
    // the change for kind 10 does not carry over.
    sProjectionParameters q = Parameters(45, 3, 500000, 0, 1.0, 40, 50);
    // Kind 10 takes extra1 as a standard parallel in the polar cases further down; this origin at
    // 45 degrees is oblique, so the extra is left at 0 as in the oblique case there.
    if (kind == 10) q.extra1 = 0.0;
    auto projection = Make(kind, q);
    ASSERT_TRUE(projection) << kind;
    EXPECT_EQ(projection->GetKind(), kind);
    EXPECT_EQ(projection->GetMethodName(), ProjectionKindName(kind));
  }
  EXPECT_FALSE(CreateProjection(1, 0, p, nullptr, nullptr));
  // UTM zones have their central meridian at 6 * zone - 183, so 3 degrees gives zone 31. Kind 3
  // with the very same parameters has no zone and reports -999.
  EXPECT_EQ(Make(1, p)->GetZone(), 31);
  EXPECT_EQ(Make(3, p)->GetZone(), -999);
  EXPECT_EQ(ProjectionKindName(16), "Equirectangular (Spherical Earth)");
}

// --- degenerate parameters ------------------------------------------------------------------

TEST(DegenerateParameterTest, LambertOnParallelZeroTakesTheLatitudeOfOrigin) {
  auto zero = Make(5, Parameters(25, 10, 1000, 2000, 0.999, 0));
  auto own = Make(5, Parameters(25, 10, 1000, 2000, 0.999, 25));
  ASSERT_TRUE(zero && own);
  for (double lat : {10.0, 25.0, 40.0}) {
    const sGrid a = Project(*zero, lat, 12), b = Project(*own, lat, 12);
    EXPECT_EQ(a.n, b.n);
    EXPECT_EQ(a.e, b.e);
  }
}

// The radii of a conic projection are divided by its cone constant. It vanishes for a tangent cone
// on the equator, since sin 0 = 0, and for parallels at 30 and -30, whose contributions cancel.
// The factory has to return null here rather than a projection full of infinities.
TEST(DegenerateParameterTest, ConesWithoutAConeConstantAreNotMade) {
  EXPECT_FALSE(Make(5, Parameters(0, 10, 0, 0, 1.0, 0)));         // parallel and origin on the equator
  EXPECT_FALSE(Make(6, Parameters(0, 10, 0, 0, 1.0, 30, -30)));   // symmetric parallels
  EXPECT_FALSE(Make(19, Parameters(0, 10, 0, 0, 1.0, 30, -30)));  // Albers, n = 0
  EXPECT_FALSE(Make(19, Parameters(0, 10, 0, 0, 1.0, 0, 0)));     // Albers on the equator
}

// The general formula for the cone constant divides one difference between the parallels by
// another, which is 0/0 when they are equal. The finite check would catch the resulting NaN.
TEST(DegenerateParameterTest, AlbersWithEqualParallelsProjects) {
  auto projection = Make(19, Parameters(40, 10, 0, 0, 1.0, 45, 45));
  ASSERT_TRUE(projection);
  const sGrid g = Project(*projection, 50, 12);
  EXPECT_TRUE(std::isfinite(g.n) && std::isfinite(g.e));
}

TEST(DegenerateParameterTest, TwoParallelsWithinOneHundredMillionthRadianActAsOne) {
  sProjectionParameters two = Parameters(35, 20, 100, 200, 0.9995, 40);
  // Set directly in radians, since Parameters would convert it from degrees. 5e-9 is half the
  // threshold of 1e-8 and amounts to about 3 cm on the ground; the result must equal the
  // one-parallel kind exactly.
  two.extra2 = two.extra1 + 5e-9;
  auto a = Make(6, two), b = Make(5, Parameters(35, 20, 100, 200, 0.9995, 40));
  ASSERT_TRUE(a && b);
  for (double lat : {30.0, 40.0, 55.0}) {
    const sGrid ga = Project(*a, lat, 25), gb = Project(*b, lat, 25);
    EXPECT_EQ(ga.n, gb.n);
    EXPECT_EQ(ga.e, gb.e);
  }
}

// --- edge cases of the methods ----------------------------------------------------------------

TEST(ProjectionEdgeTest, HotineCentreAtThePoleIsMovedJustOffIt) {
  const sProjectionParameters atPole = Parameters(90, 10, 0, 0, 1.0, 30, 30);
  sProjectionParameters offPole = atPole;
  // The Hotine formulas divide by the cosine of the centre latitude, which is zero at the pole.
  // The shift of 2e-5 radians is 0.00115 degrees, or about 128 m on the ground, and must be
  // reproduced exactly for the EXPECT_EQ below to hold.
  offPole.latitudeOfOrigin = kHalfPi - 2e-5;
  EXPECT_NEAR(offPole.latitudeOfOrigin / kDeg, 89.99885, 1e-5);
  for (int kind : {9, 13}) {
    auto a = Make(kind, atPole), b = Make(kind, offPole);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->LatitudeOfOrigin(), offPole.latitudeOfOrigin);
    const sGrid ga = Project(*a, 80, 20), gb = Project(*b, 80, 20);
    EXPECT_EQ(ga.n, gb.n);
    EXPECT_EQ(ga.e, gb.e);
  }
}

TEST(ProjectionEdgeTest, HotineVariantBWithAzimuthNinetyDegreesRoundTrips) {
  auto projection = Make(9, Parameters(10, 100, 0, 0, 1.0, 90, 90));
  ASSERT_TRUE(projection);
  // The centre lands on the false origin, up to the method's ill conditioning at this azimuth
  // (PROJ's omerc puts it 0.34 m off too).
  const sGrid g = Project(*projection, 10, 100);
  EXPECT_NEAR(g.n, 0.0, 1e-6);
  // With azimuth and skew both at 90 degrees the coordinate along the initial line runs east, so
  // the loss of precision shows in the easting alone and the northing keeps its tight limit.
  EXPECT_NEAR(g.e, 0.0, 0.5);
  double phi = 0, lambda = 0;
  const sGrid h = Project(*projection, 12, 103);
  // Starts from the projection's own grid position, so the offset of the centre is the same in
  // both directions and drops out; 1e-9 degrees is about 0.1 mm.
  ASSERT_TRUE(projection->Unproject(h.n, h.e, phi, lambda));
  EXPECT_NEAR(phi / kDeg, 12, 1e-9);
  EXPECT_NEAR(lambda / kDeg, 103, 1e-9);
}

TEST(ProjectionEdgeTest, LambertAzimuthalNearTheSouthPoleIsTheSouthPolarAspect) {
  auto near = Make(18, Parameters(-89.9995, 0, 0, 0, 1.0));
  auto pole = Make(18, Parameters(-90, 0, 0, 0, 1.0));
  ASSERT_TRUE(near && pole);
  // The cast to a reference throws if the factory made another class, which fails the test.
  // Variant 2 is the south polar aspect: an origin 0.0005 degrees, about 56 m, from the pole is
  // moved onto it, so the results below match exactly.
  EXPECT_EQ(dynamic_cast<ProjLambert&>(*near).GetVariant(), 2);
  EXPECT_EQ(near->LatitudeOfOrigin(), -kHalfPi);
  const sGrid a = Project(*near, -70, 30), b = Project(*pole, -70, 30);
  EXPECT_EQ(a.n, b.n);
  EXPECT_EQ(a.e, b.e);
}

struct sOriginCase {
  const char* name;
  int kind;
  sProjectionParameters parameters;
  // Expected values stay in degrees, while the parameters beside them are already radians.
  double expectLat, expectLon;  // degrees
};
void PrintTo(const sOriginCase& c, std::ostream* out) { *out << c.name; }

const sOriginCase kOrigins[] = {
    {"Albers", 19, Parameters(23, -96, 1000, 2000, 1.0, 29.5, 45.5), 23, -96},
    {"Lambert azimuthal oblique", 18, Parameters(52, 10, 4321000, 3210000, 1.0), 52, 10},
    {"Lambert azimuthal north polar", 18, Parameters(90, -40, 100, 100, 1.0), 90, -40},
    {"stereographic oblique", 10, Parameters(52, 5, 155000, 463000, 0.9999), 52, 5},
    {"stereographic south polar", 10, Parameters(-90, 70, 6000000, 6000000, 1.0, -71), -90, 70},
    {"Lambert conic", 5, Parameters(18, -77, 250000, 150000, 1.0, 18), 18, -77},
    {"Lambert conic south", 6, Parameters(-32, 135, 1000000, 2000000, 1.0, -28, -36), -32, 135},
};

class FalseOriginTest : public ::testing::TestWithParam<sOriginCase> {};

// The false origin is a singular point for the azimuthal methods: the distance from the centre is
// zero, and the inverse formulas divide by it. At a pole the longitude is undefined as well, and
// the central meridian is expected, for example -40 for the north polar case.
TEST_P(FalseOriginTest, InverseAtTheFalseOriginGivesTheOrigin) {
  const sOriginCase& c = GetParam();
  auto projection = Make(c.kind, c.parameters);
  ASSERT_TRUE(projection);
  // Starting at 1 radian, about 57.3 degrees, matches none of the expected origins, so outputs
  // left unwritten would fail.
  double phi = 1, lambda = 1;
  ASSERT_TRUE(projection->Unproject(c.parameters.falseNorthing, c.parameters.falseEasting, phi, lambda));
  EXPECT_NEAR(phi / kDeg, c.expectLat, 1e-9);
  EXPECT_NEAR(lambda / kDeg, c.expectLon, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Methods, FalseOriginTest, ::testing::ValuesIn(kOrigins), Vyk::Test::NameOfCase());

TEST(ProjectionEdgeTest, LambertConicApexIsThePoleOfTheCone) {
  auto projection = Make(5, Parameters(40, 10, 1000, 2000, 1.0, 40));
  ASSERT_TRUE(projection);
  const sGrid pole = Project(*projection, 90, 10);
  double phi = 0, lambda = 0;
  // A point 0.3 m beyond the apex must still count as the apex and give exactly the pole on the
  // central meridian. Treated as an ordinary point it would sit at a cone angle of 180 degrees and
  // get a longitude far from 10.
  ASSERT_TRUE(projection->Unproject(pole.n + 0.3, pole.e, phi, lambda));
  EXPECT_EQ(phi, kHalfPi);
  EXPECT_NEAR(lambda / kDeg, 10, 1e-12);
}

TEST(ProjectionEdgeTest, PolyconicOnTheEquator) {
  auto projection = Make(17, Parameters(30, -96, 1000, 2000, 0.9999));
  ASSERT_TRUE(projection);
  auto& poly = dynamic_cast<ProjPolyconic&>(*projection);
  // The meridian arc of the origin, from a point on the central meridian there.
  const sGrid origin = Project(poly, 30, -96);
  EXPECT_NEAR(origin.n, 2000, 1e-6);
  // The general formula contains the cotangent of the latitude, which grows without bound here. A
  // latitude of 1e-12 degrees must therefore take the equator branch and give exactly the same
  // northing as latitude 0.
  const sGrid equator = Project(poly, 1e-12, -94);
  const sGrid centre = Project(poly, 0, -96);
  // On the equator the easting is the plain arc length times the scale: 6378137 * 0.0349066 *
  // 0.9999 = 222616.7 m, plus the false easting of 1000.
  EXPECT_NEAR(equator.e, 1000 + 6378137.0 * 2 * kDeg * 0.9999, 1e-6);
  EXPECT_EQ(equator.n, centre.n);
  // The meridian arc from the equator to 30 degrees is about 3320 km, so the equator has to lie
  // more than 3300 km south of the false northing.
  EXPECT_LT(centre.n, 2000 - 3.3e6 * 0.9999);
  double phi = 1, lambda = 0;
  // 0.05 mm off the equator still counts as on it, so the latitude comes back as exactly 0 and the
  // longitude is the easting divided by scale and radius.
  ASSERT_TRUE(poly.Unproject(centre.n + 5e-5, 1000 + 50000, phi, lambda));
  EXPECT_EQ(phi, 0.0);
  EXPECT_NEAR(lambda, -96 * kDeg + 50000 / 0.9999 / 6378137.0, 1e-15);
}

TEST(ProjectionEdgeTest, MercatorWithLatitudeOfOriginAndScaleOneUsesItAsStandardParallel) {
  auto projection = Make(7, Parameters(30, 10, 1000, 2000, 1.0));
  ASSERT_TRUE(projection);
  // The 30 degrees have become the standard parallel, and the origin has moved to the equator,
  // which is why latitude 0 lands on the false northing below.
  EXPECT_EQ(projection->LatitudeOfOrigin(), 0.0);
  const sGrid origin = Project(*projection, 0, 10);
  EXPECT_NEAR(origin.n, 2000, 1e-9);
  EXPECT_NEAR(origin.e, 1000, 1e-9);
  // A degree of longitude is the parallel's length at 30 degrees.
  const sGrid east = Project(*projection, 0, 11);
  const double s = std::sin(30 * kDeg);
  // The radius of the parallel, a cos(phi) / sqrt(1 - e² sin²(phi)), times one degree in radians:
  // about 96486 m at 30 degrees, against some 111319 m on the equator.
  EXPECT_NEAR(east.e - 1000, 6378137.0 * std::cos(30 * kDeg) / std::sqrt(1 - Wgs84().e_sq * s * s) * kDeg, 1e-6);
  // With another scale the latitude of origin stays, and the origin lands on the false origin.
  auto scaled = Make(7, Parameters(30, 10, 1000, 2000, 0.999));
  ASSERT_TRUE(scaled);
  const sGrid o = Project(*scaled, 30, 10);
  EXPECT_NEAR(o.n, 2000, 1e-6);
  EXPECT_NEAR(o.e, 1000, 1e-6);
}

TEST(ProjectionEdgeTest, TransverseMercatorBeyondNinetyDegreesLiesOnTheFarSideOfThePole) {
  auto projection = Make(3, Parameters(0, 0, 0, 0, 1.0));
  ASSERT_TRUE(projection);
  const sGrid pole = Project(*projection, 90, 0);
  const sGrid far = Project(*projection, 80, 100);
  // Longitudes 80 and 100 lie symmetrically about 90 degrees, so the two points have the same
  // easting and lie equally far before and behind the pole in northing.
  const sGrid mirror = Project(*projection, 80, 80);
  EXPECT_GT(far.n, pole.n);
  EXPECT_NEAR(far.n - pole.n, pole.n - mirror.n, 1e-6);
  EXPECT_NEAR(far.e, mirror.e, 1e-6);
  double phi = 0, lambda = 0;
  ASSERT_TRUE(projection->Unproject(far.n, far.e, phi, lambda));
  EXPECT_NEAR(phi / kDeg, 80, 1e-9);
  EXPECT_NEAR(lambda / kDeg, 100, 1e-9);
  // On the equator behind the pole the variant chooses the branch.
  const sGrid north = Project(*Make(1, Parameters(0, 0, 0, 0, 1.0)), 0, 120);
  const sGrid south = Project(*Make(2, Parameters(0, 0, 0, 0, 1.0)), 0, 120);
  EXPECT_NEAR(north.n, -south.n, 1e-6);
  EXPECT_GT(north.n, 0.0);
}

TEST(ProjectionEdgeTest, PolarStereographicScaleFromItsStandardParallel) {
  auto at71 = Make(10, Parameters(-90, 0, 0, 0, 1.0, -71));
  auto atPole = Make(10, Parameters(-90, 0, 0, 0, 0.994, -90));
  ASSERT_TRUE(at71 && atPole);
  // The standard parallel overrides the scale of 1.0 that was passed in. On a sphere the value is
  // (1 + sin 71°) / 2 = 0.97276, close enough to the ellipsoidal one for this limit. A parallel at
  // the pole itself leaves the given 0.994 untouched.
  EXPECT_NEAR(at71->ScaleFactor(), 0.9728, 1e-4);  // k0 at the pole for true scale at 71 S
  EXPECT_EQ(atPole->ScaleFactor(), 0.994);
  EXPECT_EQ(dynamic_cast<ProjStereo&>(*atPole).GetVariant(), 2);
  // True scale at the standard parallel.
  EXPECT_NEAR(at71->GetPointScaleFactor(CGeographicPosition(-71 * kDeg, 30 * kDeg, 0, &Wgs84())), 1.0, 1e-7);
}

TEST(ProjectionEdgeTest, RectangularOnParallelZeroIsPlateCarree) {
  sProjectionParameters p = Parameters(0, 0, 0, 0, 1.0);
  p.extra1 = 0.0;
  p.extra2 = 0.0;
  auto projection = Make(16, p);
  ASSERT_TRUE(projection);
  EXPECT_EQ(dynamic_cast<ProjRectangular&>(*projection).GetVariant(), 0);
  const sGrid g = Project(*projection, 10, 10);
  // Kind 16 works on a sphere of 6371000 m, not on the WGS 84 axis that Make supplies. With the
  // parallel at 0 both axes have the same scale, so 10 degrees is 1111949.27 m either way.
  EXPECT_NEAR(g.e, 6371000.0 * 10 * kDeg, 1e-6);
  EXPECT_NEAR(g.n, 6371000.0 * 10 * kDeg, 1e-6);
}

TEST(ProjectionEdgeTest, ScaleAndConvergenceOfTheTransverseMercator) {
  auto projection = Make(1, Parameters(0, 3, 500000, 0, 0.9996));
  const CGeographicPosition onMeridian(52 * kDeg, 3 * kDeg, 0, &Wgs84());
  EXPECT_NEAR(projection->GetPointScaleFactor(onMeridian), 0.9996, 1e-9);
  EXPECT_NEAR(projection->GetConvergence(onMeridian), 0.0, 1e-9);
  const CGeographicPosition east(52 * kDeg, 5 * kDeg, 0, &Wgs84());
  // γ ≈ Δλ sin φ (first order).
  EXPECT_NEAR(projection->GetConvergence(east), 2 * kDeg * std::sin(52 * kDeg), 2e-5);
  // Grid positions take northing before easting, so this line runs 100 km due east from the
  // central meridian, at a bearing of 90 degrees from grid north.
  CGridPosition a(5761038.213, 500000, 0, projection.get()), b(5761038.213, 600000, 0, projection.get());
  sLineScale line;
  ASSERT_TRUE(projection->ComputeLineScale(0, a, b, line));
  EXPECT_NEAR(line.gridDistance, 100000, 1e-9);
  EXPECT_NEAR(line.gridBearing, kHalfPi, 1e-12);
  EXPECT_GT(line.lineScaleFactor, 0.9996);
  // The mean scale over the line grows by about x²/6R², giving 0.99964, while the point scale at
  // the far end is already about 0.99972. The upper bound thus tells a true line scale from an end
  // point value.
  EXPECT_LT(line.lineScaleFactor, 0.9997);
}

TEST(ProjectionEdgeTest, FailuresAreReportedAndLeaveTheOutputAlone) {
  // The pole opposite to a Lambert cone's apex lies at infinity.
  auto lambert = Make(5, Parameters(40, 0, 0, 0, 1.0, 40));
  // Filled with recognisable values first, so that a failed call which writes anything shows up
  // below.
  CGridPosition grid(1.0, 2.0, 3.0, lambert.get());
  EXPECT_FALSE(lambert->Forward(CGeographicPosition(-kHalfPi, 0, 0, &Wgs84()), grid));
  EXPECT_EQ(grid.Northing(), 1.0);
  EXPECT_EQ(grid.Easting(), 2.0);
  auto laea = Make(18, Parameters(52, 10, 0, 0, 1.0));
  CGeographicPosition geographic(0.1, 0.2, 0.3, &Wgs84());
  // 30000 km exceeds the diameter of the earth, the greatest distance from the centre that this
  // projection can produce, so no point on the ground corresponds.
  EXPECT_FALSE(laea->Inverse(CGridPosition(3e7, 0, 0, laea.get()), geographic));
  EXPECT_EQ(geographic.Latitude(), 0.1);
}

// --- local grids ------------------------------------------------------------------------------

TEST(LocalGridTest, PointAndAzimuthToLocalAndBack) {
  // Each set describes the same point by easting, northing, height and azimuth in radians, local
  // in the first set and global in the second. The rotation is the second azimuth minus the first,
  // 40 - 10 = 30 degrees.
  const double set1[6] = {1000, 2000, 5, 10 * kDeg, 1.0002, 0};
  const double set2[6] = {500100, 5761000, 2, 40 * kDeg, 0, 0};
  // The factory takes both sets through one pointer, so they have to lie back to back, local
  // before global.
  double sets[12];
  std::copy(set1, set1 + 6, sets);
  std::copy(set2, set2 + 6, sets + 6);
  auto local = CreateProjection(1, kLocalGridPointAndAzimuth, Parameters(0, 3, 500000, 0, 0.9996), sets, &Wgs84());
  ASSERT_TRUE(local);
  ASSERT_TRUE(local->IsLocalGrid());
  auto* grid = dynamic_cast<CLocalGrid*>(local.get());
  ASSERT_TRUE(grid && grid->GetProjection());
  EXPECT_NEAR(grid->Rotation(), 30 * kDeg, 1e-15);
  // The global origin lands on the local origin.
  const CGridPosition origin = local->ToLocal(CGridPosition(5761000, 500100, 2, local.get()));
  EXPECT_NEAR(origin.Easting(), 1000, 1e-9);
  EXPECT_NEAR(origin.Northing(), 2000, 1e-9);
  EXPECT_NEAR(origin.Height(), 5, 1e-9);
  const CGridPosition p(5761234.5, 500321.25, 17.5, local.get());
  const CGridPosition back = local->ToGlobal(local->ToLocal(p));
  EXPECT_NEAR(back.Easting(), p.Easting(), 1e-9);
  EXPECT_NEAR(back.Northing(), p.Northing(), 1e-9);
  EXPECT_NEAR(back.Height(), p.Height(), 1e-9);
  // Forward is the inner projection, then ToLocal; Inverse goes back.
  const CGeographicPosition position(52 * kDeg, 3.01 * kDeg, 7, &Wgs84());
  // Each grid position is tied to the projection that fills it, the inner one to the wrapped
  // projection and the outer one to the local grid.
  CGridPosition inner(grid->GetProjection()), outer(local.get());
  ASSERT_TRUE(grid->GetProjection()->Forward(position, inner));
  ASSERT_TRUE(local->Forward(position, outer));
  const CGridPosition expected = local->ToLocal(inner);
  EXPECT_NEAR(outer.Easting(), expected.Easting(), 1e-9);
  EXPECT_NEAR(outer.Northing(), expected.Northing(), 1e-9);
  CGeographicPosition again(&Wgs84());
  ASSERT_TRUE(local->Inverse(outer, again));
  // Within the transverse Mercator series' own round trip (0.1 mm).
  EXPECT_NEAR(again.Latitude(), position.Latitude(), 2e-11);
  EXPECT_NEAR(again.Longitude(), position.Longitude(), 2e-11);
}

TEST(LocalGridTest, TwoCommonPointsMapsBothPoints) {
  // The same two points in local and in global coordinates: the local frame is the global one
  // turned by 90 degrees, at twice the scale.
  const double sets[12] = {100, 100, 0, 100, 300, 0,  // local: (E, N) of point 1, then point 2
                           500000, 5700000, 0, 500100, 5700000, 0};
  auto local = CreateProjection(1, kLocalGridTwoCommonPoints, Parameters(0, 3, 500000, 0, 0.9996), sets, &Wgs84());
  ASSERT_TRUE(local);
  // The sets list easting before northing, but the constructor takes northing first. Point 2 lies
  // 100 m east of point 1 globally and 200 m north of it locally, so it tests turn and scale
  // together.
  const CGridPosition second = local->ToLocal(CGridPosition(5700000, 500100, 0, local.get()));
  EXPECT_NEAR(second.Easting(), 100, 1e-9);
  EXPECT_NEAR(second.Northing(), 300, 1e-9);
  const CGridPosition back = local->ToGlobal(CGridPosition(300, 100, 0, local.get()));
  EXPECT_NEAR(back.Easting(), 500100, 1e-9);
  EXPECT_NEAR(back.Northing(), 5700000, 1e-9);
  // No local grid object for the seismic bin grid.
  EXPECT_FALSE(CreateProjection(1, kLocalGridSeismicBin, Parameters(0, 3, 500000, 0, 0.9996), sets, &Wgs84())
                   ->IsLocalGrid());
}

// --- positions ----------------------------------------------------------------------------------

TEST(PositionTest, ConversionsBetweenTheThreeKinds) {
  CGeographicPosition geographic(52 * kDeg, 183 * kDeg, 40, &Wgs84());
  // Longitudes are brought into the range about zero by the constructor and the setter alike: 183
  // - 360 = -177 and -190 + 360 = 170.
  EXPECT_NEAR(geographic.Longitude(), -177 * kDeg, 1e-15);
  geographic.SetLongitude(-190 * kDeg);
  EXPECT_NEAR(geographic.Longitude(), 170 * kDeg, 1e-15);
  CCartesianPosition cartesian(&Wgs84());
  ASSERT_TRUE(cartesian.Assign(geographic));
  CGeographicPosition back(&Wgs84());
  ASSERT_TRUE(back.Assign(cartesian));
  EXPECT_NEAR(back.Latitude(), geographic.Latitude(), 1e-12);
  EXPECT_NEAR(back.Longitude(), geographic.Longitude(), 1e-12);
  EXPECT_NEAR(back.Height(), 40, 1e-6);

  auto utm = Make(1, Parameters(0, 3, 500000, 0, 0.9996));
  CGridPosition grid(utm.get());
  ASSERT_TRUE(grid.Assign(CGeographicPosition(52 * kDeg, 3 * kDeg, 12, &Wgs84())));
  EXPECT_NEAR(grid.Northing(), 5761038.213, 0.0005);
  // The projection leaves the height alone in both directions, hence the exact comparison.
  EXPECT_EQ(grid.Height(), 12);
  CGeographicPosition fromGrid(&Wgs84());
  ASSERT_TRUE(fromGrid.Assign(grid));
  EXPECT_NEAR(fromGrid.Latitude(), 52 * kDeg, 2e-11);
  EXPECT_EQ(fromGrid.Height(), 12);
  CGridPosition orphan(nullptr);
  // Without a projection there is nothing to compute the grid position with, so Assign reports
  // failure.
  EXPECT_FALSE(orphan.Assign(geographic));
}

TEST(PositionTest, NewPositionsTakeTheCurrentEllipsoidAndProjection) {
  auto utm = Make(1, Parameters(0, 3, 500000, 0, 0.9996));
  ASSERT_TRUE(SetCurrentEllipsoid(&Wgs84()));
  // While one ellipsoid is current a different one is refused, and the positions made below still
  // get WGS 84.
  EXPECT_FALSE(SetCurrentEllipsoid(&Bessel()));
  ASSERT_TRUE(SetCurrentProjection(utm.get()));
  CGeographicPosition geographic;
  CGridPosition grid;
  EXPECT_EQ(geographic.Ellipsoid(), &Wgs84());
  EXPECT_EQ(grid.Projection(), utm.get());
  ClearCurrentEllipsoid();
  // The current projection outlives this test, but utm is destroyed at its end; without clearing,
  // later default-constructed grid positions would pick up a dangling pointer.
  ClearCurrentProjection();
  EXPECT_EQ(GetCurrentEllipsoid(), nullptr);
  EXPECT_EQ(GetCurrentProjection(), nullptr);
}

}  // namespace
