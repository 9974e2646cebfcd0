/*
 * Compares datum shifts and the Molodensky shift with PROJ's cct program, and with hand-worked
 * values where no outside reference is needed. Each Helmert case is turned into a parameter block
 * for the shift and a PROJ string for cct; both get the same points and must agree to a
 * millimetre. The direction of a shift is not an argument: the ellipsoid pointer in the input
 * point decides it, source meaning forward and target backward, and the result carries the pointer
 * of the other ellipsoid. Comparisons that need cct are skipped when it is not available, while
 * the hand-worked tests still run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "CctRunner.h"
#include "DatumShift.h"
#include "LittleEndian.h"
#include "Molodensky.h"

namespace {

using Vyk::Test::CCct;
// Radians per degree: multiply on the way into the shift classes, which work in radians, and
// divide to compare with cct, which works in degrees here.
constexpr double kDeg = std::numbers::pi / 180.0;

// Seventeen significant digits let a double survive the trip through text, so cct computes with
// the same parameters as the shift. The longest result, with sign, point and three-digit exponent,
// is 24 characters and fits the buffer.
std::string Num(double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", v);
  return buffer;
}

// The last argument is the length of the ellipsoid's unit in metres; 1.0 means the axis is given
// in metres.
sEllipsoid Wgs84() {
  sEllipsoid e;
  e.InitFromFlattening("WGS 84", 6378137.0, 298.257223563, 1.0);
  return e;
}

sEllipsoid International() {
  sEllipsoid e;
  e.InitFromFlattening("International 1924", 6378388.0, 297.0, 1.0);
  return e;
}

// Random points on and near the earth's surface (longitude, latitude in degrees, height).
std::vector<CCct::Point> GeographicPoints(unsigned seed, int count) {
  // The fixed seed makes a failing index repeatable from run to run. The braces below evaluate
  // left to right, so longitude is drawn first, then latitude, then height; reordering them
  // changes the points.
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> lat(-80.0, 80.0), lon(-180.0, 180.0), h(-100.0, 3000.0);
  std::vector<CCct::Point> points;
  for (int i = 0; i < count; ++i) points.push_back({lon(random), lat(random), h(random), 0.0});
  return points;
}

// Reuses the geographic points, so a seed names the same places in both forms. A point holds
// longitude first but GeodeticToGeocentric takes latitude first, hence g[1] before g[0].
std::vector<CCct::Point> CartesianPoints(const sEllipsoid& e, unsigned seed, int count) {
  std::vector<CCct::Point> points;
  for (const auto& g : GeographicPoints(seed, count)) {
    double x, y, z;
    e.GeodeticToGeocentric(g[1] * kDeg, g[0] * kDeg, g[2], x, y, z);
    points.push_back({x, y, z, 0.0});
  }
  return points;
}

// A transformation block with parameters in arc-seconds and ppm.
struct sHelmertCase {
  const char* name;
  double t[3];
  double r[3];  // arc-seconds
  double ppm;
  // 0 uses the rigorous rotation matrix, 1 the small-angle matrix with an inverted scale for the
  // way back, 2 the small-angle matrix with a first-order inverse that uses 2 - s in place of 1 /
  // s.
  int convention;
  int sign;  // 0 position vector, 1 coordinate frame
  int unit;  // 0 arc-seconds, 1 micro-radians (the block holds r converted)
};

sTransformationBlock Block(const sHelmertCase& c) {
  sTransformationBlock b;
  b.dX = c.t[0];
  b.dY = c.t[1];
  b.dZ = c.t[2];
  // Cases state rotations in arc-seconds, so a micro-radian block needs them converted. One
  // arc-second is about 4.848 micro-radians, so -2.455 becomes about -11.902.
  const double perUnit = c.unit == 1 ? CDatumShift::kArcSecond / CDatumShift::kMicroRadian : 1.0;
  b.rX = c.r[0] * perUnit;
  b.rY = c.r[1] * perUnit;
  b.rZ = c.r[2] * perUnit;
  b.scalePpm = c.ppm;
  b.flags = c.sign;
  b.rotationUnit = c.unit;
  b.rotationConvention = c.convention;
  return b;
}

// Always writes the rotations in arc-seconds, whatever c.unit says, because that is what PROJ's
// helmert reads. A micro-radian case therefore also checks the unit handling of the shift.
std::string HelmertPipeline(const sHelmertCase& c) {
  std::string p = "+proj=helmert +x=" + Num(c.t[0]) + " +y=" + Num(c.t[1]) + " +z=" + Num(c.t[2]) + " +rx=" +
                  Num(c.r[0]) + " +ry=" + Num(c.r[1]) + " +rz=" + Num(c.r[2]) + " +s=" + Num(c.ppm) +
                  (c.sign == 1 ? " +convention=coordinate_frame" : " +convention=position_vector");
  // Without +exact PROJ uses the small-angle matrix, so conventions 1 and 2 share one pipeline and
  // only convention 0 asks for the full rotation.
  if (c.convention == 0) p += " +exact";
  return p;
}

// EPSG 1311 (ED50 to WGS 84, North Sea) and EPSG 1777 (DHDN to WGS 84, larger rotations).
const sHelmertCase kHelmertCases[] = {
    {"Epsg1311Rigorous", {-89.5, -93.8, -123.1}, {0, 0, -0.156}, 1.2, 0, 0, 0},
    {"Epsg1311RigorousFrame", {-89.5, -93.8, -123.1}, {0, 0, -0.156}, 1.2, 0, 1, 0},
    {"Epsg1311SmallExact", {-89.5, -93.8, -123.1}, {0, 0, -0.156}, 1.2, 1, 0, 0},
    {"Epsg1311FirstOrder", {-89.5, -93.8, -123.1}, {0, 0, -0.156}, 1.2, 2, 0, 0},
    {"Epsg1311FirstOrderFrame", {-89.5, -93.8, -123.1}, {0, 0, -0.156}, 1.2, 2, 1, 0},
    {"DhdnRigorousFrame", {598.1, 73.7, 418.2}, {0.202, 0.045, -2.455}, 6.7, 0, 1, 0},
    {"DhdnRigorousMicroRadians", {598.1, 73.7, 418.2}, {0.202, 0.045, -2.455}, 6.7, 0, 1, 1},
    {"DhdnSmallExactFrame", {598.1, 73.7, 418.2}, {0.202, 0.045, -2.455}, 6.7, 1, 1, 0},
};

class HelmertAgainstCct : public ::testing::TestWithParam<sHelmertCase> {};

TEST_P(HelmertAgainstCct, CartesianBothWays) {
  if (!CCct::Available()) GTEST_SKIP() << CCct::kMissing;
  const sHelmertCase& c = GetParam();
  const sEllipsoid source = International(), target = Wgs84();
  CDatumShift shift;
  // The shift hands these same addresses back in its results, so both ellipsoids must outlive it.
  shift.SetEllipsoids(&source, &target);
  shift.SetParameters(Block(c));
  ASSERT_TRUE(shift.IsReady());

  const auto points = CartesianPoints(source, 1311, 60);
  const auto forward = CCct::Run(HelmertPipeline(c), points);
  // The result is empty when the run failed, so it has to be tested before it is dereferenced.
  ASSERT_TRUE(forward);
  for (std::size_t i = 0; i < points.size(); ++i) {
    sCartesianPoint in{points[i][0], points[i][1], points[i][2], &source}, out;
    ASSERT_TRUE(shift.ShiftCartesian(in, out));
    EXPECT_EQ(out.ellipsoid, &target);
    EXPECT_NEAR(out.x, (*forward)[i][0], 1e-3) << i;
    EXPECT_NEAR(out.y, (*forward)[i][1], 1e-3) << i;
    EXPECT_NEAR(out.z, (*forward)[i][2], 1e-3) << i;
  }
  // Backward: PROJ inverts exactly; the first-order inverse (convention 2) and the transposed
  // small-angle matrix stay within a millimetre for rotations of this size.
  const auto backward = CCct::Run(HelmertPipeline(c), points, true);
  ASSERT_TRUE(backward);
  // Conventions 0 and 1 build the inverse only when a backward shift first needs it, so after
  // forward shifts alone it must not be there. Convention 2 has it from the start and passes this
  // line regardless.
  EXPECT_FALSE(shift.InversePrepared() && c.convention != 2);
  for (std::size_t i = 0; i < points.size(); ++i) {
    // The original coordinates are used again as target positions, rather than the forward
    // results, so the backward shift is judged against PROJ by itself and cannot hide a matching
    // forward error.
    sCartesianPoint in{points[i][0], points[i][1], points[i][2], &target}, out;
    ASSERT_TRUE(shift.ShiftCartesian(in, out));
    EXPECT_EQ(out.ellipsoid, &source);
    EXPECT_NEAR(out.x, (*backward)[i][0], 1e-3) << i;
    EXPECT_NEAR(out.y, (*backward)[i][1], 1e-3) << i;
    EXPECT_NEAR(out.z, (*backward)[i][2], 1e-3) << i;
  }
  EXPECT_TRUE(shift.InversePrepared());
}

TEST_P(HelmertAgainstCct, GeographicThroughTheEllipsoids) {
  if (!CCct::Available()) GTEST_SKIP() << CCct::kMissing;
  const sHelmertCase& c = GetParam();
  const sEllipsoid source = International(), target = Wgs84();
  CDatumShift shift;
  shift.SetEllipsoids(&source, &target);
  shift.SetParameters(Block(c));
  // Mirrors the route of a geographic shift: to Cartesian on the source ellipsoid, Helmert, then
  // back to geographic on the target ellipsoid.
  const std::string pipeline = "+proj=pipeline +step +proj=cart +ellps=intl +step " + HelmertPipeline(c) +
                               " +step +inv +proj=cart +ellps=WGS84";
  const auto points = GeographicPoints(1777, 40);
  const auto expected = CCct::Run(pipeline, points);
  ASSERT_TRUE(expected);
  for (std::size_t i = 0; i < points.size(); ++i) {
    sGeographicPoint in{points[i][1] * kDeg, points[i][0] * kDeg, points[i][2], &source}, out;
    ASSERT_TRUE(shift.ShiftGeographic(in, out));
    // Turns an angular difference into metres on the ground: 1e-8 degree is about 1.1 mm. The
    // longitude line adds cos(lat) because meridians draw together towards the poles.
    EXPECT_NEAR((out.lat / kDeg - (*expected)[i][1]) * kDeg * 6.4e6, 0.0, 1e-3) << i;
    EXPECT_NEAR((out.lon / kDeg - (*expected)[i][0]) * kDeg * 6.4e6 * std::cos(out.lat), 0.0, 1e-3) << i;
    EXPECT_NEAR(out.h, (*expected)[i][2], 1e-3) << i;
    // The mixed operations agree with the geographic one.
    sCartesianPoint cart;
    ASSERT_TRUE(shift.ShiftGeographicToCartesian(in, cart));
    double x, y, z;
    // Converting the geographic result on the target ellipsoid must land on the Cartesian result,
    // which ties the two operations together without cct.
    target.GeodeticToGeocentric(out.lat, out.lon, out.h, x, y, z);
    EXPECT_NEAR(cart.x, x, 1e-6);
    EXPECT_NEAR(cart.z, z, 1e-6);
    sGeographicPoint back;
    // cart left the previous shift marked with the target ellipsoid, so this call runs backward
    // and should return to the input.
    ASSERT_TRUE(shift.ShiftCartesianToGeographic(cart, back));
    EXPECT_EQ(back.ellipsoid, &source);
    EXPECT_NEAR(back.lat, in.lat, 2e-9);
    // The first-order inverse subtracts the translation without undoing its rotation and scale.
    // With 1.2 ppm and a translation of 123 m that alone leaves about 0.15 mm, far above the 1e-6
    // the other conventions keep.
    EXPECT_NEAR(back.h, in.h, c.convention == 2 ? 5e-3 : 1e-6);
  }
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores; gtest rejects others.
INSTANTIATE_TEST_SUITE_P(Conventions, HelmertAgainstCct, ::testing::ValuesIn(kHelmertCases),
                         [](const ::testing::TestParamInfo<sHelmertCase>& info) { return info.param.name; });

// Changing the sign convention transposes the rotation, and so does negating the angles; doing
// both must cancel out. No ellipsoids are set, since the matrices depend only on the parameters.
TEST(DatumShift, FrameRotationWithPlusRIsPositionVectorWithMinusR) {
  for (int convention = 0; convention <= 2; ++convention) {
    SCOPED_TRACE(convention);
    CDatumShift frame, vector;
    sHelmertCase c{"", {1, 2, 3}, {0.5, -1.5, 2.5}, 3.0, convention, 1, 0};
    frame.SetParameters(Block(c));
    c = {"", {1, 2, 3}, {-0.5, 1.5, -2.5}, 3.0, convention, 0, 0};
    vector.SetParameters(Block(c));
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        EXPECT_DOUBLE_EQ(frame.ForwardMatrix()[i][j], vector.ForwardMatrix()[i][j]);
        EXPECT_DOUBLE_EQ(frame.InverseMatrix()[i][j], vector.InverseMatrix()[i][j]);
      }
  }
}

TEST(DatumShift, FirstOrderInverseUsesTwoMinusScale) {
  const sEllipsoid source = International(), target = Wgs84();
  CDatumShift shift;
  shift.SetEllipsoids(&source, &target);
  const sHelmertCase c{"", {-89.5, -93.8, -123.1}, {0.1, 0.2, -0.3}, 5.0, 2, 0, 0};
  shift.SetParameters(Block(c));
  // No backward shift has run yet: convention 2 has its inverse ready as soon as the parameters
  // are set.
  EXPECT_TRUE(shift.InversePrepared());
  EXPECT_DOUBLE_EQ(shift.Scale(), 1.000005);
  // 2 - s is 0.999995, while 1 / s is about 0.999995000025. The gap of 2.5e-11 is about 0.16 mm at
  // the earth's radius, yet large enough for this comparison to tell the two apart.
  EXPECT_DOUBLE_EQ(shift.InverseScale(), 2.0 - 1.000005);

  // By hand: out = -T + (2 - s) R^T in, R the small-angle matrix.
  const double r1 = 0.1 * CDatumShift::kArcSecond, r2 = 0.2 * CDatumShift::kArcSecond, r3 = -0.3 * CDatumShift::kArcSecond;
  const double in[3] = {3900000.0, 300000.0, 5000000.0};
  // Already the transpose: the forward position vector matrix has -r3 in its first row and second
  // column, here it is +r3.
  const double rt[3][3] = {{1, r3, -r2}, {-r3, 1, r1}, {r2, -r1, 1}};
  const double s = 2.0 - 1.000005;
  double expected[3];
  for (int i = 0; i < 3; ++i) expected[i] = c.t[i] * -1.0 + s * (rt[i][0] * in[0] + rt[i][1] * in[1] + rt[i][2] * in[2]);
  sCartesianPoint p{in[0], in[1], in[2], &target}, out;
  ASSERT_TRUE(shift.ShiftCartesian(p, out));
  EXPECT_NEAR(out.x, expected[0], 1e-8);
  EXPECT_NEAR(out.y, expected[1], 1e-8);
  EXPECT_NEAR(out.z, expected[2], 1e-8);

  // The other conventions invert the scale.
  CDatumShift exact;
  exact.SetParameters(Block({"", {0, 0, 0}, {0, 0, 0}, 5.0, 1, 0, 0}));
  EXPECT_DOUBLE_EQ(exact.InverseScale(), 1.0 / 1.000005);
  // The inverted scale can be read at once, while the inverse as a whole still waits for the first
  // backward shift.
  EXPECT_FALSE(exact.InversePrepared());
}

TEST(DatumShift, RotationCentreAgainstMolobadekasAndExactRoundTrip) {
  const sEllipsoid source = International(), target = Wgs84();
  const double centre[3] = {3900000.0, 300000.0, 5000000.0};
  // Rotations of half an arc-second: PROJ inverts the small-angle matrix by its transpose, which
  // differs from the exact inverse by r^2 times the distance from the centre.
  const sHelmertCase c{"", {-270.933, 115.599, -360.226}, {-0.5266, -0.1238, 0.2381}, -5.109, 1, 1, 0};
  CDatumShift shift;
  shift.SetEllipsoids(&source, &target);
  shift.SetParameters(Block(c));
  // Mode 1 makes the three values the centre of rotation, which is subtracted before turning and
  // scaling and added back afterwards, as +px, +py and +pz do in molobadekas.
  shift.SetExtraOffset(1, centre[0], centre[1], centre[2]);
  EXPECT_EQ(shift.CentreMode(), 1);

  const auto points = CartesianPoints(source, 9636, 30);
  // Only the comparison depends on cct; the round trip after it runs either way, which is why the
  // points are made outside this block.
  if (CCct::Available()) {
    const std::string pipeline = "+proj=molobadekas +x=" + Num(c.t[0]) + " +y=" + Num(c.t[1]) + " +z=" + Num(c.t[2]) +
                                 " +rx=" + Num(c.r[0]) + " +ry=" + Num(c.r[1]) + " +rz=" + Num(c.r[2]) + " +s=" +
                                 Num(c.ppm) + " +px=" + Num(centre[0]) + " +py=" + Num(centre[1]) + " +pz=" +
                                 Num(centre[2]) + " +convention=coordinate_frame";
    const auto forward = CCct::Run(pipeline, points);
    const auto backward = CCct::Run(pipeline, points, true);
    ASSERT_TRUE(forward && backward);
    for (std::size_t i = 0; i < points.size(); ++i) {
      sCartesianPoint in{points[i][0], points[i][1], points[i][2], &source}, out;
      ASSERT_TRUE(shift.ShiftCartesian(in, out));
      EXPECT_NEAR(out.x, (*forward)[i][0], 1e-3) << i;
      EXPECT_NEAR(out.y, (*forward)[i][1], 1e-3) << i;
      EXPECT_NEAR(out.z, (*forward)[i][2], 1e-3) << i;
      // Changing just the ellipsoid turns the same coordinates into a backward input.
      in.ellipsoid = &target;
      ASSERT_TRUE(shift.ShiftCartesian(in, out));
      EXPECT_NEAR(out.x, (*backward)[i][0], 1e-3) << i;
      EXPECT_NEAR(out.y, (*backward)[i][1], 1e-3) << i;
      EXPECT_NEAR(out.z, (*backward)[i][2], 1e-3) << i;
    }
  }

  // With the rigorous matrix and a centre, backward undoes forward exactly.
  CDatumShift rigorous;
  rigorous.SetEllipsoids(&source, &target);
  rigorous.SetParameters(Block({"", {-270.933, 115.599, -360.226}, {-5.266, -1.238, 2.381}, -5.109, 0, 1, 0}));
  rigorous.SetExtraOffset(1, centre[0], centre[1], centre[2]);
  for (const auto& p : points) {
    sCartesianPoint in{p[0], p[1], p[2], &source}, out, back;
    ASSERT_TRUE(rigorous.ShiftCartesian(in, out));
    // out carries the target ellipsoid from the line before, so the same call now goes backward.
    // The tolerance of 1e-8 m is only about ten steps of a double at this magnitude.
    ASSERT_TRUE(rigorous.ShiftCartesian(out, back));
    EXPECT_NEAR(back.x, p[0], 1e-8);
    EXPECT_NEAR(back.y, p[1], 1e-8);
    EXPECT_NEAR(back.z, p[2], 1e-8);
  }
  // Clearing the centre prepares the inverse again.
  rigorous.SetExtraOffset(0, 0, 0, 0);
  // The inverse prepared by the loop belonged to the old centre, so changing the centre must
  // discard it. The backward shift below then has to rebuild it.
  EXPECT_FALSE(rigorous.InversePrepared());
  sCartesianPoint in{points[0][0], points[0][1], points[0][2], &source}, out, back;
  rigorous.ShiftCartesian(in, out);
  rigorous.ShiftCartesian(out, back);
  EXPECT_NEAR(back.x, in.x, 1e-8);
}

TEST(DatumShift, IdentityNeitherEllipsoidAndUnits) {
  // other has the same values as target but another address. It stands for an unknown ellipsoid
  // below, because ellipsoids are matched by pointer and not by content.
  const sEllipsoid source = International(), target = Wgs84(), other = Wgs84();
  CDatumShift shift;
  shift.SetEllipsoids(&source, &target);
  shift.SetParameters(sTransformationBlock{});
  EXPECT_TRUE(shift.IsIdentity());
  sGeographicPoint in{52 * kDeg, 3 * kDeg, 10.0, &source}, out;
  // Even an identity shift changes latitude and height, since the ellipsoids differ; what stays
  // the same is the Cartesian position, and that is what gets compared.
  ASSERT_TRUE(shift.ShiftGeographic(in, out));
  double x1, y1, z1, x2, y2, z2;
  source.GeodeticToGeocentric(in.lat, in.lon, in.h, x1, y1, z1);
  target.GeodeticToGeocentric(out.lat, out.lon, out.h, x2, y2, z2);
  EXPECT_NEAR(x1, x2, 1e-6);
  EXPECT_NEAR(z1, z2, 1e-6);

  // A position on neither ellipsoid is left alone.
  sGeographicPoint stray{0.1, 0.2, 0.3, &other}, untouched{9, 9, 9, nullptr};
  // A failed shift returns false and must leave the output as it was, which the marker values 9
  // and 7 show.
  EXPECT_FALSE(shift.ShiftGeographic(stray, untouched));
  EXPECT_EQ(untouched.lat, 9.0);
  sCartesianPoint strayCart{1, 2, 3, &other}, cart{7, 7, 7, nullptr};
  EXPECT_FALSE(shift.ShiftCartesian(strayCart, cart));
  EXPECT_EQ(cart.x, 7.0);

  // A scale correction of -1e6 ppm (scale 0) keeps the previous scale.
  sTransformationBlock zeroScale;
  // 1 + (-1e6) / 1e6 is 0, a scale that has no inverse. The scale kept here is the 1.0 from the
  // empty block.
  zeroScale.scalePpm = -1e6;
  shift.SetParameters(zeroScale);
  EXPECT_EQ(shift.Scale(), 1.0);
  // Conventions and units outside their ranges keep the current ones.
  sTransformationBlock odd;
  odd.rotationConvention = 7;
  odd.rotationUnit = 5;
  shift.SetParameters(odd);
  EXPECT_EQ(shift.RotationConvention(), 0);
  EXPECT_EQ(shift.RotationUnit(), 0);

  // The same ellipsoid in US survey feet gives the same geographic result.
  constexpr double kFoot = 1200.0 / 3937.0;
  sEllipsoid sourceFeet, targetFeet;
  // The axis is in feet and the last argument says how many metres a foot has. The block stays in
  // metres for both shifts, so the one with feet must convert the translation itself.
  sourceFeet.InitFromFlattening("International 1924", 6378388.0 / kFoot, 297.0, kFoot);
  targetFeet.InitFromFlattening("WGS 84", 6378137.0 / kFoot, 298.257223563, kFoot);
  const sTransformationBlock block = Block({"", {-87, -98, -121}, {0.1, 0.2, 0.3}, 1.0, 0, 0, 0});
  CDatumShift metres, feet;
  metres.SetEllipsoids(&source, &target);
  metres.SetParameters(block);
  feet.SetEllipsoids(&sourceFeet, &targetFeet);
  feet.SetParameters(block);
  // Heights are in the unit of their ellipsoid: 100 m goes in as about 328.08 feet, and the result
  // is turned back into metres before comparing.
  sGeographicPoint m{52 * kDeg, 3 * kDeg, 100.0, &source}, f{52 * kDeg, 3 * kDeg, 100.0 / kFoot, &sourceFeet};
  sGeographicPoint mo, fo;
  metres.ShiftGeographic(m, mo);
  feet.ShiftGeographic(f, fo);
  EXPECT_NEAR(mo.lat, fo.lat, 1e-12);
  EXPECT_NEAR(mo.lon, fo.lon, 1e-12);
  EXPECT_NEAR(mo.h, fo.h * kFoot, 1e-6);
}

TEST(DatumShift, VectorTurnedAsTheInverseSeesIt) {
  CDatumShift shift;
  // The rotation is 3600 arc-seconds. The translation is there to show that a vector ignores it.
  shift.SetParameters(Block({"", {10, 20, 30}, {0, 0, 3600}, 0.0, 0, 0, 0}));  // 1 degree about Z
  sCartesianPoint v{100, 0, 0, nullptr}, out;
  ASSERT_TRUE(shift.ShiftVector(v, out));
  // The result is the negated inverse rotation: turning (100, 0) back by one degree gives (100
  // cos, -100 sin), and the sign change makes it (-100 cos, 100 sin).
  EXPECT_NEAR(out.x, -100 * std::cos(kDeg), 1e-9);
  EXPECT_NEAR(out.y, 100 * std::sin(kDeg), 1e-9);
  // With a rotation centre set, the vector is only negated and no longer turned.
  shift.SetExtraOffset(1, 1, 2, 3);
  ASSERT_TRUE(shift.ShiftVector(v, out));
  EXPECT_EQ(out.x, -100.0);
  EXPECT_EQ(out.y, 0.0);
}

TEST(DatumShift, BlockDecodedFromTheStoredRecord) {
  // Record 206 laid out by hand: ints at 0..28, doubles at 32..80.
  std::vector<uint8_t> r(88, 0);
  const int32_t ints[8] = {2, 1, 1, 1, 42, 11, 2, 0};
  for (int i = 0; i < 8; ++i) Vyk::LE::Put<int32_t>(r.data() + 4 * i, ints[i]);
  const double doubles[7] = {-87, -98, -121, 0.5, -0.25, 0.125, 1.5};
  for (int i = 0; i < 7; ++i) Vyk::LE::Put<double>(r.data() + 32 + 8 * i, doubles[i]);
  const sTransformationBlock b = DecodeTransformationBlock(r.data());
  EXPECT_EQ(b.datumA, 2);
  EXPECT_EQ(b.datumB, 1);
  EXPECT_EQ(b.flags, 1);
  EXPECT_EQ(b.rotationUnit, 1);
  EXPECT_EQ(b.shiftNumber, 42);
  EXPECT_EQ(b.shiftType, 11);
  EXPECT_EQ(b.rotationConvention, 2);
  EXPECT_EQ(b.dX, -87.0);
  EXPECT_EQ(b.dZ, -121.0);
  // The rotation unit is 1, yet the stored 0.5 comes back unchanged: decoding does not convert
  // units. The chosen values are exact in binary, so plain equality works.
  EXPECT_EQ(b.rX, 0.5);
  EXPECT_EQ(b.rZ, 0.125);
  EXPECT_EQ(b.scalePpm, 1.5);
  // A null record gives a block with zero translation instead of being read.
  EXPECT_EQ(DecodeTransformationBlock(nullptr).dX, 0.0);
}

// Molodensky: the mean of two abridged runs, the input ellipsoid at the input and the other at
// the first result.
TEST(Molodensky, MeanOfTwoAbridgedRunsBothWays) {
  if (!CCct::Available()) GTEST_SKIP() << CCct::kMissing;
  const sEllipsoid source = International(), target = Wgs84();
  CMolodensky shift;
  shift.SetEllipsoids(&source, &target);
  shift.SetShiftId(5);
  // The mode follows from the shift id: 5 selects mode 3, the mean of two runs.
  EXPECT_EQ(shift.Mode(), 3);
  shift.SetParameters(Block({"", {-87, -98, -121}, {0, 0, 0}, 0, 0, 0, 0}));
  ASSERT_TRUE(shift.IsReady());
  EXPECT_EQ(shift.Kind(), CDatumShift::KindGeographic);

  // Both differences are target minus source, about -251 m and -1.419e-5. The backward runs keep
  // these signs and rely on cct's inverse flag to subtract the shift.
  const double da = target.a - source.a, df = target.flattening - source.flattening;
  const std::string params = " +dx=-87 +dy=-98 +dz=-121 +da=" + Num(da) + " +df=" + Num(df) + " +abridged";
  const std::string atSource = "+proj=molodensky +ellps=intl" + params;
  const std::string atTarget = "+proj=molodensky +ellps=WGS84" + params;
  std::vector<CCct::Point> points;
  // The longitude shift is divided by cos(lat) and grows quickly towards the poles, so the highest
  // latitudes are left out.
  for (const auto& p : GeographicPoints(4, 40))
    if (std::fabs(p[1]) < 75) points.push_back(p);

  for (const bool forward : {true, false}) {
    SCOPED_TRACE(forward ? "forward" : "backward");
    const auto first = CCct::Run(forward ? atSource : atTarget, points, !forward);
    ASSERT_TRUE(first);
    // The second run starts at the first result and uses the other ellipsoid, but keeps the same
    // direction, so it yields a second estimate of the same shift and does not undo the first.
    const auto second = CCct::Run(forward ? atTarget : atSource, *first, !forward);
    ASSERT_TRUE(second);
    for (std::size_t i = 0; i < points.size(); ++i) {
      const auto& p = points[i];
      // in + mean((first - in), (second - first)) = (in + second) / 2
      const double lon = 0.5 * (p[0] + (*second)[i][0]), lat = 0.5 * (p[1] + (*second)[i][1]);
      const double h = p[2] + 0.5 * (((*first)[i][2] - p[2]) + ((*second)[i][2] - (*first)[i][2]));
      sGeographicPoint in{p[1] * kDeg, p[0] * kDeg, p[2], forward ? &source : &target}, out;
      ASSERT_TRUE(shift.ShiftGeographic(in, out));
      EXPECT_EQ(out.ellipsoid, forward ? &target : &source);
      EXPECT_NEAR((out.lat / kDeg - lat) * kDeg * 6.4e6, 0.0, 1e-3) << i;
      EXPECT_NEAR((out.lon / kDeg - lon) * kDeg * 6.4e6 * std::cos(out.lat), 0.0, 1e-3) << i;
      EXPECT_NEAR(out.h, h, 1e-3) << i;
    }
  }
}

}  // namespace
