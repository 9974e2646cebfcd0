// The grid files: hand-made Surfer 6 binary grids (a quadratic surface, nodes without data or out
// of range, damaged files), the interpolation's codes, and loading under several threads.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "DutchGridTrans.h"
#include "GridFixtures.h"
#include "TestNames.h"

namespace {

using namespace DutchGridTransTest;
using T = CDutchGridTrans;

// Exactly representable in 32-bit floats at integer nodes; the cubic convolution reproduces it.
double Quadratic(double x, double y) {
  return 1.0 + 0.5 * x + 0.25 * y + 0.125 * x * x - 0.0625 * x * y + 0.03125 * y * y;
}

// Surfer's marker of a node without data.
constexpr float kBlank = 1.70141e38f;

class GridFileTest : public CFolderTest {};

TEST_F(GridFileTest, ReproducesAQuadraticSurface) {
  WriteFile(File(T::GRID_FILE_GEOID), DsbbOf(10, 12, 0, 9, 0, 11, Quadratic));
  Load();
  const T::sGrid& g = T::grids[T::GRID_GEOID];
  ASSERT_TRUE(g.open);
  EXPECT_EQ(g.file_size_x, 10);
  EXPECT_EQ(g.file_size_y, 12);
  EXPECT_EQ(g.file_step_size_x, 1.0);
  EXPECT_EQ(g.file_step_size_y, 1.0);
  for (double x = 1.03; x < 8.0; x += 0.37)
    for (double y = 1.01; y < 10.0; y += 0.41) {
      double v = 0;
      ASSERT_EQ(T::grid_interpolation(x, y, T::GRID_GEOID, v), 0) << x << ", " << y;
      EXPECT_NEAR(v, Quadratic(x, y), 1e-12) << x << ", " << y;
    }
  // On a node, its own value.
  double v = 0;
  ASSERT_EQ(T::grid_interpolation(4, 5, T::GRID_GEOID, v), 0);
  EXPECT_EQ(v, Quadratic(4, 5));
}

TEST_F(GridFileTest, PointsOnTheOutermostCellAreOutside) {
  WriteFile(File(T::GRID_FILE_GEOID), DsbbOf(10, 12, 0, 9, 0, 11, Quadratic));
  Load();
  struct sCase {
    double x, y;
    int code;
  };
  const sCase cases[] = {{0.5, 5, -2},  {1.0, 5, -2},  {1.0001, 5, 0}, {8.0, 5, -2},
                         {7.999, 5, 0}, {8.5, 5, -2},  {5, 0.5, -2},   {5, 1.0, -2},
                         {5, 10.0, -2}, {5, 9.99, 0},  {-3, 5, -2},    {5, 40, -2}};
  for (const auto& c : cases) {
    double v = -1;
    EXPECT_EQ(T::grid_interpolation(c.x, c.y, T::GRID_GEOID, v), c.code) << c.x << ", " << c.y;
    if (c.code != 0) {
      EXPECT_EQ(v, -1);
    }
  }
}

TEST_F(GridFileTest, NodesWithoutDataOrOutOfRangeInTheWindowFail) {
  // Column 5, row 6 is blank, column 2, row 2 lies below the header's value minimum.
  std::vector<float> values;
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 10; ++c) values.push_back(static_cast<float>(Quadratic(c, r)));
  values[6 * 10 + 5] = kBlank;
  values[2 * 10 + 2] = -50.0f;
  WriteFile(File(T::GRID_FILE_GEOID), DsbbBytes(10, 12, 0, 9, 0, 11, 0.5, 20.0, values));
  Load();
  double v = -1;
  // Every cell whose 4 x 4 window holds (5, 6) fails.
  for (double x : {4.5, 5.5, 6.5})
    for (double y : {5.5, 6.5, 7.5}) EXPECT_EQ(T::grid_interpolation(x, y, T::GRID_GEOID, v), -2) << x << ", " << y;
  EXPECT_EQ(T::grid_interpolation(2.5, 2.5, T::GRID_GEOID, v), -2);
  EXPECT_EQ(v, -1);
  // Away from both, the surface.
  ASSERT_EQ(T::grid_interpolation(7.5, 2.5, T::GRID_GEOID, v), 0);
  EXPECT_NEAR(v, Quadratic(7.5, 2.5), 1e-12);
  ASSERT_EQ(T::grid_interpolation(2.5, 9.5, T::GRID_GEOID, v), 0);
  EXPECT_NEAR(v, Quadratic(2.5, 9.5), 1e-12);
}

struct sDamagedGrid {
  std::string name;
  std::vector<uint8_t> bytes;
};

std::vector<sDamagedGrid> DamagedGrids() {
  const std::vector<uint8_t> good = DsbbOf(10, 12, 0, 9, 0, 11, Quadratic);
  auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };
  std::vector<uint8_t> other_id = good;
  other_id[2] = 'R';  // "DSRB": a Surfer 7 grid
  std::vector<float> one_row(10, 1.0f);
  return {
      {"empty file", {}},
      {"three bytes", cut(3)},
      {"identifier only", cut(4)},
      {"header cut at 55 bytes", cut(55)},
      {"header without nodes", cut(56)},
      {"last node missing", cut(good.size() - 4)},
      {"last node cut", cut(good.size() - 1)},
      {"not DSBB", other_id},
      {"one column", DsbbBytes(1, 12, 0, 9, 0, 11, 0, 1, std::vector<float>(12, 1.0f))},
      {"one row", DsbbBytes(10, 1, 0, 9, 0, 11, 0, 1, one_row)},
      {"negative size", DsbbBytes(-10, 12, 0, 9, 0, 11, 0, 1, std::vector<float>(120, 1.0f))},
      {"empty extent", DsbbBytes(10, 12, 5, 5, 0, 11, 0, 1, std::vector<float>(120, 1.0f))},
      {"not a number", DsbbBytes(10, 12, 0, std::nan(""), 0, 11, 0, 1, std::vector<float>(120, 1.0f))},
  };
}

