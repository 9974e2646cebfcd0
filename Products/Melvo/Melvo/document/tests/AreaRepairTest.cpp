// Area repair: cell geometry from radius and accuracy, the weighted means of the methods with
// and without density weighting, the radius boundary, untouched soundings, the cell file's
// life and the cache that spills cells to the file.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <vector>

#include "AreaRepair.h"
#include "DocumentTestSupport.h"
#include "TempFolder.h"
#include "TestNames.h"
#include "ZLD.h"
#include "ZLDIterator.h"

using namespace Vyk;
using namespace VYK::ZLD2;

namespace {

struct GeometryCase {
  double radius;
  int accuracy;
  double cell;
  int halfWindow;
};

void PrintTo(const GeometryCase& c, std::ostream* os) { *os << "radius " << c.radius << ", accuracy " << c.accuracy; }

class AreaRepairGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(AreaRepairGeometry, CellSizeAndHalfWindow) {
  const GeometryCase& c = GetParam();
  double cell = 0;
  int n = 0;
  CAreaRepair::CellGeometry(c.radius, c.accuracy, cell, n);
  EXPECT_DOUBLE_EQ(cell, c.cell);
  EXPECT_EQ(n, c.halfWindow);
}

INSTANTIATE_TEST_SUITE_P(Table, AreaRepairGeometry,
                         ::testing::Values(GeometryCase{9.9, 0, 0.75, 13},   // trunc(13.2 + 0.5)
                                           GeometryCase{1.0, 4, 0.25, 4},
                                           GeometryCase{5.0, 2, 0.45, 11},   // trunc(11.11 + 0.5)
                                           GeometryCase{10.0, 0, 4.0, 3},    // trunc(2.5 + 0.5)
                                           GeometryCase{29.9, 3, 1.0, 30},
                                           GeometryCase{30.0, 0, 3.0, 10},
                                           GeometryCase{30.0, 4, 0.4, 75},
                                           GeometryCase{100.0, 2, 100.0 / 38, 38}),
                         [](const auto& info) {
                           const long dm = std::lround(info.param.radius * 10);
                           return "radius_" + std::to_string(dm / 10) + "_" + std::to_string(dm % 10) + "_accuracy_" +
                                  std::to_string(info.param.accuracy);
                         });

// A small survey: soundings at the given positions and heights, written and reopened.
struct Survey {
  Vyk::Test::CTempFolder folder;
  CZLD model;
  std::string path = folder.File("repair.zld");

