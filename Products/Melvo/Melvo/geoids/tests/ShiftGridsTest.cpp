// The grids that shift catalogue entries attach: NADCON pairs (hand-made from the format),
// paired ".bin" grids, the NTv2 holder on proj-data's BETA2007.gsb against PROJ's hgridshift,
// the epoch update of Helmert parameters, the attach functions and the datum-shift factory.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>

#include "DatumShiftFactory.h"
#include "GridDatumShifts.h"
#include "GeoidTestSupport.h"
#include "ShiftGrids.h"
#include "ShiftList.h"
#include "CctRunner.h"

using Vyk::Geoid::Test::CBytes;
using Vyk::Geoid::Test::CDataFolder;

namespace {

// Radians per degree. The NADCON and NTv2 grids take and return radians, so the tests multiply on
// the way in and divide before comparing.
constexpr double kDeg = 0.017453292519943295;

// A NADCON file: 24 columns from -100 east by 0.25, 3 rows from 40 north by 0.25; records of
// 25 words, the header in the first; values by f(column, row) in arc-seconds.
void WriteNadCon(const std::string& path, float dx, const std::function<float(int, int)>& f) {
  // A record is one word longer than the number of columns, because each row starts with an extra
  // word; the header is padded to that same length. Changing nc therefore changes the record
  // length too.
  const int nc = 24, nr = 3;
  CBytes b;
  // Replacing ten characters by ten keeps the title at 56 bytes. With the 8-byte mark, three
  // integers and five floats the header comes to 96 bytes, and the loop below fills it up to 100.
  b.Text(std::string(56, ' ').replace(0, 10, "TEST GRID ")).Text("NADCON  ");
  b.Put<int32_t>(nc).Put<int32_t>(nr).Put<int32_t>(1).Put(-100.0f).Put(dx).Put(40.0f).Put(0.25f).Put(0.0f);
  while (b.Bytes().size() < (nc + 1) * 4u) b.Put<uint8_t>(0);
  // Rows run from south to north, each led by an integer 0 that is not a shift. Three rows and the
  // header make a file of 400 bytes.
  for (int r = 0; r < nr; ++r) {
    b.Put<int32_t>(0);
    for (int c = 0; c < nc; ++c) b.Put(f(c, r));
  }
  b.Write(path);
}

// Linear in column and row, so bilinear interpolation must return the formula's value at
// fractional positions as well.
float LatShift(int c, int r) { return 1.0f + 0.1f * c + 0.05f * r; }
// A positive value moves a point west, so Forward subtracts it from the longitude.
float LonShift(int c, int r) { return 2.0f + 0.2f * r - 0.01f * c; }

class NadConTest : public ::testing::Test {
 protected:
  // The folder has to exist before the files are written. m_data is built before SetUp runs, so
  // VYK_DATA_DIR already points to it when a grid looks for its pair.
  void SetUp() override {
    std::filesystem::create_directories(m_data.Path() + "/NadCon");
    WriteNadCon(m_data.Path() + "/NadCon/test.las", 0.25f, LatShift);
    WriteNadCon(m_data.Path() + "/NadCon/test.los", 0.25f, LonShift);
  }
  CDataFolder m_data;
};

TEST_F(NadConTest, BilinearShiftInsideTheGrid) {
  // State repeats the type passed in, here 2, when both files were read, and is -1 otherwise.
  NadConGrid grid("test", 2);
  ASSERT_EQ(grid.State(), 2) << grid.Error();
  double lat = 40.3 * kDeg, lon = -99.4 * kDeg;
  ASSERT_TRUE(grid.Forward(lat, lon));
  // Column 2.4, row 1.2: the shifts are linear in both.
  const double dLat = 1.0 + 0.1 * 2.4 + 0.05 * 1.2, dLon = 2.0 + 0.2 * 1.2 - 0.01 * 2.4;
  // The files hold 32-bit floats: 1e-10 degree.
  EXPECT_NEAR(lat / kDeg, 40.3 + dLat / 3600, 1e-10);
  // The formula gives 1.3 arc-seconds for latitude and 2.216 for longitude; the latter is taken
  // off because it counts westward.
  EXPECT_NEAR(lon / kDeg, -99.4 - dLon / 3600, 1e-10);
  // Starts from the shifted point left in lat and lon by Forward, so it checks the full round
  // trip.
  ASSERT_TRUE(grid.Inverse(lat, lon));
  EXPECT_NEAR(lat / kDeg, 40.3, 1e-10);
  EXPECT_NEAR(lon / kDeg, -99.4, 1e-10);
  // 360 degrees further east is the same place.
  double lat2 = 40.3 * kDeg, lon2 = (360 - 99.4) * kDeg;
  // 260.6 degrees east is accepted, and the result comes back in the grid's own range, near -99.4,
  // rather than near 260.6.
  ASSERT_TRUE(grid.Forward(lat2, lon2));
  EXPECT_NEAR(lon2 / kDeg, -99.4 - dLon / 3600, 1e-10);
}

TEST_F(NadConTest, EdgesSnapWithinAHundredthOfACell) {
  // Covers two things at once: a backslash in the catalogue name, and a name that must not get the
  // folder put in front a second time.
  NadConGrid grid("NadCon\\test", 3);  // the folder already named
  ASSERT_EQ(grid.State(), 3) << grid.Error();
  const double inside = -100 + 1e-6;
  double lat = 40.3 * kDeg, lon = inside * kDeg;
  ASSERT_TRUE(grid.Forward(lat, lon));
  // 0.005 of a cell is 0.00125 degree west of the grid. Both results agree with those of the point
  // just inside, longitude included, so the snapped position replaces the given one before the
  // shift is added.
  double lat2 = 40.3 * kDeg, lon2 = (-100 - 0.005 * 0.25) * kDeg;
  ASSERT_TRUE(grid.Forward(lat2, lon2));
  EXPECT_DOUBLE_EQ(lat2, lat);
  EXPECT_DOUBLE_EQ(lon2, lon);
  double lat3 = 40.3 * kDeg, lon3 = (-100 - 0.02 * 0.25) * kDeg;
  const double before = lon3;
  // 0.02 of a cell is beyond the tolerance. A refused point must come back untouched, since
  // callers get their coordinates changed in place.
  EXPECT_FALSE(grid.Forward(lat3, lon3));
  EXPECT_EQ(lon3, before);
  double north = (40.5 + 0.001) * kDeg, east = -99 * kDeg;
  EXPECT_TRUE(grid.Forward(north, east));  // 0.004 cell north of the last row
}

TEST_F(NadConTest, DifferingHeadersAndShortFilesLeaveTheGridUnusable) {
  WriteNadCon(m_data.Path() + "/NadCon/odd.las", 0.25f, LatShift);
  // Only the column spacing differs between the two files, which is enough to reject the pair; the
  // error names the second file as the one that does not match.
  WriteNadCon(m_data.Path() + "/NadCon/odd.los", 0.3f, LonShift);
  NadConGrid odd("odd", 2);
  EXPECT_EQ(odd.State(), -1);
  EXPECT_NE(odd.Error().find("odd.los"), std::string::npos);
  // In radians this is about 40.1 north and 97.4 west, inside the grid, so the refusal comes from
  // the unusable state and not from the position.
  double lat = 0.7, lon = -1.7;
  EXPECT_FALSE(odd.Forward(lat, lon));
  EXPECT_EQ(lat, 0.7);
  EXPECT_EQ(NadConGrid("missing", 2).State(), -1);
  auto bytes = Vyk::Test::ReadBytes(m_data.Path() + "/NadCon/test.los");
  // An empty file, one cut inside the header, one with the header but without its padding, and one
  // a single byte short of complete.
  for (std::size_t size : {std::size_t(0), std::size_t(50), std::size_t(96), bytes.size() - 1}) {
    Vyk::Test::WriteBytes(m_data.Path() + "/NadCon/cut.las", std::vector<uint8_t>(bytes.begin(), bytes.begin() + size));
    // The second file stays complete and both come from the same bytes, so the headers agree and
    // the cut in the first file alone causes the failure.
    Vyk::Test::WriteBytes(m_data.Path() + "/NadCon/cut.los", bytes);
    EXPECT_EQ(NadConGrid("cut", 2).State(), -1) << size;
  }
}

TEST(ShiftGridPath, SubstringRule) {
  CDataFolder data;
  // A bare name gets both the folder and the extension.
  EXPECT_EQ(ShiftGridPath("grid", "NadCon", ".las"), data.Path() + "/NadCon/grid.las");
  // The folder is not added when its name occurs anywhere in the given path, even as part of a
  // longer one; backslashes become slashes.
  EXPECT_EQ(ShiftGridPath("MyNadConGrids\\grid", "NadCon", ".las"), data.Path() + "/MyNadConGrids/grid.las");
  // The extension follows the same rule without regard to case: ".LASer" contains ".las", so
  // nothing is appended.
  EXPECT_EQ(ShiftGridPath("grid.LASer", "NadCon", ".las"), data.Path() + "/NadCon/grid.LASer");
  EXPECT_EQ(ShiftGridPath("BETA2007", "Shift", ".gsb"), data.Path() + "/Shift/BETA2007.gsb");
  // Names on disk are found whatever case the catalogue writes them in.
  std::filesystem::create_directories(data.Path() + "/NadCon");
  // The content does not matter; the file only has to exist, because the spelling on disk is what
  // the function must return.
  Vyk::Test::WriteText(data.Path() + "/NadCon/Conus.LAS", "x");
  EXPECT_EQ(ShiftGridPath("NADCON\\conus", "NadCon", ".las"), data.Path() + "/NadCon/Conus.LAS");
}

// ---- ".bin" pairs ----

// 3 x 3 nodes over 0..1000 in both directions; the default order stores columns from the east.
void WriteBin(const std::string& path, bool rowsFromNorth, const std::function<float(int, int)>& f) {
  // In both layouts f gets the column counted from the west and the row counted from the south;
  // only the order of writing differs. The same function must therefore give the same shifts
  // whichever way the file is stored.
  CBytes b;
  b.Put(0.0f).Put(1000.0f).Put(500.0f).Put(0.0f).Put(1000.0f).Put(500.0f);
  if (rowsFromNorth) {
    // Northern row first, each row from west to east.
    for (int r = 2; r >= 0; --r)
      for (int c = 0; c < 3; ++c) b.Put(f(c, r));
  } else {
    // Eastern column first, each column from south to north.
    for (int c = 2; c >= 0; --c)
      for (int r = 0; r < 3; ++r) b.Put(f(c, r));
  }
  b.Write(path);
}

TEST(BinGridPair, BilinearNodesAndInverse) {
  CDataFolder data;
  for (bool ostn : {false, true}) {
    SCOPED_TRACE(ostn ? "rows from the north" : "columns from the east");
    WriteBin(data.Shift("gx.bin"), ostn, [](int c, int r) { return 10.0f + c + 0.5f * r; });
    WriteBin(data.Shift("gy.bin"), ostn, [](int c, int r) { return -20.0f + 2.0f * r; });
    // The last argument tells the grid how its nodes are stored: 6 for rows from the north, 0 for
    // the default order. State returns it again once both files are read.
    BinGridPair grid("gx", "gy", ostn ? 6 : 0);
    ASSERT_EQ(grid.State(), ostn ? 6 : 0) << grid.Error();
    double x = 250, y = 750;
    ASSERT_TRUE(grid.Forward(x, y));
    // x = 250 is column 0.5 and y = 750 is row 1.5, so the shifts are 10 + 0.5 + 0.75 = 11.25 and
    // -20 + 3 = -17.
    EXPECT_NEAR(x, 250 + 10 + 0.5 + 0.5 * 1.5, 1e-9);
    EXPECT_NEAR(y, 750 - 20 + 2 * 1.5, 1e-9);
    // Exactly on a node of the northern edge, which still belongs to the grid: column 1, row 2
    // shifts x by 10 + 1 + 1 = 12.
    double nx = 500, ny = 1000;
    ASSERT_TRUE(grid.Forward(nx, ny));
    EXPECT_NEAR(nx, 500 + 11 + 1, 1e-9);
    ASSERT_TRUE(grid.Inverse(x, y));
    // The tolerance is much wider than for Forward, as the inverse is found by repeated
    // approximation.
    EXPECT_NEAR(x, 250, 0.002);
    EXPECT_NEAR(y, 750, 0.002);
    // Half a unit is only 0.001 of a cell, yet the point is refused: these grids do not snap at
    // the edge as the NADCON ones do.
    double ox = 1000.5, oy = 10;
    EXPECT_FALSE(grid.Forward(ox, oy));
    EXPECT_EQ(ox, 1000.5);
  }
}

TEST(BinGridPair, NullCornersAndDivergingInverse) {
  CDataFolder data;
  // Only the north-east node is null. The point 900, 900 needs it as a corner and fails, while
  // 100, 100 lies in the opposite cell and is shifted normally.
  WriteBin(data.Shift("nx.bin"), false, [](int c, int r) { return c == 2 && r == 2 ? -999.0f : 1.0f; });
  WriteBin(data.Shift("ny.bin"), false, [](int, int) { return 1.0f; });
  BinGridPair nulls("nx", "ny", 0);
  double x = 900, y = 900;
  EXPECT_FALSE(nulls.Forward(x, y));
  x = 100, y = 100;
  EXPECT_TRUE(nulls.Forward(x, y));
  // Shifts of -2 x: the fixed point runs away; bounded, false, unchanged.
  WriteBin(data.Shift("dx.bin"), false, [](int c, int) { return -2.0f * 500 * c; });
  WriteBin(data.Shift("dy.bin"), false, [](int, int) { return 0.0f; });
  BinGridPair diverging("dx", "dy", 0);
  // These shifts turn x into -x, so the point that leads to 400 would be -400, outside the grid:
  // no valid answer exists and the search has to give up by itself.
  double px = 400, py = 500;
  EXPECT_FALSE(diverging.Inverse(px, py));
  EXPECT_EQ(px, 400);
  EXPECT_EQ(NadConGrid("none", 2).State(), -1);
  EXPECT_EQ(BinGridPair("nx", "missing", 6).State(), -1);
}

// ---- NTv2 ----

TEST(NTv2Holder, Beta2007EqualsHgridshift) {
  const std::string beta = "/usr/share/proj/BETA2007.gsb";
  // The test needs both the published grid and PROJ's program; where either is absent it is
  // skipped, not failed.
  if (!std::filesystem::exists(beta)) GTEST_SKIP() << "proj-data's BETA2007.gsb is not installed";
  if (!Vyk::Test::CCct::Available()) GTEST_SKIP() << Vyk::Test::CCct::kMissing;
  CDataFolder data;
  // The holder looks in the data folder's Shift directory, so the installed grid is linked there
  // instead of being copied.
  std::filesystem::create_symlink(beta, data.Shift("BETA2007.gsb"));
  NTv2Holder holder("BETA2007");
  ASSERT_EQ(holder.Type(), 12) << holder.Error();
  // The check takes name, semi-major and semi-minor axis. Source and target must not be
  // interchangeable, which the third check shows by asking for the target's ellipsoid as the
  // source.
  EXPECT_TRUE(holder.SourceEllipsoidIs("Bessel 1841", 6377397.155, 6356078.962818189));
  EXPECT_TRUE(holder.TargetEllipsoidIs("GRS 1980", 6378137.0, 6356752.314140356));
  EXPECT_FALSE(holder.SourceEllipsoidIs("GRS 1980", 6378137.0, 6356752.314140356));
  // A fixed seed gives the same points on each run, so a failing index can be reproduced.
  std::mt19937 random(40);
  std::uniform_real_distribution<double> lon(6.0, 15.0), lat(47.3, 55.0);
  std::vector<Vyk::Test::CCct::Point> points;
  // PROJ's points are longitude first and in degrees, while the holder takes latitude first and in
  // radians; the loop below swaps and converts.
  for (int k = 0; k < 100; ++k) points.push_back({lon(random), lat(random), 0, 0});
  const auto forward = Vyk::Test::CCct::Run("+proj=hgridshift +grids=BETA2007.gsb", points);
  // The final true runs the same shift backwards, for comparison with Inverse.
  const auto inverse = Vyk::Test::CCct::Run("+proj=hgridshift +grids=BETA2007.gsb", points, true);
  ASSERT_TRUE(forward && inverse);
  for (std::size_t k = 0; k < points.size(); ++k) {
    SCOPED_TRACE(k);
    double la = points[k][1] * kDeg, lo = points[k][0] * kDeg;
    ASSERT_TRUE(holder.Forward(la, lo));
    // 1e-9 degree is about a tenth of a millimetre on the ground.
    EXPECT_NEAR(lo / kDeg, (*forward)[k][0], 1e-9);
    EXPECT_NEAR(la / kDeg, (*forward)[k][1], 1e-9);
    // Forward changed la and lo in place, so the original point is set again; the inverse is
    // compared with PROJ on that point, not as a round trip.
    la = points[k][1] * kDeg, lo = points[k][0] * kDeg;
    ASSERT_TRUE(holder.Inverse(la, lo));
    EXPECT_NEAR(lo / kDeg, (*inverse)[k][0], 1e-9);
    EXPECT_NEAR(la / kDeg, (*inverse)[k][1], 1e-9);
  }
  double la = 30 * kDeg, lo = 10 * kDeg;
  EXPECT_FALSE(holder.Forward(la, lo));
  EXPECT_EQ(la, 30 * kDeg);
  // A clone has to shift points by itself, with the grid data at hand.
  auto copy = holder.Clone();
  la = 50 * kDeg, lo = 10 * kDeg;
  EXPECT_TRUE(copy->Forward(la, lo));
  EXPECT_EQ(NTv2Holder("missing").Type(), -1);
}

// ---- Epochs ----

TEST(UpdateParametersToEpoch, ModesAndFailures) {
  const std::array<double, 7> start = {1, 2, 3, 4, 5, 6, 7};
  const std::array<double, 7> rates = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7};
  auto p = start;
  // Result 3 means that the epochs were refused and the parameters left alone: here a year before
  // 1900, then two equal epochs, then 1900 as the later epochs in mode 2.
  EXPECT_EQ(UpdateParametersToEpoch(p, rates, 1, 1899, 2020, 0), 3);
  EXPECT_EQ(p, start);
  EXPECT_EQ(UpdateParametersToEpoch(p, rates, 1, 2010, 2010, 0), 3);
  EXPECT_EQ(UpdateParametersToEpoch(p, rates, 2, 2010, 1900, 1900), 3);
  EXPECT_EQ(p, start);
  // Mode 0 changes nothing and returns 0, while an unknown mode such as 7 changes nothing and
  // returns its own number.
  EXPECT_EQ(UpdateParametersToEpoch(p, rates, 0, 2010, 2020, 0), 0);
  EXPECT_EQ(UpdateParametersToEpoch(p, rates, 7, 2010, 2020, 0), 7);
  EXPECT_EQ(p, start);
  // Mode 1 uses the first two epochs and ignores 2030: ten years at 0.1 take the first parameter
  // from 1 to 2.
  EXPECT_EQ(UpdateParametersToEpoch(p, rates, 1, 2010, 2020, 2030), 0);
  EXPECT_NEAR(p[0], 2.0, 1e-12);
  p = start;
  // Mode 2 counts to the third epoch instead: 20 years at 0.7 add 14 to the last parameter.
  EXPECT_EQ(UpdateParametersToEpoch(p, rates, 2, 2010, 2020, 2030), 0);
  EXPECT_NEAR(p[6], 7 + 20 * 0.7, 1e-12);
  p = start;
  // With a third epoch of 0, mode 2 falls back on the second: five years at 0.2 take 2 to 3.
  EXPECT_EQ(UpdateParametersToEpoch(p, rates, 2, 2010, 2015, 0), 0);
  EXPECT_NEAR(p[1], 3.0, 1e-12);
}