class DamagedGridTest : public CFolderTest, public ::testing::WithParamInterface<sDamagedGrid> {};

TEST_P(DamagedGridTest, StaysUnused) {
  WriteFile(File(T::GRID_FILE_GEOID), GetParam().bytes);
  Load();
  EXPECT_FALSE(T::grids[T::GRID_GEOID].open);
  double v = 7;
  EXPECT_EQ(T::grid_interpolation(4.5, 5.5, T::GRID_GEOID, v), -1);
  EXPECT_EQ(v, 7);
  double nap = 7;
  EXPECT_EQ(T::etrs2nap(52, 5, 43, nap), -1);
  EXPECT_EQ(nap, 7);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedGridTest, ::testing::ValuesIn(DamagedGrids()),
                         [](const ::testing::TestParamInfo<sDamagedGrid>& info) {
                           return Vyk::Test::TestName(info.param.name);
                         });

TEST_F(GridFileTest, CorrectionGridsOfDifferentSizesGiveMinusThree) {
  WriteFile(File(T::GRID_FILE_DX), DsbbOf(10, 12, 0, 9000, 0, 11000, [](double, double) { return 0.25; }));
  WriteFile(File(T::GRID_FILE_DY), DsbbOf(11, 12, 0, 10000, 0, 11000, [](double, double) { return 0.5; }));
  Load();
  double x = 0, y = 0;
  EXPECT_EQ(T::rd_correction(4500, 5500, x, y), -3);
  EXPECT_EQ(x, 4500);
  EXPECT_EQ(y, 5500);
  EXPECT_EQ(T::inv_rd_correction(4500, 5500, x, y), -3);
}

TEST_F(GridFileTest, CorrectionsSubtractAndAdd) {
  WriteFile(File(T::GRID_FILE_DX), DsbbOf(10, 12, 0, 9000, 0, 11000, [](double, double) { return 0.25; }));
  WriteFile(File(T::GRID_FILE_DY), DsbbOf(10, 12, 0, 9000, 0, 11000, [](double, double) { return -0.5; }));
  Load();
  double x = 0, y = 0;
  ASSERT_EQ(T::rd_correction(4500, 5500, x, y), 0);
  EXPECT_NEAR(x, 4500 - 0.25, 1e-9);
  EXPECT_NEAR(y, 5500 + 0.5, 1e-9);
  ASSERT_EQ(T::inv_rd_correction(4500, 5500, x, y), 0);
  EXPECT_NEAR(x, 4500 + 0.25, 1e-9);
  EXPECT_NEAR(y, 5500 - 0.5, 1e-9);
  // Without the y grid: -1, the coordinates unchanged.
  std::filesystem::remove(File(T::GRID_FILE_DY));
  Load();
  EXPECT_EQ(T::rd_correction(4500, 5500, x, y), -1);
  EXPECT_EQ(x, 4500);
  EXPECT_EQ(y, 5500);
}

TEST_F(GridFileTest, EmptyFolderLeavesEveryGridUnused) {
  Load();
  for (int i = 0; i < T::GRID_COUNT; ++i) EXPECT_FALSE(T::grids[i].open);
  double x = 0, y = 0, nap = 5;
  EXPECT_EQ(T::rd_correction(155000, 463000, x, y), -1);
  EXPECT_EQ(x, 155000);
  EXPECT_EQ(T::etrs2rdnap(52.155172897, 5.387203657, 43.2551, x, y, nap), -1);
  EXPECT_EQ(nap, T::DUMMYERROR);
}

// Several threads transform at once while the node values are loaded for the first time.
TEST(GridThreadTest, ConcurrentCallsLoadOnceAndAgree) {
  T::open_files(BuildDataFolder());
  std::vector<std::array<double, 3>> points;
  for (double phi = 51.0; phi <= 53.4; phi += 0.3)
    for (double lambda = 3.6; lambda <= 7.0; lambda += 0.3) points.push_back({phi, lambda, 45.0});
  std::vector<std::array<double, 3>> expected(points.size());
  std::vector<int> codes(points.size());
  for (size_t i = 0; i < points.size(); ++i)
    codes[i] = T::etrs2rdnap(points[i][0], points[i][1], points[i][2], expected[i][0], expected[i][1],
                             expected[i][2]);
  for (int round = 0; round < 5; ++round) {
    T::open_files(BuildDataFolder());  // node values not yet read
    const int threads = 8;
    std::vector<std::vector<std::array<double, 3>>> results(threads, expected);
    std::vector<std::vector<int>> result_codes(threads, codes);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
      workers.emplace_back([&, t] {
        for (size_t i = 0; i < points.size(); ++i) {
          auto& r = results[t][i];
          result_codes[t][i] = T::etrs2rdnap(points[i][0], points[i][1], points[i][2], r[0], r[1], r[2]);
        }
      });
    for (auto& w : workers) w.join();
    for (int t = 0; t < threads; ++t) {
      EXPECT_EQ(result_codes[t], codes);
      EXPECT_EQ(results[t], expected);
    }
  }
}

}  // namespace
