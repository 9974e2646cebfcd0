/*
 * Tests the datum shifts that go beyond a plain seven-parameter block: the North Sea method, the
 * Irish polynomial, and the grid shifts NADCON, NTv2 and OSTN02. A shift receives its two
 * ellipsoids, then its parameters or grid, and is asked whether it is ready before it converts.
 * The direction comes from the ellipsoid a point refers to, so the same call serves both ways.
 * Fake grids and projections add fixed amounts, which lets results be worked out by hand. Where a
 * grid is lacking, the expected result comes from a plain CDatumShift with the same block.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "ED50WGS84Sea.h"
#include "GridDatumShifts.h"
#include "OSIOSNIShift.h"
#include "OSTN02Shift.h"
#include "UserInterface.h"

namespace {

// Points hold radians while the tables hold degrees: multiply by this going in, divide by it
// coming out.
constexpr double kDeg = std::numbers::pi / 180.0;

// Callers keep the result in a variable that outlives the shift and the points, because both refer
// to ellipsoids by address.
sEllipsoid Make(const char* name, double a, double invf) {
  sEllipsoid e;
  e.InitFromFlattening(name, a, invf, 1.0);
  return e;
}

// --- North Sea ---------------------------------------------------------------------------------

// Between the intermediate datum and ED50 at longitude 3 E, height 0: the polynomial from its
// table, and the two seven-parameter sets worked out by hand (rotation matrix Rz Ry Rx, the
// ellipsoid conversions in double precision; PROJ's exact matrix multiplies the rotations in
// another order, which moves these points by up to 0.4 mm).
struct sNorthSeaCase {
  const char* name;
  int shiftId;   // 1 mode 1, 101 mode 2, 7 mode 3
  double lat;    // of the intermediate position (to ED50) or the ED50 position (back)
  double toEd50[3];    // latitude, longitude (degrees), height
  double fromEd50[3];  // the intermediate position from the ED50 one
};

// Corrections in degrees, latitude then longitude, at 62 N 3 E. They are added towards ED50 and
// subtracted on the way back: 62 - 0.000003044 = 61.999996956 is the ED50 latitude.
constexpr double kPoly62[2] = {-3.044273350000011e-06, 2.7292443840000027e-05};
constexpr double kPoly635[2] = {-2.2181086080625006e-05, 2.8453421077499962e-05};
constexpr double kPoly65[2] = {-4.969952428000001e-05, 6.891878400000078e-07};
// Set 1 at 65 N, set 2 at 63.5 and 65 N.
constexpr double kSet1To65[3] = {64.99996725438969, 2.9999393681017996, -0.05553537234663963};
constexpr double kSet1From65[3] = {65.00003274552007, 3.0000606323400634, 0.05553497560322285};
// The two directions are not exact mirrors. The heights 34.32694 and -34.32680 differ in size by
// 0.13 mm, more than the 0.1 mm the test allows, so each direction has its own values.
constexpr double kSet2To635[3] = {63.4999784620057, 2.9999609243707215, 34.32693747244775};
constexpr double kSet2From635[3] = {63.5000215393588, 3.000039080687824, -34.32680318970233};
constexpr double kSet2To65[3] = {64.99997530187785, 2.999951095411129, 33.581182087771595};
constexpr double kSet2From65[3] = {65.00002469946159, 3.000048909883438, -33.581045961007476};

// All modes use the polynomial at 62 N. At 65 N mode 1 uses set 1, mode 2 stays with the
// polynomial and mode 3 uses set 2. In mode 1, 63.5 N is midway between 62 and 65, so the results
// at those two latitudes weigh one half each: (61.999996956 + 64.999967254) / 2 = 63.499982105.
const sNorthSeaCase kNorthSea[] = {
    {"Mode1At62Polynomial", 1, 62.0, {62 + kPoly62[0], 3 + kPoly62[1], 0}, {62 - kPoly62[0], 3 - kPoly62[1], 0}},
    {"Mode1At63p5Blend",
     1,
     63.5,
     {0.5 * (62 + kPoly62[0] + kSet1To65[0]), 0.5 * (3 + kPoly62[1] + kSet1To65[1]), 0.5 * kSet1To65[2]},
     {0.5 * (62 - kPoly62[0] + kSet1From65[0]), 0.5 * (3 - kPoly62[1] + kSet1From65[1]), 0.5 * kSet1From65[2]}},
    {"Mode1At65Set1", 1, 65.0, {kSet1To65[0], kSet1To65[1], kSet1To65[2]}, {kSet1From65[0], kSet1From65[1], kSet1From65[2]}},
    {"Mode2At62", 101, 62.0, {62 + kPoly62[0], 3 + kPoly62[1], 0}, {62 - kPoly62[0], 3 - kPoly62[1], 0}},
    {"Mode2At63p5", 101, 63.5, {63.5 + kPoly635[0], 3 + kPoly635[1], 0}, {63.5 - kPoly635[0], 3 - kPoly635[1], 0}},
    {"Mode2At65", 101, 65.0, {65 + kPoly65[0], 3 + kPoly65[1], 0}, {65 - kPoly65[0], 3 - kPoly65[1], 0}},
    {"Mode3At62Polynomial", 7, 62.0, {62 + kPoly62[0], 3 + kPoly62[1], 0}, {62 - kPoly62[0], 3 - kPoly62[1], 0}},
    {"Mode3At63p5Set2", 7, 63.5, {kSet2To635[0], kSet2To635[1], kSet2To635[2]}, {kSet2From635[0], kSet2From635[1], kSet2From635[2]}},
    {"Mode3At65Set2", 7, 65.0, {kSet2To65[0], kSet2To65[1], kSet2To65[2]}, {kSet2From65[0], kSet2From65[1], kSet2From65[2]}},
};

class NorthSea : public ::testing::TestWithParam<sNorthSeaCase> {
 protected:
  // The block runs from ED50 to WGS 84, with the intermediate datum in place of ED50.
  void SetUp() override {
    // Puts ED50 on the source side, so the block set below applies from the intermediate datum
    // towards WGS 84.
    shift.SetEllipsoids(&ed50, &wgs84);
    shift.SetShiftId(GetParam().shiftId);
    sTransformationBlock block;
    block.dX = -87;
    block.dY = -98;
    block.dZ = -121;
    block.rZ = 0.5;
    shift.SetParameters(block);
    ASSERT_TRUE(shift.IsReady());
  }
  // The WGS 84 position of an intermediate one: the block forward on earth-centred coordinates.
  sGeographicPoint IntermediateToWgs84(double lat, double lon, double h) {
    // A plain shift with the same block as SetUp gives the expected position without going through
    // the class under test. The two sets of numbers must be changed together.
    CDatumShift block;
    block.SetEllipsoids(&shift.Intermediate(), &wgs84);
    sTransformationBlock b;
    b.dX = -87;
    b.dY = -98;
    b.dZ = -121;
    b.rZ = 0.5;
    block.SetParameters(b);
    sGeographicPoint in{lat * kDeg, lon * kDeg, h, &shift.Intermediate()}, out;
    block.ShiftGeographic(in, out);
    return out;
  }

  // The ellipsoids are declared before the shift so that they are destroyed after it, as it refers
  // to them by address.
  sEllipsoid ed50 = Make("International 1924", 6378388.0, 297.0);
  sEllipsoid wgs84 = Make("WGS 84", 6378137.0, 298.257223563);
  CED50WGS84Sea shift;
};

TEST_P(NorthSea, TowardsAndFromEd50ByTheTables) {
  const sNorthSeaCase& c = GetParam();
  // ED50 to WGS 84: the method from the ED50 position, then the block.
  sGeographicPoint ed{c.lat * kDeg, 3.0 * kDeg, 0.0, &ed50}, w;
  ASSERT_TRUE(shift.ShiftGeographic(ed, w));
  EXPECT_EQ(w.ellipsoid, &wgs84);
  const sGeographicPoint expectedW = IntermediateToWgs84(c.fromEd50[0], c.fromEd50[1], c.fromEd50[2]);
  // A tolerance of 1e-9 degrees is about 0.1 mm on the ground, in line with the 1e-4 m allowed for
  // the height.
  EXPECT_NEAR(w.lat / kDeg, expectedW.lat / kDeg, 1e-9);
  EXPECT_NEAR(w.lon / kDeg, expectedW.lon / kDeg, 1e-9);
  EXPECT_NEAR(w.h, expectedW.h, 1e-4);

  // WGS 84 to ED50: the block backwards to the intermediate position at the case's latitude,
  // then the method.
  const sGeographicPoint start = IntermediateToWgs84(c.lat, 3.0, 0.0);
  sGeographicPoint e;
  // No direction is passed: the start point refers to the WGS 84 ellipsoid, and that makes the
  // shift run backwards.
  ASSERT_TRUE(shift.ShiftGeographic(start, e));
  EXPECT_EQ(e.ellipsoid, &ed50);
  EXPECT_NEAR(e.lat / kDeg, c.toEd50[0], 1e-9);
  EXPECT_NEAR(e.lon / kDeg, c.toEd50[1], 1e-9);
  EXPECT_NEAR(e.h, c.toEd50[2], 1e-4);
}

// The case name becomes part of the test name, where GoogleTest accepts no point; hence 63p5 for
// 63.5. Names must also be unique.
INSTANTIATE_TEST_SUITE_P(ModesAndZones, NorthSea, ::testing::ValuesIn(kNorthSea),
                         [](const ::testing::TestParamInfo<sNorthSeaCase>& info) { return info.param.name; });

TEST(NorthSeaShift, ModesSidesAndReadiness) {
  CED50WGS84Sea shift;
  struct sId {
    int id, mode;
  } ids[] = {{-5, 1}, {0, 1}, {1, 1}, {2, 3}, {100, 3}, {101, 2}, {102, 3}};
  // Numbers up to 1, negative ones included, give mode 1, and 101 gives mode 2. The others tried,
  // on both sides of 101, give mode 3.
  for (const sId& i : ids) {
    shift.SetShiftId(i.id);
    EXPECT_EQ(shift.Mode(), i.mode) << i.id;
  }
  EXPECT_EQ(shift.Kind(), CDatumShift::KindGeographic);
  EXPECT_NEAR(shift.Intermediate().a, 6378388.0, 1e-9);
  // The minor axis is the value rounded to the millimetre. Derived from a flattening of 1/297 it
  // would be 6356911.946128, which this tolerance rejects, so the intermediate ellipsoid differs
  // slightly from International 1924.
  EXPECT_NEAR(shift.Intermediate().b, 6356911.946, 1e-9);

  // ED50 needs International 1924 by parameters and name; WGS 84 by parameters.
  const sEllipsoid intlOtherName = Make("Hayford", 6378388.0, 297.0);
  const sEllipsoid intl = Make("International 1924", 6378388.0, 297.0);
  const sEllipsoid wgs = Make("World", 6378137.0, 298.257223563);
  // The axes are right but the name is not, and that is enough to refuse.
  shift.SetEllipsoids(&intlOtherName, &wgs);
  EXPECT_FALSE(shift.IsReady());
  // Either side may be ED50, and the WGS 84 side is accepted under the name "World".
  shift.SetEllipsoids(&wgs, &intl);
  EXPECT_TRUE(shift.IsReady());

  // Converting there and back differs by the change of the polynomial between the two points.
  shift.SetShiftId(101);
  sGeographicPoint start{56 * kDeg, 2 * kDeg, 0.0, &wgs}, ed, back;
  shift.ShiftGeographic(start, ed);
  shift.ShiftGeographic(ed, back);
  // At 56 N 2 E the longitude correction changes by 7.27e-11 degrees over the shift.
  EXPECT_NEAR((back.lon - start.lon) / kDeg, -7.27e-11, 5e-12);
  EXPECT_NEAR(back.lat, start.lat, 1e-14);
}

// --- OSi/OSNI ----------------------------------------------------------------------------------

struct sIrishCase {
  const char* name;
  double lat, lon;        // ETRS89 input, degrees
  double dLat, dLon;      // expected corrections, arc-seconds (by hand from the table)
};

// At the origin the distances from it are zero, so just the constant terms 0.763 and -2.81 remain.
// The south-west corner and the point at 50 N 12 W expect the same corrections, because a position
// outside the box is evaluated at its edge.
const sIrishCase kIrish[] = {
    {"Origin", 53.5, -7.7, 0.763, -2.81},
    {"Inside", 54.0, -6.5, 0.5546440903919998, -3.3776735340800004},
    {"SouthWestCorner", 51.38333333, -10.55, 1.6463225312741097, -1.4689900226791237},
    {"OutsideSouthWest", 50.0, -12.0, 1.6463225312741097, -1.4689900226791237},
    {"OutsideNorthEast", 57.0, -3.0, -0.024402477974063124, -4.1708437234718145},
    {"OutsideSouthEast", 49.0, -4.0, 1.8790083491894762, -3.7627337518590425},
};

class IrishPolynomial : public ::testing::TestWithParam<sIrishCase> {};

TEST_P(IrishPolynomial, ClampedCorrectionsAddedToTheInput) {
  const sIrishCase& c = GetParam();
  const sEllipsoid etrs = Make("GRS 1980", 6378137.0, 298.257222101);
  const sEllipsoid irish = Make("Airy Modified 1849", 6377340.189, 299.3249646);
  COSIOSNIShift shift;
  shift.SetEllipsoids(&etrs, &irish);
  // An empty block means there is no Helmert part: mode 0, in which the height passes through
  // unchanged.
  shift.SetParameters(sTransformationBlock{});
  ASSERT_TRUE(shift.IsReady());
  EXPECT_EQ(shift.Mode(), 0);

  sGeographicPoint in{c.lat * kDeg, c.lon * kDeg, 55.0, &etrs}, out;
  ASSERT_TRUE(shift.ShiftGeographic(in, out));
  EXPECT_EQ(out.ellipsoid, &irish);
  // The difference is taken from the real input. Clamping limits where the polynomial is
  // evaluated, not the position it is added to, so a point outside the box is not moved to the
  // edge.
  EXPECT_NEAR((out.lat - in.lat) / kDeg * 3600.0, c.dLat, 1e-9);
  EXPECT_NEAR((out.lon - in.lon) / kDeg * 3600.0, c.dLon, 1e-9);
  EXPECT_EQ(out.h, 55.0);

  // Back: the iteration settles within 1e-10 radians of the start.
  sGeographicPoint back;
  ASSERT_TRUE(shift.ShiftGeographic(out, back));
  EXPECT_EQ(back.ellipsoid, &etrs);
  // Allows twice the limit at which the iteration stops; 2e-10 radians is about 1.3 mm on the
  // ground.
  EXPECT_NEAR(back.lat, in.lat, 2e-10);
  EXPECT_NEAR(back.lon, in.lon, 2e-10);
}

INSTANTIATE_TEST_SUITE_P(ClampBox, IrishPolynomial, ::testing::ValuesIn(kIrish),
                         [](const ::testing::TestParamInfo<sIrishCase>& info) { return info.param.name; });

TEST(IrishShift, BoundedReverseAndTheHelmertHeight) {
  // A point the iteration cannot settle on comes back unchanged, with false.
  double lat = std::numeric_limits<double>::quiet_NaN(), lon = 0.1;
  // Comparisons with NaN are false, so the change from one step to the next can never count as
  // small enough. The number of steps has to be bounded, or this call would not return.
  EXPECT_FALSE(COSIOSNIShift::PolynomialInverse(lat, lon));
  EXPECT_EQ(lon, 0.1);

  // Neither side identified: not ready.
  const sEllipsoid etrs = Make("GRS 1980", 6378137.0, 298.257222101);
  const sEllipsoid airy = Make("Airy 1830", 6377563.396, 299.3249646);
  COSIOSNIShift wrong;
  wrong.SetEllipsoids(&etrs, &airy);
  EXPECT_FALSE(wrong.IsReady());

  // With a Helmert part (mode 1) the height moves half the way the Helmert part moves it.
  const sEllipsoid irish = Make("Airy Modified 1849", 6377340.189, 299.3249646);
  COSIOSNIShift shift;
  shift.SetEllipsoids(&etrs, &irish);
  sTransformationBlock block;
  block.dX = -482.53;
  block.dY = 130.596;
  block.dZ = -564.557;
  shift.SetParameters(block);
  ASSERT_TRUE(shift.IsReady());
  // Parameters other than zero switch the shift from mode 0 to mode 1.
  EXPECT_EQ(shift.Mode(), 1);
  sGeographicPoint in{53.5 * kDeg, -7.7 * kDeg, 100.0, &etrs}, out, helmert;
  ASSERT_TRUE(shift.ShiftGeographic(in, out));
  CDatumShift plain;
  plain.SetEllipsoids(&etrs, &irish);
  plain.SetParameters(block);
  plain.ShiftGeographic(in, helmert);
  // If the Helmert shift alone took the height from 100 to 160, the expected result would be 130.
  EXPECT_NEAR(out.h, 100.0 + 0.5 * (helmert.h - 100.0), 1e-9);
  // The position still comes from the polynomial alone; the Helmert part affects just the height.
  EXPECT_NEAR((out.lat - in.lat) / kDeg * 3600.0, 0.763, 1e-9);
}

// --- Grid shifts -------------------------------------------------------------------------------

// A grid that adds fixed amounts (radians) forward and takes them off backwards; outside a
// latitude band it fails.
class CFakeGrid : public IGeographicShiftGrid {
 public:
  CFakeGrid(int state, double dLat, double dLon, std::string file = "fake")
      : m_state(state), m_dLat(dLat), m_dLon(dLon), m_file(std::move(file)) {}
  // Doubles as the type of the grid and as a sign of failure: the tests pass 2 or 3 for grids by
  // type and -1 for one that cannot be used.
  int State() const override { return m_state; }
  bool Forward(double& lat, double& lon) const override {
    // The limit is in radians, about 68.75 degrees. The test comes before any change, so a refused
    // position stays intact.
    if (lat > 1.2) return false;
    lat += m_dLat;
    lon += m_dLon;
    return true;
  }
  bool Inverse(double& lat, double& lon) const override {
    if (lat > 1.2) return false;
    lat -= m_dLat;
    lon -= m_dLon;
    return true;
  }
  std::string FileName() const override { return m_file; }
  std::unique_ptr<IGeographicShiftGrid> Clone() const override { return std::make_unique<CFakeGrid>(*this); }

 private:
  int m_state;
  double m_dLat, m_dLon;
  std::string m_file;
};

class GridShifts : public ::testing::Test {
 protected:
  sEllipsoid clarke = Make("Clarke 1866", 6378206.4, 294.9786982139);
  sEllipsoid grs = Make("GRS 1980", 6378137.0, 298.257222101);
  Vyk::Ui::CRecordingUserInterface ui;
  // Declared after the recorder it refers to, so it is destroyed first.
  Vyk::Ui::CScopedUserInterface scoped{ui};
};

TEST_F(GridShifts, NadConRunsItsGridTheWayTheEntryNames) {
  struct sCase {
    const char* label;
    bool forSource;
    double expectForward;  // latitude change when shifting from Clarke 1866
  } cases[] = {{"grid for the source", true, 1e-5}, {"grid for the target", false, -1e-5}};
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.label);
    CNadConShift shift;
    shift.SetEllipsoids(&clarke, &grs);
    shift.SetParameters(sTransformationBlock{});
    // The flag tells which ellipsoid the grid belongs to. With false it belongs to the target, so
    // a shift from Clarke 1866 runs the grid backwards and the latitude changes by -1e-5 instead
    // of 1e-5.
    shift.SetShiftGrid(std::make_unique<CFakeGrid>(2, 1e-5, -2e-5), c.forSource);
    ASSERT_TRUE(shift.IsReady());
    sGeographicPoint in{0.7, -1.5, 12.0, &clarke}, out, back;
    ASSERT_TRUE(shift.ShiftGeographic(in, out));
    EXPECT_EQ(out.ellipsoid, &grs);
    EXPECT_NEAR(out.lat - in.lat, c.expectForward, 1e-15);
    // These grids correct latitude and longitude only, so the height comes out as it went in.
    EXPECT_EQ(out.h, 12.0);
    ASSERT_TRUE(shift.ShiftGeographic(out, back));
    EXPECT_NEAR(back.lat, in.lat, 1e-15);
    // Outside the grid: false, the position unchanged on the other ellipsoid.
    sGeographicPoint far{1.3, 0.0, 0.0, &clarke};
    EXPECT_FALSE(shift.ShiftGeographic(far, out));
    EXPECT_EQ(out.lat, 1.3);
    EXPECT_EQ(out.ellipsoid, &grs);
  }
  // A point outside a working grid is reported by the return value, without a message to the user.
  EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(GridShifts, NadConOnAnEllipsoidOfTypeThree) {
  // Both sides have the same shape, so any change in position must come from the grid attached to
  // the target.
  sEllipsoid source = grs, target = grs;
  target.name = "GRS 1980 (HARN)";
  target.shift_grid = std::make_unique<CFakeGrid>(3, 3e-6, 0.0);
  CNadConShift shift;
  shift.SetEllipsoids(&source, &target);
  shift.SetKind(CDatumShift::KindGeographic);
  ASSERT_TRUE(shift.IsReady());
  sGeographicPoint in{0.7, -1.5, 0.0, &source}, out;
  ASSERT_TRUE(shift.ShiftGeographic(in, out));
  EXPECT_NEAR(out.lat - in.lat, -3e-6, 1e-15);  // the target's grid runs backwards
  EXPECT_TRUE(shift.HasGrid());
  // A grid on the ellipsoid attached by another type does not count.
  target.shift_grid = std::make_unique<CFakeGrid>(2, 3e-6, 0.0);
  CNadConShift other;
  other.SetEllipsoids(&source, &target);
  // Ready does not mean that a grid is in use: the shift accepts the work and runs without one.
  EXPECT_TRUE(other.IsReady());
  EXPECT_FALSE(other.HasGrid());
}

TEST_F(GridShifts, WithoutTheirGridTheBlockRunsAndOneWarningNamesTheFile) {
  sTransformationBlock block;
  block.dX = -8;
  block.dY = 160;
  block.dZ = 176;
  block.shiftNumber = 2;
  CDatumShift helmert;
  helmert.SetEllipsoids(&clarke, &grs);
  // The fallback must give the same result as this plain shift with the same block.
  helmert.SetParameters(block);
  sGeographicPoint in{0.7, -1.5, 0.0, &clarke}, expected;
  helmert.ShiftGeographic(in, expected);

  // Holds a unique_ptr, so cases are moved into the array and visited by reference.
  struct sCase {
    const char* label;
    std::unique_ptr<CDatumShift> shift;
    const char* file;
  };
  auto nadcon = std::make_unique<CNadConShift>();
  nadcon->SetGridFileName("conus");
  auto unusable = std::make_unique<CNadConShift>();
  // Here the file name for the warning comes from the rejected grid itself, since no name is set
  // on the shift.
  unusable->SetShiftGrid(std::make_unique<CFakeGrid>(-1, 0, 0, "NadCon/alaska.las"), true);
  auto ntv2 = std::make_unique<CNTv2Shift>();
  ntv2->SetGridFileName("Shift/BETA2007.gsb");
  sCase cases[] = {{"NADCON without a grid", std::move(nadcon), "conus"},
                   {"NADCON with an unusable grid", std::move(unusable), "NadCon/alaska.las"},
                   {"NTv2 without a grid", std::move(ntv2), "Shift/BETA2007.gsb"}};
  for (sCase& c : cases) {
    SCOPED_TRACE(c.label);
    // The recorder is shared by the three cases, so it is emptied to count the messages of one at
    // a time.
    ui.Clear();
    c.shift->SetEllipsoids(&clarke, &grs);
    c.shift->SetShiftId(2);
    c.shift->SetParameters(block);
    EXPECT_TRUE(c.shift->IsReady());
    // Asked twice on purpose: together with the conversion below, this must still produce a single
    // warning.
    EXPECT_TRUE(c.shift->IsReady());
    sGeographicPoint out;
    ASSERT_TRUE(c.shift->ShiftGeographic(in, out));
    EXPECT_DOUBLE_EQ(out.lat, expected.lat);
    EXPECT_DOUBLE_EQ(out.lon, expected.lon);
    EXPECT_DOUBLE_EQ(out.h, expected.h);
    const auto shown = ui.Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, Vyk::Ui::MessageKind::Warning);
    EXPECT_NE(shown[0].text.find(c.file), std::string::npos) << shown[0].text;
  }
}

class CFakeNTv2 : public INTv2Grid {
 public:
  CFakeNTv2(double sourceA, double targetA) : m_sourceA(sourceA), m_targetA(targetA) {}
  int Type() const override { return 12; }
  bool Forward(double& lat, double& lon) const override {
    lat += 1e-6;
    lon += 2e-6;
    return true;
  }
  bool Inverse(double& lat, double& lon) const override {
    lat -= 1e-6;
    lon -= 2e-6;
    return true;
  }
  // Goes by the semi-major axis alone, within a millimetre; the name and the third argument are
  // ignored.
  bool SourceEllipsoidIs(const std::string&, double a, double) const override { return std::fabs(a - m_sourceA) < 1e-3; }
  bool TargetEllipsoidIs(const std::string&, double a, double) const override { return std::fabs(a - m_targetA) < 1e-3; }
  std::string FileName() const override { return "Shift/fake.gsb"; }
  std::unique_ptr<INTv2Grid> Clone() const override { return std::make_unique<CFakeNTv2>(*this); }

 private:
  double m_sourceA, m_targetA;
};

TEST_F(GridShifts, NTv2FindsWhichSideTheGridStartsFrom) {
  const sEllipsoid bessel = Make("Bessel 1841", 6377397.155, 299.1528128);
  struct sCase {
    const char* label;
    const sEllipsoid* source;
    const sEllipsoid* target;
    double expectForward;
  } cases[] = {{"grid from the source", &bessel, &grs, 1e-6}, {"grid from the target", &grs, &bessel, -1e-6}};
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.label);
    CNTv2Shift shift;
    shift.SetEllipsoids(c.source, c.target);
    // The grid runs from Bessel 1841 to GRS 1980. When the shift starts from GRS 1980, it has to
    // find the match on its target side and run the grid backwards, which gives -1e-6.
    shift.SetNTv2Grid(std::make_unique<CFakeNTv2>(6377397.155, 6378137.0));
    ASSERT_TRUE(shift.IsReady());
    sGeographicPoint in{0.9, 0.2, 5.0, c.source}, out;
    ASSERT_TRUE(shift.ShiftGeographic(in, out));
    EXPECT_NEAR(out.lat - in.lat, c.expectForward, 1e-15);
    EXPECT_EQ(out.ellipsoid, c.target);
  }
  // A grid between two other ellipsoids is not used.
  CNTv2Shift stranger;
  stranger.SetEllipsoids(&clarke, &grs);
  // The grid ends on an ellipsoid with a = 6378388, which is on neither side of this shift, and
  // its Bessel start matches neither side as well.
  stranger.SetNTv2Grid(std::make_unique<CFakeNTv2>(6377397.155, 6378388.0));
  EXPECT_TRUE(stranger.IsReady());
  EXPECT_FALSE(stranger.HasGrid());
  EXPECT_EQ(ui.Messages().size(), 1u);
}

// A projection that scales radians to metres, and a grid pair that adds fixed corrections.
class CScaleProjection : public IShiftProjection {
 public:
  // The offset sets two projections apart, so a result shows whether the right one was used in
  // each direction.
  explicit CScaleProjection(double offset) : m_offset(offset) {}
  bool Forward(double lat, double lon, double& e, double& n) const override {
    e = lon * 1e7 + m_offset;
    n = lat * 1e7;
    return true;
  }
  bool Inverse(double e, double n, double& lat, double& lon) const override {
    lon = (e - m_offset) / 1e7;
    lat = n / 1e7;
    return true;
  }

 private:
  double m_offset;
};

class CAddGrid : public IPlanarShiftGrid {
 public:
  int State() const override { return 6; }
  // Works on projected coordinates in metres, not on radians like the fake grids above.
  bool Forward(double& x, double& y) const override {
    x += 100.0;
    y -= 50.0;
    return true;
  }
  bool Inverse(double& x, double& y) const override {
    x -= 100.0;
    y += 50.0;
    return true;
  }
  std::string FileName() const override { return "Shift/OSTN02E.BIN"; }
  std::unique_ptr<IPlanarShiftGrid> Clone() const override { return std::make_unique<CAddGrid>(*this); }
};

TEST_F(GridShifts, OSTN02ProjectsShiftsAndProjectsBack) {
  const sEllipsoid airy = Make("Airy 1830", 6377563.396, 299.3249646);
  COSTN02Shift shift;
  EXPECT_EQ(shift.Kind(), CDatumShift::KindNationalGrid);
  shift.SetEllipsoids(&airy, &grs);
  shift.SetParameters(sTransformationBlock{});
  // The providers make the two national grids and read the grids from the folder.
  std::string eastFile;
  // The providers apply to the whole process. The first gives Airy an offset of 1 and other
  // ellipsoids none; the second records the file name it is asked for.
  SetOSTN02Providers({[](const sEllipsoid& e) { return std::make_unique<CScaleProjection>(e.IsAiry1830() ? 1.0 : 0.0); },
                      [&](const std::string& east, const std::string&) -> std::unique_ptr<IPlanarShiftGrid> {
                        eastFile = east;
                        return std::make_unique<CAddGrid>();
                      }});
  EXPECT_EQ(shift.SetDataFolder("/data/Shift"), 1);
  // The grids were fetched during SetDataFolder, so the providers can go now. They must, because
  // one holds a reference to the local eastFile, and the shift without grids below relies on there
  // being none.
  SetOSTN02Providers({});
  EXPECT_EQ(eastFile, "/data/Shift/OSTN02E.BIN");
  ASSERT_TRUE(shift.IsReady());

  // From ETRS89 (the target here): project, add the corrections, project back on Airy.
  sGeographicPoint in{0.9, -0.03, 20.0, &grs}, out, back;
  ASSERT_TRUE(shift.ShiftGeographic(in, out));
  EXPECT_EQ(out.ellipsoid, &airy);
  // Worked through: -0.03 * 1e7 = -300000 on the ETRS89 grid, plus 100 is -299900, and taking off
  // the Airy offset of 1 gives -299901, or -0.0299901 radians. For the latitude, 9000000 - 50
  // gives 0.899995.
  EXPECT_NEAR(out.lon, (in.lon * 1e7 + 100.0 - 1.0) / 1e7, 1e-15);
  EXPECT_NEAR(out.lat, (in.lat * 1e7 - 50.0) / 1e7, 1e-15);
  EXPECT_EQ(out.h, 20.0);
  ASSERT_TRUE(shift.ShiftGeographic(out, back));
  EXPECT_NEAR(back.lat, in.lat, 1e-15);
  EXPECT_NEAR(back.lon, in.lon, 1e-15);
  double e = 1000, n = 2000;
  // Takes grid coordinates directly and applies the correction without any projection: 1000
  // becomes 1100.
  EXPECT_EQ(shift.GridShiftForward(e, n), 1);
  EXPECT_EQ(e, 1100.0);
  EXPECT_TRUE(ui.Messages().empty());

  // Without grids: the block's parameters, one warning naming the grid file.
  COSTN02Shift bare;
  bare.SetEllipsoids(&grs, &airy);
  sTransformationBlock block;
  block.dX = -446.448;
  block.dY = 125.157;
  block.dZ = -542.06;
  bare.SetParameters(block);
  // With no providers set nothing can be read, so the result is 0. The folder is still remembered,
  // as the warning names the file in it.
  EXPECT_EQ(bare.SetDataFolder("/nowhere"), 0);
  EXPECT_TRUE(bare.IsReady());
  bare.IsReady();
  CDatumShift helmert;
  helmert.SetEllipsoids(&grs, &airy);
  helmert.SetParameters(block);
  sGeographicPoint h, expected;
  helmert.ShiftGeographic(in, expected);
  ASSERT_TRUE(bare.ShiftGeographic(in, h));
  EXPECT_DOUBLE_EQ(h.lat, expected.lat);
  EXPECT_DOUBLE_EQ(h.h, expected.h);
  double e2 = 5, n2 = 5;
  // Without grids there is no fallback for plain grid coordinates; the call reports 0.
  EXPECT_EQ(bare.GridShiftForward(e2, n2), 0);
  const auto shown = ui.Messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].text.find("/nowhere/OSTN02E.BIN"), std::string::npos) << shown[0].text;
}

}  // namespace