// ---- Attach functions and the factory ----

class FactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The third field is the shift type, the fourth and fifth are spheroid numbers from
    // SPHEROID.DAT, and the sixth is the grid name. Entries 502 to 504 share one NADCON pair but
    // differ in type or spheroid.
    Vyk::Test::WriteText(m_data.Path() + "/SHIFTS.DAT",
                         "V1\n"
                         "500,A,12,7,4,BETA2007,DHDN to ETRS89 (BETA2007),0\n"
                         "501,A,8900,7,0,,Paris,2.201395\n"
                         "502,A,3,7,0,test,Test HARN,0\n"
                         "503,A,2,7,4,test,Test NADCON,0\n"
                         "504,A,3,9,0,test,Other spheroid,0\n");
    Vyk::Test::WriteText(m_data.Path() + "/SPHEROID.DAT",
                         "V1\n7*Bessel 1841*6377397.155*299.1528128\n4*GRS 1980*6378137*298.257222101\n"
                         "9*Clarke 1866*6378206.4*294.9786982\n");
    std::filesystem::create_directories(m_data.Path() + "/NadCon");
    WriteNadCon(m_data.Path() + "/NadCon/test.las", 0.25f, LatShift);
    WriteNadCon(m_data.Path() + "/NadCon/test.los", 0.25f, LonShift);
    // With empty paths both lists come from the data folder, where the two files have just been
    // written.
    SetShiftsFilePath({});
    SetSpheroidFilePath({});
    m_bessel.InitFromFlattening("Bessel 1841", 6377397.155, 299.1528128, 1);
    m_grs80.InitFromFlattening("GRS 1980", 6378137, 298.257222101, 1);
  }
  CDataFolder m_data;
  sEllipsoid m_bessel, m_grs80;
};

