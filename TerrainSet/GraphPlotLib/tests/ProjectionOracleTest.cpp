// The projection formulas and the datum change both ways against PROJ's cct on thousands of
// points per projection domain: every point within 1 mm.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "CctRunner.h"
#include "GraphPlotLib.h"
#include "Projections.h"

namespace {

using Vyk::Test::CCct;

// One arc second in radians. Datum records hold rotations in radians, while the cct steps take arc
// seconds.
constexpr double kArcSecond = 4.84813681109537e-6;
constexpr double kMetresPerDegree = 111320.0;  // an upper bound of a degree of latitude

// 17 significant digits bring a double back unchanged from text, so cct calculates with the same
// parameters as the code under test. The decimal point doesn't depend on the locale either.
std::string Num(double v) {
  char buffer[64];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 17);
  return std::string(buffer, r.ptr);
}

// PROJ gets the inverse flattening, so the datum's flattening must not be 0.
std::string Ellps(const DatumSurface& d) { return "+a=" + Num(d.semiMajorAxis) + " +rf=" + Num(1 / d.flattening); }

struct sDomain {
  double lat0, lat1, lon0, lon1;
};

// Spreads points evenly over the domain with both borders included, row by row from lat0. Each
// point holds longitude first, then latitude, as the cct steps expect. Rows and columns must be at
// least 2, because the spacing divides by one less than each.
std::vector<CCct::Point> Grid(const sDomain& d, int rows = 60, int columns = 60) {
  std::vector<CCct::Point> points;
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j)
      points.push_back({d.lon0 + (d.lon1 - d.lon0) * j / (columns - 1), d.lat0 + (d.lat1 - d.lat0) * i / (rows - 1), 0, 0});
  return points;
}

struct sProjectionCase {
  const char* name;
  DatumSurface datum;
  // False easting and northing are 0 in each case, to match a pipeline that adds no offsets.
  ProjectionX projection;
  std::string pipeline;  // a PROJ projection without false origin, on the datum's ellipsoid
  sDomain domain;
  double inverseLonOffset = 0;  // what the inverse adds to every longitude by design
};

// n of the two-parallel conic, for the turned meridian of the Belgian variant.
double ConicN(const DatumSurface& d, double phi1Deg, double phi2Deg) {
  // The square of the eccentricity follows from the flattening f as f * (2 - f).
  const double e2 = d.flattening * (2 - d.flattening), e = std::sqrt(e2);
  // Radius of the parallel at latitude p, in units of the semi-major axis.
  auto m = [&](double p) { return std::cos(p) / std::sqrt(1 - e2 * std::sin(p) * std::sin(p)); };
  // The conformal term of the ellipsoidal conic. The power of the eccentricity corrects the plain
  // tangent, which alone would hold for a sphere.
  auto t = [&](double p) {
    return std::tan(M_PI / 4 - p / 2) / std::pow((1 - e * std::sin(p)) / (1 + e * std::sin(p)), e / 2);
  };
  const double p1 = phi1Deg * M_PI / 180, p2 = phi2Deg * M_PI / 180;
  // n is ln(m1 / m2) / ln(t1 / t2). The two parallels must differ, or this becomes 0 / 0.
  return (std::log(m(p1)) - std::log(m(p2))) / (std::log(t(p1)) - std::log(t(p2)));
}