  void Build(const std::vector<std::array<double, 4>>& soundings) {  // x, y, z, flags
    ASSERT_TRUE(model.Create(path));
    for (const auto& s : soundings) ASSERT_TRUE(model.AddSounding(s[0], s[1], s[2], static_cast<int32_t>(s[3])));
    ASSERT_TRUE(model.EndImport());
  }
  // Heights by (x, y) order of insertion: the iterator's order is the model's; look them up.
  double HeightAt(double x, double y) {
    CZLDIterator it(model);
    SZLDSounding s;
    for (bool more = it.First(s); more; more = it.Next(s))
      if (std::fabs(s.x - x) < 1e-5 && std::fabs(s.y - y) < 1e-5) return s.height;
    ADD_FAILURE() << "no sounding at " << x << ", " << y;
    return NAN;
  }
  bool CellFileExists() const {
    std::string zrt = path;
    zrt.replace(zrt.size() - 3, 3, "zrt");
    struct stat st;
    return ::lstat(zrt.c_str(), &st) == 0;
  }
};

// Radius 1 at accuracy 0: cells of 0.75 m, half-window 1. The area (10, 10)-(20, 20) grown by
// 1 puts the grid's corner at (9, 9); cell i covers 9 + 0.75 i upwards. P sits in the centre of
// cell (10, 10) at (16.875, 16.875); its left and right neighbour cells are 0.75 m away (used),
// the diagonal ones 1.06 m (beyond the radius).
constexpr double kP = 9.0 + 0.75 * 10.5;
constexpr double kLeft = kP - 0.75, kRight = kP + 0.75;

struct MeanCase {
  const char* name;
  int method;
  bool density;
  double expected;
};

void PrintTo(const MeanCase& c, std::ostream* os) { *os << c.name; }

class AreaRepairMeans : public ::testing::TestWithParam<MeanCase> {};

TEST_P(AreaRepairMeans, WeightedMeanOfTheCellsAround) {
  const MeanCase& c = GetParam();
  Survey s;
  // P at 2.0; one sounding of 1.0 in the left cell; three of 3.0 in the right cell; 100.0 in a
  // diagonal cell, which lies beyond the radius.
  s.Build({{kP, kP, 2.0, 0},
           {kLeft, kP, 1.0, 0},
           {kRight, kP, 3.0, 0},
           {kRight + 0.1, kP, 3.0, 0},
           {kRight - 0.1, kP + 0.1, 3.0, 0},
           {kRight, kP + 0.75, 100.0, 0}});
  CAreaRepair repair(s.model);
  ASSERT_TRUE(repair.Setup(1.0, c.method, 0, c.density));
  repair.SetArea(DocumentTest::Rectangle(10, 10, 20, 20));
  ASSERT_TRUE(repair.Run()) << repair.GetLastError();
  EXPECT_NEAR(s.HeightAt(kP, kP), c.expected, 0.006) << c.name;
  EXPECT_FALSE(s.CellFileExists());
}

// Distances: P's own cell 0, the side cells 0.75 (r = 1).
// near: f = 10 r / (d + 1) + 1 = 11 at 0, 10 / 1.75 + 1 at 0.75; far: f = 10 d / r + 1 = 1, 8.5.
constexpr double kNearSide = 10.0 / 1.75 + 1.0;
INSTANTIATE_TEST_SUITE_P(
    Methods, AreaRepairMeans,
    ::testing::Values(MeanCase{"average", 0, false, (2.0 + 1.0 + 3.0) / 3.0},
                      MeanCase{"average, density", 0, true, (2.0 + 1.0 + 9.0) / 5.0},
                      MeanCase{"near", 1, false, (11 * 2.0 + kNearSide * (1.0 + 3.0)) / (11 + 2 * kNearSide)},
                      MeanCase{"far", 2, false, (1 * 2.0 + 8.5 * (1.0 + 3.0)) / (1 + 2 * 8.5)},
                      MeanCase{"far, density", 2, true, (1 * 2.0 + 8.5 * (1.0 + 9.0)) / (1 + 8.5 * 4)}),
    Vyk::Test::NameOfCase());

TEST(AreaRepair, CellAtExactlyTheRadiusIsUsedOneBeyondIsNot) {
  // Stored positions are exact only on the corners of the model's root squares (multiples of
  // 5000 m), so P sits at (5000, 5000). The area is placed so that P is the centre of cell
  // (10, 10) for each radius (all values binary fractions): its side cells lie at exactly
  // 0.75 m, the radius of the first case; the second radius is just below.
  for (const double r : {0.75, 0.7421875}) {
    SCOPED_TRACE(r);
    const double corner = 5000.0 - 0.75 * 10.5 + r;
    Survey s;
    s.Build({{5000.0, 5000.0, 0.0, 0}, {5000.75, 5000.0, 4.0, 0}, {4999.25, 5000.0, 4.0, 0}});
    CAreaRepair repair(s.model);
    repair.Setup(r, 0, 0, false);
    ASSERT_EQ(repair.GetCellSize(), 0.75);
    repair.SetArea(DocumentTest::Rectangle(corner, corner, corner + 20, corner + 20));
    ASSERT_TRUE(repair.Run());
    EXPECT_NEAR(s.HeightAt(5000.0, 5000.0), r == 0.75 ? 8.0 / 3.0 : 0.0, 0.006);
  }
}

TEST(AreaRepair, RejectedSoundingsNeitherGiveNorTakeAndALoneSoundingKeepsItsHeight) {
  Survey s;
  s.Build({{kP, kP, 2.0, 0},
           {kLeft, kP, 50.0, 1},  // rejected: not summed, not repaired
           {kRight, kP, 4.0, 0},
           {15.0, 12.0, -7.0, 0}});  // no other data within the radius
  CAreaRepair repair(s.model);
  repair.Setup(1.0, 0, 0, false);
  repair.SetArea(DocumentTest::Rectangle(10, 10, 20, 20));
  ASSERT_TRUE(repair.Run());
  EXPECT_NEAR(s.HeightAt(kP, kP), 3.0, 0.006);
  EXPECT_NEAR(s.HeightAt(kLeft, kP), 50.0, 0.006);
  EXPECT_NEAR(s.HeightAt(15.0, 12.0), -7.0, 0.006);
  EXPECT_FALSE(s.CellFileExists());
}

// 300 x 300 soundings, one per cell: 90000 cells, so the cache spills cells to the file in the
// prepare step and reads them back in the apply step. Heights: a slope plus a checkerboard of
// +-1. With r = 0.8 (cells of 0.75 m) each sounding averages its own cell and the four side cells, so the slope
// stays and the checkerboard becomes -+0.6.
TEST(AreaRepair, CellsSpilledFromTheCacheComeBackFromTheFile) {
  Survey s;
  const int n = 300;
  const double left = 10.0 - 0.8;
  std::vector<std::array<double, 4>> soundings;
  auto x = [&](int i) { return left + 0.75 * (i + 0.5); };
  auto slope = [&](int i, int j) { return 0.01 * i - 0.02 * j; };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) soundings.push_back({x(i), x(j), slope(i, j) + ((i + j) % 2 ? -1.0 : 1.0), 0});
  s.Build(soundings);
  CAreaRepair repair(s.model);
  repair.Setup(0.8, 0, 0, false);
  repair.SetArea(DocumentTest::Rectangle(10, 10, x(n - 1) + 0.1, x(n - 1) + 0.1));
  ASSERT_TRUE(repair.Run()) << repair.GetLastError();
  EXPECT_GT(repair.GetColumns() * repair.GetRows(), static_cast<int64_t>(CAreaRepair::kCacheLimit));
  int checked = 0;
  CZLDIterator it(s.model);
  SZLDSounding snd;
  for (bool more = it.First(snd); more; more = it.Next(snd)) {
    const int i = static_cast<int>((snd.x - left) / 0.75), j = static_cast<int>((snd.y - left) / 0.75);
    if (i < 1 || j < 1 || i >= n - 1 || j >= n - 1) continue;
    ASSERT_NEAR(snd.height, slope(i, j) + ((i + j) % 2 ? 0.6 : -0.6), 0.006) << i << ", " << j;
    ++checked;
  }
  EXPECT_EQ(checked, (n - 2) * (n - 2));
  EXPECT_FALSE(s.CellFileExists());
}