TEST_F(FactoryTest, AttachFunctions) {
  EXPECT_TRUE(AttachPrimeMeridian(501, &m_bessel));
  ASSERT_TRUE(m_bessel.prime_meridian);
  // The entry's 2.201395 is packed degrees, minutes and seconds: 2 degrees, 20 minutes, 13.95
  // seconds, or about 2.3372 degrees. Read as a decimal it would be wrong by more than a tenth of
  // a degree.
  EXPECT_NEAR(m_bessel.prime_meridian->longitude / kDeg, 2 + 20 / 60.0 + 13.95 / 3600, 1e-9);
  EXPECT_EQ(m_bessel.prime_meridian->name, "Paris");
  EXPECT_NEAR(add_prime_meridian(*m_bessel.prime_meridian, 0.1), 0.1 + m_bessel.prime_meridian->longitude, 1e-15);
  // Entry 500 exists, but its type is 12, and only type 8900 carries a prime meridian.
  EXPECT_FALSE(AttachPrimeMeridian(500, &m_grs80));

  // Axis and inverse flattening are those of spheroid 7, which entry 502 names, so the grid is
  // attached and takes the entry's type as its state.
  EXPECT_TRUE(AttachShiftGrid(502, 6377397.155, 299.1528128, nullptr, &m_bessel));
  ASSERT_TRUE(m_bessel.shift_grid);
  EXPECT_EQ(m_bessel.shift_grid->State(), 3);
  // Another spheroid than the entry's: true, nothing attached.
  EXPECT_TRUE(AttachShiftGrid(504, 6378137, 298.257222101, nullptr, &m_grs80));
  EXPECT_FALSE(m_grs80.shift_grid);
  EXPECT_FALSE(AttachShiftGrid(599, 6378137, 298.257222101, nullptr, &m_grs80));  // no entry
  EXPECT_FALSE(AttachShiftGrid(502, 6378000, 297, nullptr, &m_grs80));            // no spheroid
  EXPECT_FALSE(AttachShiftGrid(502, 6377397.155, 299.1528128, nullptr, nullptr)); // no target
  EXPECT_FALSE(AttachShiftGrid(501, 6377397.155, 299.1528128, nullptr, &m_bessel));  // type 8900
  CNTv2Shift ntv2;
  // This fixture puts no BETA2007.gsb into the folder, so true alone does not prove that a grid
  // was read; HasGrid is the check for that.
  EXPECT_TRUE(AttachNTv2Grid(500, &ntv2));
  EXPECT_FALSE(AttachNTv2Grid(502, &ntv2));
}

