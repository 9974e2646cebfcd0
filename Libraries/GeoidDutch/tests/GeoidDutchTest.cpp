// The geoid functions over the synthetic grids (quadratic surfaces with holes, SyntheticSurface.h),
// through the library's exports.
#include "GeoidTestGrids.h"
#include "TestNames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace Vyk::GeoidDutch::Test;

namespace {

// Interpolated heights agree with the surface to rounding.
constexpr double kTolerance = 1e-9;

class GeoidGridTest : public ::testing::TestWithParam<sGridCase> {
 protected:
  const sGridCase& Grid() const { return GetParam(); }
  double At(double column, double row, double h = 0.0) const {
    return Grid().calculate(Grid().Latitude(row), Grid().Longitude(column), h);
  }
};

TEST_P(GeoidGridTest, ExtentsWhateverTheArguments) {
  const sGridCase& grid = Grid();
  const double garbage = std::numeric_limits<double>::quiet_NaN();
  double v[6] = {garbage, -1e300, 1e300, garbage, 0.0, -0.0};
  EXPECT_EQ(grid.extents(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), grid.nodeCount);
  EXPECT_DOUBLE_EQ(v[0], grid.minimumLatitude);
  EXPECT_DOUBLE_EQ(v[1], grid.maximumLatitude);
  EXPECT_DOUBLE_EQ(v[2], 0.05);
  EXPECT_DOUBLE_EQ(v[3], grid.minimumLongitude);
  EXPECT_DOUBLE_EQ(v[4], grid.maximumLongitude);
  EXPECT_DOUBLE_EQ(v[5], 0.083333333333333333);
  // The extents agree with the table: (count - 1) spacings between minimum and maximum.
  EXPECT_NEAR(v[0] + (grid.surface->rows - 1) * v[2], v[1], 1e-12);
  EXPECT_NEAR(v[3] + (grid.surface->columns - 1) * v[5], v[4], 1e-12);
  EXPECT_EQ(grid.surface->rows * grid.surface->columns, grid.nodeCount);

  EXPECT_EQ(grid.extents(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), grid.nodeCount);
  double same = 12345.0;
  EXPECT_EQ(grid.extents(&same, &same, &same, &same, &same, &same), grid.nodeCount);
}

// On a node: its value (GEODEMIN with the plane correction) minus h, in every row and column,
// border nodes included; a node without data fails. The surface is not symmetric, so a grid read
// upside down or mirrored fails here.
TEST_P(GeoidGridTest, EveryNodeGivesItsValueMinusH) {
  const sSyntheticGrid& surface = *Grid().surface;
  const double h = 1.25;
  for (int row = 0; row < surface.rows; ++row) {
    for (int column = 0; column < surface.columns; ++column) {
      SCOPED_TRACE("column " + std::to_string(column) + ", row from the south " + std::to_string(row));
      const double result = At(column, row, h);
      if (IsHole(surface, column, row)) {
        EXPECT_EQ(result, kNoValue);
      } else {
        EXPECT_NEAR(result, Grid().Height(column, row) - h, kTolerance);
      }
      EXPECT_EQ(GetGeoidHeight(), result);
    }
  }
}

// Within 0.05 of a node (index units) on both axes a point takes the node's value, not the
// surface's; near a node on one axis only it is interpolated.
TEST_P(GeoidGridTest, NearANodeTakesTheNodeValue) {
  const int column = 10, row = 5;
  const double node = Grid().Height(column, row);
  const double offsets[][2] = {{0.04, 0.0}, {-0.04, 0.03}, {0.0, -0.049}, {0.045, 0.045}};
  for (const auto& offset : offsets) {
    SCOPED_TRACE("offset " + std::to_string(offset[0]) + ", " + std::to_string(offset[1]));
    EXPECT_NEAR(At(column + offset[0], row + offset[1]), node, kTolerance);
  }
  const double apart[][2] = {{0.06, 0.0}, {0.0, 0.5}, {0.04, 0.3}, {0.7, -0.04}};
  for (const auto& offset : apart) {
    SCOPED_TRACE("offset " + std::to_string(offset[0]) + ", " + std::to_string(offset[1]));
    const double u = column + offset[0], w = row + offset[1];
    const double expected = Grid().Height(u, w);
    EXPECT_NEAR(At(u, w), expected, kTolerance);
    EXPECT_GT(std::abs(expected - node), 1e-4);  // the case would not tell the two apart otherwise
  }
}

// Between nodes the cubic convolution gives the quadratic surface exactly, in every cell whose
// window fits and holds data.
TEST_P(GeoidGridTest, QuadraticSurfaceBetweenNodes) {
  const sSyntheticGrid& surface = *Grid().surface;
  const double fractions[][2] = {{0.5, 0.5}, {0.25, 0.8}, {0.9, 0.1}, {0.07, 0.93}, {0.6, 0.3}};
  int checked = 0;
  for (int row = 1; row + 2 < surface.rows; ++row) {
    for (int column = 1; column + 2 < surface.columns; ++column) {
      bool touchesHole = false;
      for (int j = -1; j <= 2; ++j) {
        for (int i = -1; i <= 2; ++i) touchesHole = touchesHole || IsHole(surface, column + i, row + j);
      }
      if (touchesHole) continue;
      for (const auto& f : fractions) {
        const double u = column + f[0], w = row + f[1];
        const double result = At(u, w, -3.5);
        if (std::abs(result - (Grid().Height(u, w) + 3.5)) > kTolerance) {
          ADD_FAILURE() << "column " << u << ", row " << w << ": " << result << " instead of "
                        << Grid().Height(u, w) + 3.5;
          return;
        }
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 1000);
}

// Points whose window leaves the grid fail, and the last height then says so.
TEST_P(GeoidGridTest, WindowOutsideTheGridFails) {
  const sSyntheticGrid& surface = *Grid().surface;
  const double lastColumn = surface.columns - 1, lastRow = surface.rows - 1;
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct sPoint {
    const char* what;
    double column, row;
  };
  const sPoint points[] = {
      {"first column", 0.5, 20.5},          {"last column", lastColumn - 0.5, 20.5},
      {"first row", 20.5, 0.5},             {"last row", 20.5, lastRow - 0.5},
      {"west of the grid", -0.5, 20.5},     {"north of the grid", 20.5, lastRow + 0.5},
      {"node west of the grid", -1, 20},    {"node east of the grid", lastColumn + 1, 20},
      {"node south of the grid", 20, -1},   {"node north of the grid", 20, lastRow + 1},
      {"far away", 1e6, -1e6},              {"beyond any index", 1e300, 1e300},
      {"infinite", inf, 20.5},              {"not a number", 20.5, nan},
  };
  for (const sPoint& point : points) {
    SCOPED_TRACE(point.what);
    ASSERT_NE(At(20.5, 20.5), kNoValue);
    EXPECT_EQ(At(point.column, point.row), kNoValue);
    EXPECT_EQ(GetGeoidHeight(), kNoValue);
  }
  // Coordinates themselves not finite, and h not finite.
  EXPECT_EQ(Grid().calculate(nan, Grid().Longitude(20.5), 0.0), kNoValue);
  EXPECT_EQ(Grid().calculate(Grid().Latitude(20.5), -inf, 0.0), kNoValue);
  EXPECT_EQ(Grid().calculate(Grid().Latitude(20.5), Grid().Longitude(20.5), nan), kNoValue);
  EXPECT_EQ(Grid().calculate(Grid().Latitude(20.5), Grid().Longitude(20.5), inf), kNoValue);
}

// A node without data anywhere in the 4 x 4 window fails; a window that just misses it does not.
TEST_P(GeoidGridTest, MissingNodeInTheWindowFails) {
  const sNode hole = Grid().surface->holes[0];
  struct sCell {
    const char* what;
    int column, row;  // the cell's south-west node
    bool fails;
  };
  const sCell cells[] = {
      {"hole at the window's south-west corner", hole.column + 1, hole.row + 1, true},
      {"hole at the window's north-east corner", hole.column - 2, hole.row - 2, true},
      {"hole at the cell's own corner", hole.column, hole.row, true},
      {"hole just west of the window", hole.column + 2, hole.row, false},
      {"hole just east of the window", hole.column - 3, hole.row, false},
      {"hole just south of the window", hole.column, hole.row + 2, false},
      {"hole just north of the window", hole.column, hole.row - 3, false},
  };
  for (const sCell& cell : cells) {
    SCOPED_TRACE(cell.what);
    const double u = cell.column + 0.5, w = cell.row + 0.5;
    const double result = At(u, w);
    if (cell.fails) {
      EXPECT_EQ(result, kNoValue);
      EXPECT_EQ(GetGeoidHeight(), kNoValue);
      ASSERT_NE(At(20.5, 20.5), kNoValue);  // and the next good point is a height again
      EXPECT_EQ(GetGeoidHeight(), At(20.5, 20.5));
    } else {
      EXPECT_NEAR(result, Grid().Height(u, w), kTolerance);
    }
  }
  // Near the hole itself the node test fails too.
  EXPECT_EQ(At(hole.column + 0.03, hole.row - 0.02), kNoValue);
}

// Several threads calculating at once: each gets its own point's height every time, and the last
// height is always a whole result of one of them, never a torn or mixed value.
TEST_P(GeoidGridTest, LastHeightSharedByThreads) {
  constexpr int kThreads = 8;
  constexpr int kCalls = 20000;
  std::vector<double> expected(kThreads);
  std::set<double> results = {kNoValue};
  for (int t = 0; t < kThreads; ++t) {
    // One thread asks outside the grid, so failures interleave with heights.
    expected[t] = t == kThreads - 1 ? kNoValue : At(10.3 + t, 12.6 + 2 * t);
    results.insert(expected[t]);
  }
  std::atomic<int> wrongResults{0}, foreignLastHeights{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const double latitude = t == kThreads - 1 ? 0.0 : Grid().Latitude(12.6 + 2 * t);
      const double longitude = Grid().Longitude(10.3 + t);
      for (int i = 0; i < kCalls; ++i) {
        if (Grid().calculate(latitude, longitude, 0.0) != expected[t]) ++wrongResults;
        if (!results.count(GetGeoidHeight())) ++foreignLastHeights;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrongResults.load(), 0);
  EXPECT_EQ(foreignLastHeights.load(), 0);
  EXPECT_TRUE(results.count(GetGeoidHeight()));
}

INSTANTIATE_TEST_SUITE_P(Grids, GeoidGridTest, ::testing::ValuesIn(kGridCases), Vyk::Test::NameOfCase());

}  // namespace