TEST(AreaRepair, CellFileThatCannotBeMadeFailsCleanly) {
  Survey s;
  s.Build({{kP, kP, 2.0, 0}, {kRight, kP, 4.0, 0}});
  std::string zrt = s.path;
  zrt.replace(zrt.size() - 3, 3, "zrt");
  {
    // A folder in the way: nothing can be created there.
    std::filesystem::create_directory(zrt);
    CAreaRepair repair(s.model);
    repair.Setup(1.0, 0, 0, false);
    repair.SetArea(DocumentTest::Rectangle(10, 10, 20, 20));
    EXPECT_FALSE(repair.Run());
    EXPECT_NE(repair.GetLastError().find("cell file"), std::string::npos);
    EXPECT_NEAR(s.HeightAt(kP, kP), 2.0, 0.006);
    EXPECT_TRUE(std::filesystem::is_directory(zrt));
    std::filesystem::remove(zrt);
  }
  {
    // An area too large for a cell grid: false, model unchanged, no file.
    CAreaRepair repair(s.model);
    repair.Setup(1.0, 0, 0, false);
    repair.SetArea(DocumentTest::Rectangle(-1e12, -1e12, 1e12, 1e12));
    EXPECT_FALSE(repair.Run());
    EXPECT_NEAR(s.HeightAt(kP, kP), 2.0, 0.006);
    EXPECT_FALSE(s.CellFileExists());
  }
  {
    // 64-bit sizes: 200000 x 200000 cells are 640 GB, beyond 32 bits; a sparse file of that
    // size may or may not be allowed here, but either way the run ends without a file and a
    // 32-bit wrap never shrinks the grid.
    CAreaRepair repair(s.model);
    repair.Setup(1.0, 0, 0, false);
    repair.SetArea(DocumentTest::Rectangle(0, 0, 0.75 * 200000, 0.75 * 200000));
    const bool ok = repair.Run();
    EXPECT_EQ(repair.GetCellFileSize(), repair.GetColumns() * repair.GetRows() * 16);
    EXPECT_GT(repair.GetCellFileSize(), int64_t{1} << 32);
    if (!ok) {
      EXPECT_NEAR(s.HeightAt(kP, kP), 2.0, 0.006);
    }
    EXPECT_FALSE(s.CellFileExists());
  }
}

TEST(AreaRepair, PlantedLinkIsNotFollowed) {
  Survey s;
  s.Build({{kP, kP, 2.0, 0}, {kRight, kP, 4.0, 0}});
  std::string zrt = s.path;
  zrt.replace(zrt.size() - 3, 3, "zrt");
  const std::string victim = s.folder.File("victim.txt");
  Vyk::Test::WriteBytes(victim, {'k', 'e', 'e', 'p'});
  ASSERT_EQ(::symlink(victim.c_str(), zrt.c_str()), 0);
  CAreaRepair repair(s.model);
  repair.Setup(1.0, 0, 0, false);
  repair.SetArea(DocumentTest::Rectangle(10, 10, 20, 20));
  ASSERT_TRUE(repair.Run());
  EXPECT_EQ(Vyk::Test::ReadBytes(victim), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  EXPECT_FALSE(s.CellFileExists());
  EXPECT_NEAR(s.HeightAt(kP, kP), 3.0, 0.006);
}

struct StopAt : IProgress {
  int calls = 0;
  bool Update(ProgressInfo) override { return ++calls < 2; }
};

TEST(AreaRepair, StopInThePrepareStepLeavesTheModelAndNoFile) {
  Survey s;
  std::vector<std::array<double, 4>> soundings;
  for (int i = 0; i < 30000; ++i) soundings.push_back({10.0 + (i % 100) * 0.05, 10.0 + (i / 100) * 0.03, 1.0 + (i % 7), 0});
  s.Build(soundings);
  CAreaRepair repair(s.model);
  repair.Setup(1.0, 0, 0, false);
  repair.SetArea(DocumentTest::Rectangle(10, 10, 20, 20));
  StopAt stop;
  repair.SetProgress(&stop);
  EXPECT_FALSE(repair.Run());
  EXPECT_EQ(stop.calls, 2);
  EXPECT_NEAR(s.HeightAt(10.0, 10.0), 1.0, 0.006);
  EXPECT_FALSE(s.CellFileExists());
}

}  // namespace