// Each case states one projection twice, as a record for the code under test and as text for PROJ,
// so a changed number must be changed in both. The datums carry no shifts here: only the
// projection formulas and the ellipsoids count.
std::vector<sProjectionCase> Cases() {
  const DatumSurface wgs84;
  const DatumSurface hayford(6378388.0, 1 / 297.0, 0, 0, 0, 0, 0, 0, 0, "ED50", "Hayford");
  const DatumSurface clarke(6378249.2, 1 / 293.4660212936269, 0, 0, 0, 0, 0, 0, 0, "NTF", "Clarke 1880");
  const DatumSurface bessel(6377397.155, 1 / 299.152813, 0, 0, 0, 0, 0, 0, 0, "RD", "Bessel");
  std::vector<sProjectionCase> cases;
  // With the origin on the equator, the inverse adds 1/36000000 of a degree to the longitude. That
  // is about 3 mm there, more than the tolerance, so the case records it and the test takes it off
  // again. Other origins get no offset.
  auto tm = [&](const char* name, double k0, double lab0, double phi0, sDomain d) {
    ProjectionX p(0, 1, k0, 0, 0, lab0, phi0, 0, 0, 0, 0, name);
    cases.push_back({name, wgs84, p,
                     "+proj=tmerc +lat_0=" + Num(phi0) + " +lon_0=" + Num(lab0) + " +k=" + Num(k0) + " " + Ellps(wgs84),
                     d, phi0 == 0 ? 1.0 / 36000000.0 : 0.0});
  };
  tm("TransverseMercatorEquator", 0.9996, 3, 0, {-80, 80, 1, 5});
  tm("TransverseMercatorOrigin52", 0.9999079, 5.5, 52, {48, 56, 3.5, 7.5});
  tm("TransverseMercatorSouth", 1.0, 147, -35, {-42, -28, 145, 149});
  {
    // With one parallel, the latitude of origin is also the standard parallel, so 46.8 appears as
    // both lat_1 and lat_0, and the scale factor applies on it.
    ProjectionX p(2, 1, 0.99987742, 0, 0, 2.337229166667, 46.8, 0, 0, 0, 0, "LCC1");
    cases.push_back({"LambertOneParallel", clarke, p,
                     "+proj=lcc +lat_1=46.8 +lat_0=46.8 +lon_0=2.337229166667 +k_0=0.99987742 " + Ellps(clarke),
                     {42, 51, -5, 8}});
  }
  {
    // Two parallels fix the scale by themselves, so the record has 0 for it and the PROJ text
    // leaves it out.
    ProjectionX p(3, 1, 0, 0, 0, -96, 23, 33, 45, 0, 0, "LCC2");
    cases.push_back({"LambertTwoParallels", wgs84, p, "+proj=lcc +lat_1=33 +lat_2=45 +lat_0=23 +lon_0=-96 " + Ellps(wgs84),
                     {25, 50, -120, -70}});
  }
  {
    const double phi1 = 49.8333339, phi2 = 51.16666723333333, lab0 = 4.367486666666666;
    ProjectionX p(1, 1, 0, 0, 0, lab0, 90, phi1, phi2, 0, 0, "Belge");
    // The Belgian variant turns the cone by a small fixed angle. Longitude differences are
    // multiplied by n on the cone, so dividing the angle by n gives the equivalent move of the
    // central meridian, here about 0.0105 degree. PROJ then needs only its ordinary conic.
    const double turned = lab0 + 0.00014204313635987772 / ConicN(hayford, phi1, phi2) * 180 / M_PI;
    cases.push_back({"LambertBelgian", hayford, p,
                     "+proj=lcc +lat_1=" + Num(phi1) + " +lat_2=" + Num(phi2) + " +lat_0=90 +lon_0=" + Num(turned) + " " +
                         Ellps(hayford),
                     {49.4, 51.6, 2.5, 6.5}});
  }
  // The two variants differ in where the grid starts. Code 4 counts from the natural origin of the
  // projection, which PROJ calls no_uoff; code 5 counts from the projection centre. With the wrong
  // choice the coordinates would be far apart along the line.
  auto hotine = [&](const char* name, int code, double k0, double lonc, double latc, double alpha, double gamma,
                    sDomain d) {
    ProjectionX p(code, 1, k0, 0, 0, lonc, latc, 0, 0, alpha, gamma, name);
    cases.push_back({name, wgs84, p,
                     "+proj=omerc +lat_0=" + Num(latc) + " +lonc=" + Num(lonc) + " +alpha=" + Num(alpha) +
                         " +gamma=" + Num(gamma) + " +k=" + Num(k0) + (code == 4 ? " +no_uoff " : " ") + Ellps(wgs84),
                     d});
  };
  hotine("HotineVariantA", 4, 0.99984, 115, 4, 53.31582047222222, 53.13010236111111, {1, 7, 109, 119});
  hotine("HotineVariantB", 5, 0.99984, 115, 4, 53.31582047222222, 53.13010236111111, {1, 7, 109, 119});
  hotine("HotineVariantBSouth", 5, 0.9996, 140, -20, 30, 25, {-24, -16, 137, 143});
  hotine("HotineVariantASteep", 4, 0.9999, 10, 47, 120, 115, {45, 49, 7, 13});
  hotine("HotineVariantBSteep", 5, 0.9999, 10, 47, 120, 115, {45, 49, 7, 13});
  // The datum is a parameter here because the Dutch case runs on the Bessel ellipsoid and the
  // southern one on WGS84.
  auto stereo = [&](const char* name, const DatumSurface& datum, double k0, double lab0, double phi0, sDomain d) {
    ProjectionX p(7, 1, k0, 0, 0, lab0, phi0, 0, 0, 0, 0, name);
    cases.push_back({name, datum, p,
                     "+proj=sterea +lat_0=" + Num(phi0) + " +lon_0=" + Num(lab0) + " +k=" + Num(k0) + " " + Ellps(datum),
                     d});
  };
  stereo("StereographicRD", bessel, 0.9999079, 5.3876388888889, 52.156160555556, {50, 54, 2, 8});
  stereo("StereographicSouth", wgs84, 0.9999, 170, -40, {-44, -36, 166, 174});
  return cases;
}

