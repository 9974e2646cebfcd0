// Every projection method against PROJ's cct: a few thousand points over the method's domain,
// projected by both and compared on the grid, and the PROJ grid positions taken back by our
// inverse and compared on the ground, each within 1 mm.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "CctRunner.h"
#include "Ellipsoid.h"
#include "LatitudeFunctions.h"
#include "ProjectionFactory.h"
#include "TestNames.h"

namespace {

using Vyk::Test::CCct;
// Projects random points of each case with both cct and the projection from CreateProjection, then
// feeds the grid positions from cct to the inverse. A case states its projection twice, as
// parameters for the factory and as a PROJ pipeline, and the test is meaningful only while the two
// agree. Units and order differ between the sides: cct takes degrees with longitude first and
// returns easting first, while the position classes use radians, latitude first and northing
// first. Without cct the tests are skipped.
constexpr double kDeg = Vyk::Geodesy::kPi / 180.0;

struct sMethodCase {
  const char* name;
  int kind;
  // Parameters in degrees (extras converted only where they are angles).
  double lat0, lon0, falseEasting, falseNorthing, k0, extra1, extra2;
  // False where an extra is a length: the plate carree case passes a sphere radius in extra2, the
  // tangent plane a height in extra1.
  bool extrasAreAngles;
  const char* ellipsoid;
  double a, inverseF;
  const char* pipeline;
  // Bounds of the sampled area in degrees, kept within the region where both implementations are
  // expected to agree. Longitudes may run past 180, as in the Mercator cases up to 200.
  double latMin, latMax, lonMin, lonMax;
  double heightMax = 0.0;  // heights from 0 to this (only the tangent plane uses them)
};
// Makes GoogleTest print the case name in its messages rather than the bytes of the struct.
void PrintTo(const sMethodCase& c, std::ostream* out) { *out << c.name; }

// One PROJ definition per case: the same parameters, written as PROJ names them.
const sMethodCase kCases[] = {
    {"tmerc UTM 31N", 1, 0, 3, 500000, 0, 0.9996, 0, 0, true, "WGS 84", 6378137.0, 298.257223563,
     "+proj=tmerc +lat_0=0 +lon_0=3 +k_0=0.9996 +x_0=500000 +y_0=0 +ellps=WGS84", -80, 84, -3, 9},
    {"tmerc south UTM 33S", 2, 0, 15, 500000, 10000000, 0.9996, 0, 0, true, "WGS 84", 6378137.0, 298.257223563,
     "+proj=tmerc +lat_0=0 +lon_0=15 +k_0=0.9996 +x_0=500000 +y_0=10000000 +ellps=WGS84", -80, 0, 9, 21},
    {"tmerc British grid", 3, 49, -2, 400000, -100000, 0.9996012717, 0, 0, true, "Airy 1830", 6377563.396,
     299.3249646,
     "+proj=tmerc +lat_0=49 +lon_0=-2 +k_0=0.9996012717 +x_0=400000 +y_0=-100000 +a=6377563.396 +rf=299.3249646",
     40, 62, -8, 4},
    {"cass", 8, 10.441666666666666, -61.333333333333336, 86501.46, 65379.013, 1, 0, 0, true, "Clarke 1858",
     6378293.645, 294.26,
     "+proj=cass +lat_0=10.441666666666666 +lon_0=-61.333333333333336 +x_0=86501.46 +y_0=65379.013 "
     "+a=6378293.645 +rf=294.26",
     7, 14, -64, -58.5},
    {"poly", 17, 30, -96, 1000000, 200000, 1, 0, 0, true, "Clarke 1866", 6378206.4, 294.9786982139,
     "+proj=poly +lat_0=30 +lon_0=-96 +x_0=1000000 +y_0=200000 +a=6378206.4 +rf=294.9786982139", 15, 55, -110, -82},
    {"merc k0", 7, 0, 110, 3900000, 900000, 0.997, 0, 0, true, "Bessel 1841", 6377397.155, 299.1528128,
     "+proj=merc +lon_0=110 +k_0=0.997 +x_0=3900000 +y_0=900000 +ellps=bessel", -80, 80, 20, 200},
    {"merc lat_ts", 7, 42, 51, 0, 0, 1, 0, 0, true, "Krassowsky 1940", 6378245.0, 298.3,
     "+proj=merc +lat_ts=42 +lon_0=51 +x_0=0 +y_0=0 +a=6378245 +rf=298.3", -80, 80, -100, 200},
    {"omerc A no_uoff", 13, 4, 115, 0, 0, 0.99984, 53.31580995, 53.13010236, true, "Everest 1830 mod",
     6377298.556, 300.8017,
     "+proj=omerc +no_uoff +lat_0=4 +lonc=115 +alpha=53.31580995 +gamma=53.13010236 +k_0=0.99984 +x_0=0 +y_0=0 "
     "+a=6377298.556 +rf=300.8017",
     0, 8, 109, 120},
    {"omerc B", 9, 4, 115, 590476.87, 442857.65, 0.99984, 53.31580995, 53.13010236, true, "Everest 1830 mod",
     6377298.556, 300.8017,
     "+proj=omerc +lat_0=4 +lonc=115 +alpha=53.31580995 +gamma=53.13010236 +k_0=0.99984 +x_0=590476.87 "
     "+y_0=442857.65 +a=6377298.556 +rf=300.8017",
     0, 8, 109, 120},
    {"omerc B south", 9, -36, 147, 200000, 300000, 0.9999, -30, -28, true, "GRS 1980", 6378137.0, 298.257222101,
     "+proj=omerc +lat_0=-36 +lonc=147 +alpha=-30 +gamma=-28 +k_0=0.9999 +x_0=200000 +y_0=300000 +ellps=GRS80",
     -41, -31, 141, 153},
    {"lcc 1SP", 5, 18, -77, 250000, 150000, 1, 18, 0, true, "Clarke 1866", 6378206.4, 294.9786982139,
     "+proj=lcc +lat_1=18 +lat_0=18 +lon_0=-77 +k_0=1 +x_0=250000 +y_0=150000 +a=6378206.4 +rf=294.9786982139",
     10, 26, -85, -69},
    {"lcc 2SP", 6, 27.833333333333332, -99, 600000, 4000000, 1, 28.383333333333333, 30.283333333333335, true,
     "GRS 1980", 6378137.0, 298.257222101,
     "+proj=lcc +lat_1=28.383333333333333 +lat_2=30.283333333333335 +lat_0=27.833333333333332 +lon_0=-99 "
     "+x_0=600000 +y_0=4000000 +ellps=GRS80",
     20, 40, -110, -88},
    {"lcc 2SP south", 6, -32, 135, 1000000, 2000000, 1, -28, -36, true, "GRS 1980", 6378137.0, 298.257222101,
     "+proj=lcc +lat_1=-28 +lat_2=-36 +lat_0=-32 +lon_0=135 +x_0=1000000 +y_0=2000000 +ellps=GRS80", -45, -15,
     110, 160},
    {"aea", 19, 23, -96, 0, 0, 1, 29.5, 45.5, true, "GRS 1980", 6378137.0, 298.257222101,
     "+proj=aea +lat_1=29.5 +lat_2=45.5 +lat_0=23 +lon_0=-96 +x_0=0 +y_0=0 +ellps=GRS80", 15, 60, -130, -62},
    {"aea south", 19, -40, 20, 100000, 200000, 1, -30, -50, true, "International 1924", 6378388.0, 297.0,
     "+proj=aea +lat_1=-30 +lat_2=-50 +lat_0=-40 +lon_0=20 +x_0=100000 +y_0=200000 +ellps=intl", -60, -20, -10,
     50},
    {"aea equal parallels", 19, 40, 10, 0, 0, 1, 45, 45, true, "GRS 1980", 6378137.0, 298.257222101,
     "+proj=aea +lat_1=45 +lat_2=45 +lat_0=40 +lon_0=10 +ellps=GRS80", 30, 60, -10, 30},
    {"laea oblique", 18, 52, 10, 4321000, 3210000, 1, 0, 0, true, "GRS 1980", 6378137.0, 298.257222101,
     "+proj=laea +lat_0=52 +lon_0=10 +x_0=4321000 +y_0=3210000 +ellps=GRS80", 25, 75, -30, 50},
    {"laea north polar", 18, 90, -40, 0, 0, 1, 0, 0, true, "WGS 84", 6378137.0, 298.257223563,
     "+proj=laea +lat_0=90 +lon_0=-40 +ellps=WGS84", 45, 89.9, -180, 180},
    {"laea south polar near -90", 18, -89.9995, 0, 0, 0, 1, 0, 0, true, "WGS 84", 6378137.0, 298.257223563,
     "+proj=laea +lat_0=-90 +lon_0=0 +ellps=WGS84", -89.9, -50, -180, 180},
    {"stere north lat_ts", 10, 90, -45, 2000000, 2000000, 1, 70, 0, true, "Hughes 1980", 6378273.0, 298.279411123064,
     "+proj=stere +lat_0=90 +lat_ts=70 +lon_0=-45 +x_0=2000000 +y_0=2000000 +a=6378273 +rf=298.279411123064", 40,
     89.9, -180, 180},
    {"stere south lat_ts", 10, -90, 70, 6000000, 6000000, 1, -71, 0, true, "WGS 84", 6378137.0, 298.257223563,
     "+proj=stere +lat_0=-90 +lat_ts=-71 +lon_0=70 +x_0=6000000 +y_0=6000000 +ellps=WGS84", -89.9, -50, -180, 180},
    {"sterea RD", 10, 52.15616055555555, 5.38763888888889, 155000, 463000, 0.9999079, 0, 0, true, "Bessel 1841",
     6377397.155, 299.1528128,
     "+proj=sterea +lat_0=52.15616055555555 +lon_0=5.38763888888889 +k_0=0.9999079 +x_0=155000 +y_0=463000 "
     "+ellps=bessel",
     48, 56, 0, 11},
    {"sterea south", 10, -44, 170, 400000, 800000, 0.99995, 0, 0, true, "International 1924", 6378388.0, 297.0,
     "+proj=sterea +lat_0=-44 +lon_0=170 +k_0=0.99995 +x_0=400000 +y_0=800000 +ellps=intl", -50, -38, 163, 177},
    {"nzmg", 11, -41, 173, 2510000, 6023150, 1, 0, 0, true, "International 1924", 6378388.0, 297.0,
     "+proj=nzmg +lat_0=-41 +lon_0=173 +x_0=2510000 +y_0=6023150 +ellps=intl", -47.5, -34, 166, 179},
    {"eqc", 16, 0, 10, 500000, 100000, 1, 30, 0, true, "WGS 84", 6378137.0, 298.257223563,
     "+proj=eqc +lat_ts=30 +lat_0=0 +lon_0=10 +x_0=500000 +y_0=100000 +R=6371000", -89, 89, -170, 190},
    {"eqc plate carree", 15, 20, 0, 0, 0, 1, 0, 6378137, false, "WGS 84", 6378137.0, 298.257223563,
     "+proj=eqc +lat_ts=0 +lat_0=20 +lon_0=0 +R=6378137", -89, 89, -180, 180},
    // Tangent plane: east, north, up about the origin at 30 m, turned by 20 degrees, the false
    // easting and northing subtracted before the turn.
    {"cart topocentric affine", 12, 52, 4, 100, -50, 1, 30, 20, false, "GRS 1980", 6378137.0, 298.257222101,
     "+proj=pipeline +step +proj=cart +ellps=GRS80 +step +proj=topocentric +ellps=GRS80 +lat_0=52 +lon_0=4 +h_0=30 "
     "+step +proj=affine +s11=0.9396926207859084 +s12=-0.3420201433256687 +s21=0.3420201433256687 "
     "+s22=0.9396926207859084 +xoff=-111.07026924487428 +yoff=12.782616706728554",
     51.9, 52.1, 3.85, 4.15, 200.0},
};

class ProjectionMethodTest : public ::testing::TestWithParam<sMethodCase> {};

TEST_P(ProjectionMethodTest, MatchesCctBothWaysWithinOneMillimetre) {
  // Ends the test here and reports it as skipped, so a machine without cct is not mistaken for one
  // on which the comparison passed.
  if (!CCct::Available()) GTEST_SKIP() << CCct::kMissing;
  const sMethodCase& c = GetParam();
  // Declared ahead of the projection and the positions that are given its address, so it is
  // destroyed after them.
  sEllipsoid ellipsoid;
  ellipsoid.InitFromFlattening(c.ellipsoid, c.a, c.inverseF, 1.0);
  sProjectionParameters p;
  p.latitudeOfOrigin = c.lat0 * kDeg;
  p.longitudeOfOrigin = c.lon0 * kDeg;
  p.falseEasting = c.falseEasting;
  p.falseNorthing = c.falseNorthing;
  p.scaleFactor = c.k0;
  p.extra1 = c.extrasAreAngles ? c.extra1 * kDeg : c.extra1;
  // Kind 12 mixes its units: extra1 stays a height of 30 m, while extra2, the turn of 20 degrees,
  // becomes 0.349 radians. For the other cases without angles the value passes unchanged, so that
  // a radius of 6378137 stays in metres.
  p.extra2 = c.extrasAreAngles ? c.extra2 * kDeg : (c.kind == 12 ? c.extra2 * kDeg : c.extra2);
  std::unique_ptr<CProjection> projection = CreateProjection(c.kind, 0, p, nullptr, &ellipsoid);
  ASSERT_TRUE(projection);

  // The fixed seed gives the same points on each run with the same standard library, so a failing
  // point can be found again by its index.
  std::mt19937 random(4711);
  std::uniform_real_distribution<double> lat(c.latMin, c.latMax), lon(c.lonMin, c.lonMax), h(0.0, c.heightMax);
  std::vector<CCct::Point> points;
  // Values in braces are evaluated from left to right, so longitude is drawn before latitude, and
  // a height only if the case has a range for it. Changing this order changes all the points. The
  // last value is the time coordinate, which is not needed here.
  for (int i = 0; i < 2500; ++i) points.push_back({lon(random), lat(random), c.heightMax > 0 ? h(random) : 0.0, 0.0});
  // The whole batch goes through cct in one call, and result i is taken to belong to point i.
  const auto projected = CCct::Run(c.pipeline, points);
  ASSERT_TRUE(projected) << "cct failed on " << c.pipeline;

  int compared = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const CCct::Point& in = points[i];
    const CCct::Point& expected = (*projected)[i];
    // PROJ marks a point it cannot project with an infinite or huge value. Such points have no
    // reference to compare with and are left out, but they are missing from the count checked at
    // the end.
    if (!std::isfinite(expected[0]) || !std::isfinite(expected[1]) || std::fabs(expected[0]) > 1e20) continue;
    ++compared;
    SCOPED_TRACE(testing::Message() << "point " << i << ": lat " << in[1] << " lon " << in[0]);
    const CGeographicPosition geographic(in[1] * kDeg, in[0] * kDeg, in[2], &ellipsoid);
    CGridPosition grid(projection.get());
    // Where cct has an answer, ours must have one too; a refusal ends the test for this case.
    ASSERT_TRUE(projection->Forward(geographic, grid));
    EXPECT_NEAR(grid.Easting(), expected[0], 1e-3);
    EXPECT_NEAR(grid.Northing(), expected[1], 1e-3);
    if (c.heightMax > 0) {
      EXPECT_NEAR(grid.Height(), expected[2], 1e-3);
    }

    // PROJ's grid position back through our inverse, compared on the ground.
    const CGridPosition given(expected[1], expected[0], expected[2], projection.get());
    CGeographicPosition back(&ellipsoid);
    ASSERT_TRUE(projection->Inverse(given, back));
    const double dLat = back.Latitude() - in[1] * kDeg;
    // The inverse may return an equivalent longitude one turn away: for an input of 200 degrees
    // and a result of -160 the difference is -360, which normalizing reduces to 0.
    const double dLon = Vyk::Geodesy::NormalizeLongitude(back.Longitude() - in[0] * kDeg);
    // Multiplying by the semi-major axis turns the angle into metres; 1 mm corresponds to about
    // 1.6e-10 radians.
    EXPECT_LT(c.a * std::fabs(dLat), 1e-3);
    // Meridians converge towards the poles, so the cosine scales the difference to ground
    // distance. At 89.9 degrees it is 0.0017, and a longitude error some 570 times larger than at
    // the equator is still within 1 mm.
    EXPECT_LT(c.a * std::cos(in[1] * kDeg) * std::fabs(dLon), 1e-3);
    if (c.heightMax > 0) {
      EXPECT_NEAR(back.Height(), in[2], 1e-3);
    }
    // Stops at the first bad point instead of repeating the message for up to 2500 of them. If
    // that happens early, the count below fails as well, merely as a consequence.
    if (HasFailure()) break;
  }
  // Guards against a comparison that is mostly skipped: of the 2500 points at most 499 may lack a
  // usable result from cct.
  EXPECT_GT(compared, 2000);
}

INSTANTIATE_TEST_SUITE_P(Methods, ProjectionMethodTest, ::testing::ValuesIn(kCases), Vyk::Test::NameOfCase());

}  // namespace