TEST_F(FactoryTest, ShiftOfEachType) {
  sTransformationBlock block;
  sDatumShiftSetup setup;
  setup.source = &m_bessel;
  setup.target = &m_grs80;
  struct sCase {
    int type;
    const char* className;
  };
  for (const sCase& c : {sCase{0, "CDatumShift"}, sCase{8900, "CDatumShift"}, sCase{1, "CED50WGS84Sea"},
                         sCase{2, "CNadConShift"}, sCase{3, "CNadConShift"}, sCase{6, "COSTN02Shift"},
                         sCase{7, "COSIOSNIShift"}, sCase{11, "CMolodensky"}, sCase{12, "CNTv2Shift"}}) {
    // Only types 12 and 2 get a real entry. The others, type 3 included, are created with shift
    // number 0, so the class depends on the type and not on finding an entry.
    block.shiftNumber = c.type == 12 ? 500 : c.type == 2 ? 503 : 0;
    const auto shift = CreateDatumShift(block, c.type, setup);
    ASSERT_TRUE(shift) << c.type;
    EXPECT_STREQ(shift->ClassName(), c.className);
    // The shift keeps the caller's pointer, so the ellipsoids must live at least as long as the
    // shift.
    EXPECT_EQ(shift->Source(), &m_bessel);
  }
  EXPECT_EQ(CreateDatumShift(block, 13, setup), nullptr);

  // Parameters, convention and rotation centre reach the shift.
  block = {};
  block.dX = 565.4;
  block.rotationConvention = 1;
  block.scalePpm = 4;
  setup.centreMode = 1;
  setup.centre[0] = 3900000;
  const auto helmert = CreateDatumShift(block, 0, setup);
  EXPECT_EQ(helmert->RotationConvention(), 1);
  // Parts per million become a multiplier: 4 gives 1 + 4e-6.
  EXPECT_NEAR(helmert->Scale(), 1.000004, 1e-15);
  EXPECT_EQ(helmert->CentreMode(), 1);
  // A convention outside the known values falls back to 0 rather than making the factory fail.
  block.rotationConvention = 5;
  EXPECT_EQ(CreateDatumShift(block, 0, setup)->RotationConvention(), 0);

  // A type-2 shift gets its grid for the ellipsoid the entry names (Bessel, the source).
  block = {};
  block.shiftNumber = 503;
  const auto nadcon = CreateDatumShift(block, 2, setup);
  // The cast relies on type 2 giving a CNadConShift, which the loop above has checked by class
  // name.
  EXPECT_TRUE(static_cast<CNadConShift*>(nadcon.get())->HasGrid());
}