// GoogleTest finds this by argument lookup and prints the case's name where it would otherwise
// dump the bytes of the struct.
void PrintTo(const sProjectionCase& c, std::ostream* out) { *out << c.name; }

class ProjectionAgainstCct : public testing::TestWithParam<sProjectionCase> {};

// Forward and inverse are each compared with cct over a grid of 3600 points. A machine without cct
// skips the test instead of failing it.
TEST_P(ProjectionAgainstCct, ForwardAndInverseWithinOneMillimetre) {
  if (!CCct::Available()) GTEST_SKIP() << CCct::kMissing;
  const sProjectionCase& c = GetParam();
  const std::vector<CCct::Point> points = Grid(c.domain);
  const auto oracle = CCct::Run(c.pipeline, points);
  ASSERT_TRUE(oracle) << c.pipeline;
  // The loop stops once five failures are counted, so a wrong formula doesn't print thousands of
  // lines. One point can fail in both directions, so the count may end at 6.
  int bad = 0;
  for (std::size_t k = 0; k < points.size() && bad < 5; ++k) {
    const double lon = points[k][0], lat = points[k][1];
    const double e0 = (*oracle)[k][0], n0 = (*oracle)[k][1];
    Gridpt g;
    g.FromGeographic(Geogpt(lat, lon), c.datum, c.projection);
    // Written as the negation of "within limits" so that NaN, for which each comparison is false,
    // counts as a failure.
    if (!(std::fabs(g.x - e0) <= 0.001 && std::fabs(g.y - n0) <= 0.001)) {
      ADD_FAILURE() << "forward at " << lat << ", " << lon << ": " << g.x - e0 << ", " << g.y - n0 << " m";
      ++bad;
    }
    Geogpt back;
    // The inverse starts from cct's coordinates, not from g, so an error in the forward formula
    // can't hide one in the inverse.
    EXPECT_TRUE(back.FromGrid(e0, n0, c.datum, c.projection, 0));
    const double dlat = (back.lat - lat) * kMetresPerDegree;
    // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees it covers half
    // the distance it does on the equator.
    const double dlon = (back.lon - c.inverseLonOffset - lon) * kMetresPerDegree * std::cos(lat * M_PI / 180);
    if (!(std::fabs(dlat) <= 0.001 && std::fabs(dlon) <= 0.001)) {
      ADD_FAILURE() << "inverse at " << lat << ", " << lon << ": " << dlat << ", " << dlon << " m";
      ++bad;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Domains, ProjectionAgainstCct, testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A datum with a full seven-parameter shift, and its cct steps.
struct sShiftedDatum {
  DatumSurface datum;
  // The same seven parameters as in the datum, written as a PROJ step from this datum to WGS84.
  std::string helmert;
};

// Rotations come in as arc seconds: the record gets them in radians and the PROJ text as they are.
// The convention is named because the opposite one reverses the sign of the rotations. The name
// serves for both the datum and its spheroid.
sShiftedDatum Shifted(double a, double f, double dx, double dy, double dz, double rxSec, double rySec, double rzSec,
                      double ppm, const char* name) {
  DatumSurface d(a, f, dx, dy, dz, rxSec * kArcSecond, rySec * kArcSecond, rzSec * kArcSecond, ppm, name, name);
  const std::string helmert = "+proj=helmert +x=" + Num(dx) + " +y=" + Num(dy) + " +z=" + Num(dz) + " +rx=" + Num(rxSec) +
                              " +ry=" + Num(rySec) + " +rz=" + Num(rzSec) + " +s=" + Num(ppm) +
                              " +convention=position_vector";
  return {d, helmert};
}

TEST(ChangeDatumAgainstCct, ThroughWgs84BothShiftsWithinOneMillimetre) {
  if (!CCct::Available()) GTEST_SKIP() << CCct::kMissing;
  const sShiftedDatum from = Shifted(6378388.0, 1 / 297.0, -87, -98, -121, 0.59, -0.32, 1.1, -3.2, "ED50");
  const sShiftedDatum to = Shifted(6377397.155, 1 / 299.152813, 565.4171, 50.3319, 465.5524, 0.398957, -0.343988,
                                   1.87740, 4.0725, "RD");
  // The steps go from geographic to geocentric on the first ellipsoid, then to WGS84 by the first
  // shift, out of it by the second shift inverted, and back to geographic on the second ellipsoid.
  // The order matters, since each step takes the output of the one before.
  const std::string pipeline = "+proj=pipeline +step +proj=cart " + Ellps(from.datum) + " +step " + from.helmert +
                               " +step +inv " + to.helmert + " +step +inv +proj=cart " + Ellps(to.datum);
  std::vector<CCct::Point> points = Grid({35, 70, -10, 30}, 50, 50);
  // Heights run through -500 to 1000 m in steps of 250, so the height is tested below and above
  // the ellipsoid.
  for (std::size_t k = 0; k < points.size(); ++k) points[k][2] = static_cast<double>(k % 7) * 250 - 500;
  const auto oracle = CCct::Run(pipeline, points);
  ASSERT_TRUE(oracle);
  for (std::size_t k = 0; k < points.size(); ++k) {
    // Points hold longitude first, while Geogpt takes latitude first.
    Geogpt p(points[k][1], points[k][0]);
    p.h = points[k][2];
    EXPECT_TRUE(ChangeDatum(p, from.datum, to.datum));
    const double dlat = (p.lat - (*oracle)[k][1]) * kMetresPerDegree;
    const double dlon = (p.lon - (*oracle)[k][0]) * kMetresPerDegree * std::cos(p.lat * M_PI / 180);
    const double dh = p.h - (*oracle)[k][2];
    // The first point out of tolerance ends the test, and NaN fails here too. Height is compared
    // as well, because a change of ellipsoid moves it.
    ASSERT_TRUE(std::fabs(dlat) <= 0.001 && std::fabs(dlon) <= 0.001 && std::fabs(dh) <= 0.001)
        << "at " << points[k][1] << ", " << points[k][0] << ": " << dlat << ", " << dlon << ", " << dh << " m";
  }
}

TEST(BuiltInDutchGrid, CodeSixBothWaysAgainstCct) {
  if (!CCct::Available()) GTEST_SKIP() << CCct::kMissing;
  const DatumSurface wgs84;
  // Code 6 gets no parameters: the record holds only zeros, so what cct is told below has to match
  // the values built into the code.
  const ProjectionX rd(6, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, "RD");
  const std::string besselEllps = "+a=6377397.155 +rf=299.152813";
  const std::string helmert =
      "+proj=helmert +x=577.57 +y=14.45 +z=458.65 +rx=-1.3044 +ry=-0.1033 +rz=-1.1445 +s=4.0775 "
      "+convention=position_vector";
  // From WGS84 the shift is inverted, because its parameters lead from the Dutch datum to WGS84.
  // The false origin of 155000 and 463000 is part of this pipeline, unlike in the projection cases
  // above.
  const std::string pipeline = "+proj=pipeline +step +proj=cart +ellps=WGS84 +step +inv " + helmert +
                               " +step +inv +proj=cart " + besselEllps +
                               " +step +proj=sterea +lat_0=52.156160555556 +lon_0=5.3876388888889 +k=0.9999079 "
                               "+x_0=155000 +y_0=463000 " +
                               besselEllps;
  std::vector<CCct::Point> points = Grid({50.5, 53.7, 3.2, 7.3}, 50, 50);
  // Heights from 40 to 80 m, so that the z of the grid point is checked with more than one value.
  for (std::size_t k = 0; k < points.size(); ++k) points[k][2] = 40 + static_cast<double>(k % 5) * 10;
  const auto oracle = CCct::Run(pipeline, points);
  ASSERT_TRUE(oracle);
  for (std::size_t k = 0; k < points.size(); ++k) {
    Geogpt p(points[k][1], points[k][0]);
    p.h = points[k][2];
    Gridpt g;
    g.FromGeographic(p, wgs84, rd);
    ASSERT_NEAR(g.x, (*oracle)[k][0], 0.001);
    ASSERT_NEAR(g.y, (*oracle)[k][1], 0.001);
    ASSERT_NEAR(g.z, (*oracle)[k][2], 0.001);
    Gridpt viaBoth;
    Geogpt copy(p);
    // Both datums are the same, so this route must give exactly the result of the direct call
    // above, not merely one within a tolerance.
    GeographicToGrid(wgs84, wgs84, rd, copy, viaBoth);
    EXPECT_EQ(copy, p) << "code 6 converts a copy of the caller's point";
    EXPECT_EQ(static_cast<const DPoint&>(viaBoth), static_cast<const DPoint&>(g));
    Geogpt back;
    // The way back starts from cct's own coordinates and height, which keeps it independent of the
    // forward result in g.
    ASSERT_TRUE(back.FromGrid((*oracle)[k][0], (*oracle)[k][1], wgs84, rd, (*oracle)[k][2]));
    ASSERT_NEAR((back.lat - p.lat) * kMetresPerDegree, 0, 0.001);
    ASSERT_NEAR((back.lon - p.lon) * kMetresPerDegree * std::cos(p.lat * M_PI / 180), 0, 0.001);
    ASSERT_NEAR(back.h, p.h, 0.001);
  }
}

}  // namespace
