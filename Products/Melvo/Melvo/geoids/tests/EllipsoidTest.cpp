/*
 * Checks the ellipsoid record: recognising well-known ellipsoids, deriving axes and radii,
 * converting between geodetic and geocentric coordinates, copying attached objects, and reading a
 * record from a database header. Most tests fill a record through InitFromFlattening and then
 * compare its fields or results with fixed numbers; the conversion test takes its reference from
 * PROJ's cct instead and is skipped where that tool is absent. Angles passed to the record are in
 * radians, lengths in metres unless a unit factor says otherwise.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "CctRunner.h"
#include "Ellipsoid.h"
#include "HdrList.h"
#include "HdrRecordFields.h"
#include "LittleEndian.h"

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

// The member pointer lets one loop run the same checks through each ellipsoid's own identity
// method; name is the spelling that lifts the result from 1 to 2.
struct sKnown {
  const char* label;
  const char* name;
  double a, invf;
  int (sEllipsoid::*test)() const;
};

const sKnown kKnown[] = {
    {"WGS84", "WGS 84", 6378137.0, 298.257223563, &sEllipsoid::IsWGS84},
    {"GRS80", "GRS 1980", 6378137.0, 298.257222101, &sEllipsoid::IsGRS80},
    {"International1924", "International 1924", 6378388.0, 297.0, &sEllipsoid::IsInternational1924},
    {"Clarke1866", "Clarke 1866", 6378206.4, 294.9786982139, &sEllipsoid::IsClarke1866},
    {"Bessel1841", "Bessel 1841", 6377397.155, 299.1528128, &sEllipsoid::IsBessel1841},
    {"Airy1830", "Airy 1830", 6377563.396, 299.3249646, &sEllipsoid::IsAiry1830},
    {"AiryModified1849", "Airy Modified 1849", 6377340.189, 299.3249646, &sEllipsoid::IsAiryModified1849},
};

TEST(Ellipsoid, IdentityNeedsParametersAndTheNameForTwo) {
  for (const sKnown& k : kKnown) {
    SCOPED_TRACE(k.label);
    sEllipsoid e;
    e.InitFromFlattening(k.name, k.a, k.invf, 1.0);
    // 2 means that axis, inverse flattening and name agree, 1 that the parameters agree under
    // another name, and 0 that a parameter is off.
    EXPECT_EQ((e.*k.test)(), 2);
    e.InitFromFlattening("Local", k.a, k.invf, 1.0);
    EXPECT_EQ((e.*k.test)(), 1);
    // The same axis in feet with its unit factor still matches.
    e.InitFromFlattening(k.name, k.a / 0.3048, k.invf, 0.3048);
    EXPECT_EQ((e.*k.test)(), 2);
    // An error of 2e-6 lies just outside the relative tolerance of 1e-6. Axis and flattening are
    // spoiled one at a time, so each has to be checked by itself.
    e.InitFromFlattening(k.name, k.a * (1 + 2e-6), k.invf, 1.0);
    EXPECT_EQ((e.*k.test)(), 0);
    e.InitFromFlattening(k.name, k.a, k.invf * (1 + 2e-6), 1.0);
    EXPECT_EQ((e.*k.test)(), 0);
    // A sphere and a record without axis match nothing.
    e.InitFromFlattening(k.name, k.a, 0.0, 1.0);
    EXPECT_EQ((e.*k.test)(), 0);
    e.InitFromFlattening(k.name, 0.0, k.invf, 1.0);
    EXPECT_EQ((e.*k.test)(), 0);
  }
  // GRS80 and WGS 84 differ by a relative 4.9e-9 in 1/f: the same parameters at 1e-6.
  sEllipsoid grs;
  grs.InitFromFlattening("GRS 1980", 6378137.0, 298.257222101, 1.0);
  EXPECT_EQ(grs.IsWGS84(), 1);
  // The two Airy ellipsoids differ in axis: neither is the other.
  sEllipsoid airy;
  airy.InitFromFlattening("Airy 1830", 6377563.396, 299.3249646, 1.0);
  // Both Airy ellipsoids share the inverse flattening, but their axes differ by 223.207 m, about
  // 3.5e-5 relative and far over the tolerance.
  EXPECT_EQ(airy.IsAiryModified1849(), 0);
  EXPECT_EQ(airy.IsBessel1841(), 0);
}

TEST(Ellipsoid, InitialisationAndRadii) {
  sEllipsoid e;
  // A unit factor of 0 counts as not given and is stored as 1.
  e.InitFromFlattening("WGS 84", 6378137.0, 298.257223563, 0.0);
  EXPECT_EQ(e.unit_factor, 1.0);
  EXPECT_NEAR(e.b, 6356752.314245179, 1e-6);
  EXPECT_NEAR(e.e_sq, 0.00669437999014, 1e-14);
  EXPECT_NEAR(e.e2nd_sq, 0.00673949674228, 1e-14);
  EXPECT_DOUBLE_EQ(e.flattening, 1.0 / 298.257223563);
  // The radii do not take an angle: 0 stands for the equator and 1 for the pole, as the sine of
  // the latitude does. At the pole both radii equal a * a / b, about 6399593.6 m.
  EXPECT_NEAR(e.MeridianRadius(0.0), e.a * (1 - e.e_sq), 1e-6);
  EXPECT_NEAR(e.NormalRadius(1.0), e.a * e.a / e.b, 1e-6);
  EXPECT_NEAR(e.MeridianRadius(1.0), e.a * e.a / e.b, 1e-6);

  sEllipsoid fromAxes;
  fromAxes.InitFromAxes("Sphere", 6371000.0, 6371000.0, 1.0);
  EXPECT_EQ(fromAxes.flattening, 0.0);
  EXPECT_EQ(fromAxes.e_sq, 0.0);
  sEllipsoid sphere;
  // An inverse flattening of 0 denotes a sphere, so it must not be used as a divisor.
  sphere.InitFromFlattening("Sphere", 6371000.0, 0.0, 1.0);
  EXPECT_EQ(sphere.b, sphere.a);
  EXPECT_EQ(sphere.flattening, 0.0);
}

struct sCctEllipsoid {
  const char* label;
  const char* proj;
  double a, invf;
};

TEST(Ellipsoid, GeocentricBothWaysEqualsCct) {
  if (!Vyk::Test::CCct::Available()) GTEST_SKIP() << Vyk::Test::CCct::kMissing;
  const sCctEllipsoid ellipsoids[] = {
      {"WGS84", "+ellps=WGS84", 6378137.0, 298.257223563},
      {"Bessel", "+ellps=bessel", 6377397.155, 299.1528128},
      {"International", "+ellps=intl", 6378388.0, 297.0},
      {"Airy", "+ellps=airy", 6377563.396, 299.3249646},
  };
  std::mt19937 random(40);
  std::uniform_real_distribution<double> lat(-89.99, 89.99), lon(-180.0, 180.0), height(-5000.0, 20000.0);
  std::vector<Vyk::Test::CCct::Point> geodetic;
  for (int i = 0; i < 200; ++i) geodetic.push_back({lon(random), lat(random), height(random), 0.0});
  geodetic.push_back({3.0, 90.0, 0.0, 0.0});
  geodetic.push_back({-70.0, -90.0, 100.0, 0.0});
  geodetic.push_back({0.0, 0.0, 0.0, 0.0});
  geodetic.push_back({180.0, 0.0, -6000.0, 0.0});

  for (const sCctEllipsoid& c : ellipsoids) {
    SCOPED_TRACE(c.label);
    sEllipsoid e;
    e.InitFromFlattening(c.label, c.a, c.invf, 1.0);
    const std::string pipeline = std::string("+proj=cart ") + c.proj;
    auto cart = Vyk::Test::CCct::Run(pipeline, geodetic);
    ASSERT_TRUE(cart);
    std::vector<Vyk::Test::CCct::Point> geocentric;
    for (std::size_t i = 0; i < geodetic.size(); ++i) {
      const auto& g = geodetic[i];
      double x, y, z;
      // The points hold longitude first and in degrees, as cct wants them; the method takes
      // latitude first and in radians.
      e.GeodeticToGeocentric(g[1] * kDeg, g[0] * kDeg, g[2], x, y, z);
      EXPECT_NEAR(x, (*cart)[i][0], 1e-4) << i;
      EXPECT_NEAR(y, (*cart)[i][1], 1e-4) << i;
      EXPECT_NEAR(z, (*cart)[i][2], 1e-4) << i;
      // The record's own output goes to both inverses, so they are compared on identical input.
      geocentric.push_back({x, y, z, 0.0});
    }
    auto back = Vyk::Test::CCct::Run(pipeline, geocentric, true);
    ASSERT_TRUE(back);
    for (std::size_t i = 0; i < geocentric.size(); ++i) {
      const auto& g = geocentric[i];
      double phi, lambda, h;
      e.GeocentricToGeodetic(g[0], g[1], g[2], phi, lambda, h);
      const double cctPhi = (*back)[i][1] * kDeg, cctLambda = (*back)[i][0] * kDeg;
      // Multiplying by the axis turns the angle into metres on the ground: 1e-4 m is about 1.6e-11
      // radians.
      EXPECT_NEAR((phi - cctPhi) * e.a, 0.0, 1e-4) << i;
      // Longitude is undefined at the poles, so it is not compared there. Elsewhere remainder
      // folds a full turn away, so that 180 and -180 degrees count as equal.
      if (std::fabs(cctPhi) < std::numbers::pi / 2 - 1e-9) {
        double dl = std::remainder(lambda - cctLambda, 2 * std::numbers::pi);
        EXPECT_NEAR(dl * e.a * std::cos(cctPhi), 0.0, 1e-4) << i;
      }
      EXPECT_NEAR(h, (*back)[i][2], 1e-4) << i;
    }
  }
}

TEST(Ellipsoid, AxisAndCentreCases) {
  sEllipsoid e;
  e.InitFromFlattening("WGS 84", 6378137.0, 298.257223563, 1.0);
  // Near the axis the results are fixed values. With z at 0.001 the point counts as the centre,
  // latitude 0 and height -a; at 0.0011 it already counts as polar, with height |z| - b. The small
  // x and y offsets, up to 0.02, must not produce a longitude.
  struct sCase {
    const char* label;
    double x, y, z, phi, h;
  } cases[] = {
      {"centre", 0.01, 0.02, 0.001, 0.0, -e.a},
      {"centre below", 0.0, 0.0, -0.001, 0.0, -e.a},
      {"north pole", 0.0, 0.01, e.b + 12.5, std::numbers::pi / 2, 12.5},
      {"south pole", 0.01, 0.0, -(e.b + 3.0), -std::numbers::pi / 2, 3.0},
      {"just off the centre axis", 0.0, 0.0, 0.0011, std::numbers::pi / 2, 0.0011 - e.b},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Starting at 1 reveals an output that the call leaves unwritten.
    double phi = 1, lambda = 1, h = 1;
    e.GeocentricToGeodetic(c.x, c.y, c.z, phi, lambda, h);
    EXPECT_EQ(phi, c.phi);
    EXPECT_NEAR(h, c.h, 1e-9);
    EXPECT_EQ(lambda, 0.0);
  }
}

// A grid that moves every point by a fixed amount, to see when the record runs it.
class CFixedGrid : public IGeographicShiftGrid {
 public:
  explicit CFixedGrid(int state) : m_state(state) {}
  int State() const override { return m_state; }
  // The two shifts differ in size and sign, so swapped coordinates would show.
  bool Forward(double& lat, double& lon) const override {
    lat += 1e-5;
    lon -= 2e-5;
    return true;
  }
  bool Inverse(double& lat, double& lon) const override {
    lat -= 1e-5;
    lon += 2e-5;
    return true;
  }
  std::string FileName() const override { return "fixed"; }
  // Copying a record needs this, since a unique_ptr to the interface cannot be copied itself.
  std::unique_ptr<IGeographicShiftGrid> Clone() const override { return std::make_unique<CFixedGrid>(*this); }

 private:
  int m_state;
};

TEST(Ellipsoid, AttachmentsAreOwnedAndCopiedDeep) {
  sEllipsoid e;
  e.InitFromFlattening("Bessel 1841", 6377397.155, 299.1528128, 1.0);
  e.prime_meridian = std::make_unique<PrimeMeridian>(PrimeMeridian{8900, 17.6666666667 * kDeg, "Ferro"});
  e.shift_grid = std::make_unique<CFixedGrid>(3);

  sEllipsoid copy(e);
  ASSERT_TRUE(copy.prime_meridian && copy.shift_grid);
  EXPECT_NE(copy.prime_meridian.get(), e.prime_meridian.get());
  EXPECT_NE(copy.shift_grid.get(), e.shift_grid.get());
  e.Release();
  EXPECT_TRUE(e.name.empty());
  EXPECT_FALSE(e.prime_meridian);
  EXPECT_EQ(copy.name, "Bessel 1841");
  EXPECT_EQ(copy.prime_meridian->name, "Ferro");

  sEllipsoid assigned;
  assigned = copy;
  EXPECT_NE(assigned.shift_grid.get(), copy.shift_grid.get());

  // The prime meridian: a longitude east of Ferro is that much less east of Greenwich.
  sEllipsoid greenwich;
  greenwich.InitFromFlattening("Bessel 1841", 6377397.155, 299.1528128, 1.0);
  double x1, y1, z1, x2, y2, z2;
  copy.GeodeticToGeocentric(50 * kDeg, 10 * kDeg, 0, x1, y1, z1);
  // 10 degrees from Ferro are 27.6666666667 from Greenwich: the offset is added on the way to
  // geocentric and taken off again on the way back.
  greenwich.GeodeticToGeocentric(50 * kDeg, (10 + 17.6666666667) * kDeg, 0, x2, y2, z2);
  EXPECT_NEAR(x1, x2, 1e-6);
  EXPECT_NEAR(y1, y2, 1e-6);
  double phi, lambda, h;
  copy.GeocentricToGeodetic(x1, y1, z1, phi, lambda, h);
  EXPECT_NEAR(lambda, 10 * kDeg, 1e-12);

  // The grid runs only when a type-3 entry attached it.
  double lat = 0.5, lon = 0.1;
  EXPECT_TRUE(copy.ApplyShiftGrid(lat, lon, true));
  EXPECT_DOUBLE_EQ(lat, 0.5 + 1e-5);
  EXPECT_TRUE(copy.ApplyShiftGrid(lat, lon, false));
  EXPECT_DOUBLE_EQ(lat, 0.5);
  // State 2 instead of 3: the call reports false and leaves the coordinates alone, just as it does
  // for a record without a grid.
  copy.shift_grid = std::make_unique<CFixedGrid>(2);
  EXPECT_FALSE(copy.ApplyShiftGrid(lat, lon, true));
  EXPECT_DOUBLE_EQ(lat, 0.5);
  EXPECT_FALSE(greenwich.ApplyShiftGrid(lat, lon, true));
}

// A datum record laid out by hand: number, two texts, unit factor, axis, inverse flattening.
std::vector<uint8_t> DatumRecord(const std::string& name, double unitFactor, double axis, double invf) {
  std::vector<uint8_t> data(72, 0);
  Vyk::LE::Put<int32_t>(data.data(), 1);
  // The name starts at byte 23 and is cut to 21 characters, so it ends before the unit factor at
  // byte 48.
  std::copy(name.begin(), name.begin() + std::min<std::size_t>(name.size(), 21), data.begin() + 23);
  Vyk::LE::Put<double>(data.data() + 48, unitFactor);
  Vyk::LE::Put<double>(data.data() + 56, axis);
  Vyk::LE::Put<double>(data.data() + 64, invf);
  return data;
}

TEST(Ellipsoid, FromTheDatabaseDatumRecord) {
  Vyk::CHdrList list;
  const auto wgs = DatumRecord("WGS 84   ", 1.0, 6378137.0, 298.257223563);
  list.AddRecord(13, 72, wgs.data(), 0);
  const auto longName = DatumRecord("International 1924 xy", 0.0, 6378388.0, 297.0);
  auto* second = list.AddRecord(13, 72, longName.data(), 0);
  // DatumRecord numbers its records 1; changing the number through the returned pointer makes this
  // one findable as datum 2.
  Vyk::LE::Put<int32_t>(second, 2);

  const sEllipsoid e = MakeEllipsoidFromHeader(list.FindDatum(1));
  EXPECT_EQ(e.name, "WGS 84");
  EXPECT_EQ(e.a, 6378137.0);
  EXPECT_EQ(e.IsWGS84(), 2);

  const sEllipsoid intl = MakeEllipsoidFromHeader(list.FindDatum(2));
  EXPECT_EQ(intl.name, "International 1924");  // 19 characters taken, then the trailing blank removed
  EXPECT_EQ(intl.unit_factor, 1.0);
  EXPECT_EQ(intl.IsInternational1924(), 2);

  const sEllipsoid feet = [] {
    // The axis is stored in US survey feet, about 20925832, and the factor brings it back to
    // 6378206.4 m. The bytes are gone when the lambda returns, so the ellipsoid must hold its own
    // copy of the name.
    const auto r = DatumRecord("Clarke 1866", 0.3048006096012192, 6378206.4 / 0.3048006096012192, 294.9786982139);
    return MakeEllipsoidFromHeader(r.data());
  }();
  EXPECT_EQ(feet.IsClarke1866(), 2);
  EXPECT_EQ(MakeEllipsoidFromHeader(nullptr).a, 0.0);
}

}  // namespace