TEST_F(FactoryTest, NTv2ShiftThroughTheFactory) {
  const std::string beta = "/usr/share/proj/BETA2007.gsb";
  if (!std::filesystem::exists(beta)) GTEST_SKIP() << "proj-data's BETA2007.gsb is not installed";
  std::filesystem::create_symlink(beta, m_data.Shift("BETA2007.gsb"));
  sTransformationBlock block;
  block.shiftNumber = 500;
  sDatumShiftSetup setup;
  setup.source = &m_bessel;
  setup.target = &m_grs80;
  const auto shift = CreateDatumShift(block, 12, setup);
  ASSERT_TRUE(shift);
  auto* ntv2 = static_cast<CNTv2Shift*>(shift.get());
  EXPECT_TRUE(ntv2->HasGrid());
  // Latitude comes first, in radians, then longitude, height and the ellipsoid the point refers
  // to.
  sGeographicPoint in{50 * kDeg, 10 * kDeg, 0, &m_bessel}, out;
  ASSERT_TRUE(shift->ShiftGeographic(in, out));
  // PROJ's hgridshift at 10 E, 50 N: 9.998811456 E, 49.998857303 N.
  EXPECT_NEAR(out.lon / kDeg, 9.998811456, 5e-10);
  EXPECT_NEAR(out.lat / kDeg, 49.998857303, 5e-10);
  // The result must carry the target ellipsoid, or a later step would read the coordinates on the
  // wrong one.
  EXPECT_EQ(out.ellipsoid, &m_grs80);
}

}  // namespace
