#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Geo2Operations.h"
#include "Geo2TestSupport.h"

namespace Vyk::geo2::test {
namespace {

class Geo2OperationsTest : public Geo2Test {};

operation_position Radians(double lonDeg, double latDeg) {
  operation_position p({}, -1, kRadians);
  p.x = lonDeg * kDeg;
  p.y = latDeg * kDeg;
  return p;
}

struct NtGrid {
  const char* name;
  const char* file;
  double lon0, lon1, lat0, lat1;  // a box inside the grid for random points
};

class ProjGridTest : public Geo2Test, public ::testing::WithParamInterface<NtGrid> {};

TEST_P(ProjGridTest, ForwardAndInverseEqualCct) {
  const NtGrid g = GetParam();
  if (!HaveProjGrid(g.file)) GTEST_SKIP() << "proj-data's " << g.file << " is not installed";
  if (!HaveTool("cct")) GTEST_SKIP() << "PROJ's cct is not installed";
  std::mt19937 random(42);
  std::uniform_real_distribution<double> lon(g.lon0, g.lon1), lat(g.lat0, g.lat1);
  std::vector<LonLat> points;
  for (int i = 0; i < 200; ++i) points.push_back({lon(random), lat(random)});
  const std::string pipeline = "+proj=hgridshift +grids=" + ProjGrid(g.file);
  const auto forward = Cct(pipeline, points, false, m_dir.Path().string());
  const auto inverse = Cct(pipeline, points, true, m_dir.Path().string());
  ASSERT_EQ(forward.size(), points.size());
  ASSERT_EQ(inverse.size(), points.size());
  // 10 MiB reads every grid whole, 1 MiB reads CHENYX06 in windows, 0 reads every grid in the
  // smallest windows (5 x 5 nodes).
  for (const char* budget : {"10", "1", "0"}) {
    SCOPED_TRACE(std::string("geoid_max_size_mb ") + budget);
    UseSettings({{"geoid_max_size_mb", budget}, {"grid_dynamic_grid_size", "8"}});
    grid_position_operation op(kDegrees, 0, -1, "ntv2", {1, 1, 1}, 0.0, ProjGrid(g.file));
    for (std::size_t i = 0; i < points.size(); ++i) {
      SCOPED_TRACE(i);
      op.forward(Radians(points[i].lon, points[i].lat));
      EXPECT_EQ(op.target().set_flags, kPresent);
      EXPECT_NEAR(op.target().x / kDeg, forward[i].lon, 1e-9);
      EXPECT_NEAR(op.target().y / kDeg, forward[i].lat, 1e-9);
      op.inverse(Radians(points[i].lon, points[i].lat));
      EXPECT_NEAR(op.source().x / kDeg, inverse[i].lon, 2e-9);
      EXPECT_NEAR(op.source().y / kDeg, inverse[i].lat, 2e-9);
    }
    const bool windowed = std::string(budget) == "0" || (std::string(budget) == "1" && std::string(g.name) == "CHENYX06");
    EXPECT_EQ(op.loader().partial(), windowed);
    if (windowed) {
      EXPECT_GT(op.window_reads(), 0u);
    } else {
      EXPECT_EQ(op.window_reads(), 0u);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ProjData, ProjGridTest,
                         ::testing::Values(NtGrid{"BETA2007", "BETA2007.gsb", 5.9, 15.1, 47.2, 55.1},
                                           NtGrid{"ntf_r93", "ntf_r93.gsb", -5.5, 10.0, 41.2, 51.5},
                                           NtGrid{"CHENYX06", "CHENYX06.gsb", 5.8, 10.6, 45.7, 47.9},
                                           NtGrid{"nzgd2kgrid0005", "nzgd2kgrid0005.gsb", 166.5, 178.5, -47.0, -34.5}),
                         [](const ::testing::TestParamInfo<NtGrid>& info) { return std::string(info.param.name); });

TEST_F(Geo2OperationsTest, Beta2007AtTenEastFiftyNorth) {
  if (!HaveProjGrid("BETA2007.gsb")) GTEST_SKIP() << "proj-data's BETA2007.gsb is not installed";
  grid_position_operation op(kDegrees, 0, -1, "ntv2", {1, 1, 1}, 0.0, ProjGrid("BETA2007.gsb"));
  op.forward(Radians(10.0, 50.0));
  EXPECT_NEAR(op.target().x / kDeg, 9.998811456, 5e-10);
  EXPECT_NEAR(op.target().y / kDeg, 49.998857303, 5e-10);
}

}  // namespace
}  // namespace Vyk::geo2::test
