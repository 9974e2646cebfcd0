/*
 * Checks the operations that shift positions and heights by grid offsets, from construction
 * through forward and inverse to the stored result. A forward call leaves its result in target(),
 * an inverse call in source(), and set_flags tells whether a value is present or was passed
 * through unchanged. Expected numbers come from PROJ's cct on real NTv2 grids, or from small grids
 * whose offsets are simple enough to work out by hand. Further tests cover nested sub-grids,
 * windowed against whole reading, error messages and use from several threads. Settings take
 * effect when an operation is built, so they are changed before its constructor runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>

#include "Geo2GridFiles.h"
#include "Geo2Operations.h"
#include "Geo2TestSupport.h"

namespace Vyk::geo2::test {
namespace {

class Geo2OperationsTest : public Geo2Test {};

// Positions go in as radians even for operations made with degree flags, because those keep radian
// positions on both sides.
operation_position Radians(double lonDeg, double latDeg) {
  operation_position p({}, -1, kRadians);
  p.x = lonDeg * kDeg;
  p.y = latDeg * kDeg;
  return p;
}

struct NtGrid {
  const char* name;
  const char* file;
  // The box stays inside the grid so that a random point gets a shift from both cct and the
  // operation.
  double lon0, lon1, lat0, lat1;  // a box inside the grid for random points
};

class ProjGridTest : public Geo2Test, public ::testing::WithParamInterface<NtGrid> {};

// Compares 200 points with cct in both directions and repeats this for three memory budgets. The
// results must not depend on whether the grid is held whole or read in windows.
TEST_P(ProjGridTest, ForwardAndInverseEqualCct) {
  const NtGrid g = GetParam();
  if (!HaveProjGrid(g.file)) GTEST_SKIP() << "proj-data's " << g.file << " is not installed";
  if (!HaveTool("cct")) GTEST_SKIP() << "PROJ's cct is not installed";
  // The fixed seed repeats the same points from run to run, so a failing index can be looked up
  // again. Members in braces are evaluated left to right, so the longitude is drawn first.
  std::mt19937 random(42);
  std::uniform_real_distribution<double> lon(g.lon0, g.lon1), lat(g.lat0, g.lat1);
  std::vector<LonLat> points;
  for (int i = 0; i < 200; ++i) points.push_back({lon(random), lat(random)});
  const std::string pipeline = "+proj=hgridshift +grids=" + ProjGrid(g.file);
  const auto forward = Cct(pipeline, points, false, m_dir.Path().string());
  const auto inverse = Cct(pipeline, points, true, m_dir.Path().string());
  // The sizes are checked first because the loops below index both result lists by the point
  // number.
  ASSERT_EQ(forward.size(), points.size());
  ASSERT_EQ(inverse.size(), points.size());
  // 10 MiB reads every grid whole, 1 MiB reads CHENYX06 in windows, 0 reads every grid in the
  // smallest windows (5 x 5 nodes).
  for (const char* budget : {"10", "1", "0"}) {
    SCOPED_TRACE(std::string("geoid_max_size_mb ") + budget);
    UseSettings({{"geoid_max_size_mb", budget}, {"grid_dynamic_grid_size", "8"}});
    // Built anew for each budget, after the settings change, since an existing operation would
    // keep the budget it was made with.
    grid_position_operation op(kDegrees, 0, -1, "ntv2", {1, 1, 1}, 0.0, ProjGrid(g.file));
    for (std::size_t i = 0; i < points.size(); ++i) {
      SCOPED_TRACE(i);
      op.forward(Radians(points[i].lon, points[i].lat));
      EXPECT_EQ(op.target().set_flags, kPresent);
      EXPECT_NEAR(op.target().x / kDeg, forward[i].lon, 1e-9);
      EXPECT_NEAR(op.target().y / kDeg, forward[i].lat, 1e-9);
      // The inverse starts from the original point, not from the forward result. It is compared
      // with cct's own inverse, so an error that cancels out in a round trip would still show.
      op.inverse(Radians(points[i].lon, points[i].lat));
      // A degree of latitude is about 111 km, so 2e-9 degrees is roughly 0.2 mm, twice what the
      // forward direction is allowed.
      EXPECT_NEAR(op.source().x / kDeg, inverse[i].lon, 2e-9);
      EXPECT_NEAR(op.source().y / kDeg, inverse[i].lat, 2e-9);
    }
    // States which grids exceed which budget. It also guards the test itself: if a grid stopped
    // being windowed, the comparison above would pass without having exercised window reads.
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
  // A fixed value that needs no cct. The longitude falls by 0.001188544 degree, about 4.28
  // seconds, and the latitude by 0.001142697 degree, about 4.11 seconds. The tolerance is half a
  // unit of the ninth decimal given.
  EXPECT_NEAR(op.target().x / kDeg, 9.998811456, 5e-10);
  EXPECT_NEAR(op.target().y / kDeg, 49.998857303, 5e-10);
}


// Two Surfer grids of constant offsets in metres (x and y components), 0..10 by 1; a node of the
// first may carry the null marker.
class Geo2ConstantGridTest : public Geo2Test {
 protected:
  void SetUp() override {
    Geo2Test::SetUp();
    m_x = File("dx.grd");
    m_y = File("dy.grd");
    m_h = File("dh.grd");
    // Nodes (5, 5) and (6, 6) hold -999, which counts as null only for an operation built with
    // that null value. The other nodes hold 1, so each expected result is a plain sum or
    // difference.
    SurferGrid(11, 11, 0, 10, 0, 10, 0, 0, [](int i, int j) { return i == j && (i == 5 || i == 6) ? -999.0f : 1.0f; })
        .write(m_x);
    SurferGrid(11, 11, 0, 10, 0, 10, 0, 0, [](int, int) { return 2.0f; }).write(m_y);
    SurferGrid(11, 11, 0, 10, 0, 10, 0, 0, [](int, int) { return 5.0f; }).write(m_h);
  }
  static operation_position Metres(double x, double y, double z = 0.0) {
    operation_position p({}, -1, kMetres);
    p.x = x;
    p.y = y;
    p.z = z;
    return p;
  }
  std::string m_x, m_y, m_h;
};

TEST_F(Geo2ConstantGridTest, DegreeFlagsStoreRadianPositions) {
  if (!HaveProjGrid("BETA2007.gsb")) GTEST_SKIP() << "proj-data's BETA2007.gsb is not installed";
  grid_position_operation op(kDegrees, 0, -1, "ntv2", {1, 1, 1}, 0.0, ProjGrid("BETA2007.gsb"));
  // flags() still returns the degree flags the operation was given; the two stored positions are
  // what change to radians.
  EXPECT_EQ(op.source().unit_flags, kRadians);
  EXPECT_EQ(op.target().unit_flags, kRadians);
  // The metre tolerance 0.0001 divided by 6371007 is about 1.57e-11 radian. In degrees it is that
  // times 57.29577951308232, about 9e-10, so the three units describe the same distance.
  EXPECT_EQ(op.source().tolerance, 0.0001 / 6371007);
  EXPECT_EQ(op.flags(), kDegrees);
  EXPECT_EQ(op.type(), 9);
  EXPECT_EQ(operation_position({}, -1, kDegrees).tolerance, 0.0001 / 6371007 * 57.29577951308232);
  EXPECT_EQ(operation_position({}, -1, kMetres).tolerance, 0.0001);
}

TEST_F(Geo2ConstantGridTest, ForwardSubtractsAndInverseAddsTheOffset) {
  // The first file supplies the x offset, 1, and the second the y offset, 2. Forward gives 3.5 - 1
  // = 2.5 and 4.25 - 2 = 2.25, inverse 3.5 + 1 = 4.5 and 4.25 + 2 = 6.25. The height is carried
  // along untouched.
  grid_position_operation op(kMetres, 0, -1, "dsbb", {1, 1, 1}, -999.0, m_x, m_y);
  op.forward(Metres(3.5, 4.25, 7.0));
  EXPECT_EQ(op.target().set_flags, kPresent);
  EXPECT_DOUBLE_EQ(op.target().x, 2.5);
  EXPECT_DOUBLE_EQ(op.target().y, 2.25);
  EXPECT_DOUBLE_EQ(op.target().z, 7.0);
  op.inverse(Metres(3.5, 4.25, 7.0));
  EXPECT_DOUBLE_EQ(op.source().x, 4.5);
  EXPECT_DOUBLE_EQ(op.source().y, 6.25);
  EXPECT_EQ(op.source().set_flags, kPresent);
}

// Two reasons for an unchanged position are kept apart. Outside the grid no marker is set, since
// another source may be responsible there; inside the grid but without a usable value
// kPositionPassed is set.
TEST_F(Geo2ConstantGridTest, OutsideEveryGridUnchangedAndUnmarkedUndefinedInsideMarked) {
  grid_position_operation op(kMetres, 0, -1, "dsbb", {1, 1, 1}, -999.0, m_x, m_y);
  op.forward(Metres(20.0, 4.0));
  EXPECT_EQ(op.target().x, 20.0);
  EXPECT_EQ(op.target().y, 4.0);
  EXPECT_EQ(op.target().set_flags & (kPositionPassed | kHeightPassed), 0);
  // The cell (5, 5) .. (6, 6) has its diagonal A, D null: near A only B and C count, and far from
  // their diagonal there is no value. Its neighbour (4, 4) misses D only: the plane of the others.
  op.forward(Metres(5.1, 5.1));
  EXPECT_EQ(op.target().set_flags, kPresent | kPositionPassed);
  EXPECT_EQ(op.target().x, 5.1);
  EXPECT_EQ(op.target().y, 5.1);
  op.forward(Metres(4.2, 4.2));
  EXPECT_EQ(op.target().set_flags, kPresent);
  // Three of the four nodes around (4.2, 4.2) hold 1, so their plane gives 1 here too and x
  // becomes 4.2 - 1 = 3.2. Had the -999 been mixed in, the result would be far off.
  EXPECT_DOUBLE_EQ(op.target().x, 3.2);
  op.inverse(Metres(5.1, 5.1));
  EXPECT_EQ(op.source().x, 5.1);
  EXPECT_EQ(op.source().set_flags, kPresent);
  // In the inverse direction the marker is found on work(), while source() reports only that a
  // value is present. Code that looks for passed points after an inverse must ask work().
  EXPECT_EQ(op.work().set_flags & kPositionPassed, kPositionPassed);
}

TEST_F(Geo2ConstantGridTest, HeightOperationOneStepInverse) {
  // One file is enough for heights. The sign rule is that of positions: inverse adds, 100 + 5 =
  // 105, and forward subtracts, 100 - 5 = 95.
  grid_height_operation op(kMetres, 0, -1, "dsbb", {1, 1, 1}, 0.0, m_h);
  EXPECT_EQ(op.type(), 10);
  op.inverse(Metres(2.0, 3.0, 100.0));
  EXPECT_DOUBLE_EQ(op.source().z, 105.0);
  op.forward(Metres(2.0, 3.0, 100.0));
  EXPECT_DOUBLE_EQ(op.target().z, 95.0);
  // Outside: unchanged; no grid there at all, no marker.
  op.forward(Metres(-2.0, 3.0, 100.0));
  EXPECT_EQ(op.target().z, 100.0);
  // The flags are zero as a whole, so here not even kPresent is set although z carries the input
  // height.
  EXPECT_EQ(op.target().set_flags, 0);
}

TEST_F(Geo2ConstantGridTest, GetPositionComputesTheMissingSide) {
  grid_position_operation op(kMetres, 0, -1, "dsbb", {1, 1, 1}, -999.0, m_x, m_y);
  const operation_position definition({}, -1, kMetres);
  // Neither side holds a position yet, so there is nothing to return or to compute from, and the
  // call throws.
  EXPECT_THROW(op.get_position(definition), undefined_result);
  // Both sides share the definition: a position is stored on the source side.
  ASSERT_TRUE(op.set_position(Metres(3.0, 3.0)));
  EXPECT_TRUE(op.source().present());
  EXPECT_FALSE(op.target().present());
  const operation_position source = op.get_position(definition);
  EXPECT_EQ(source.x, 3.0);
  // A definition that belongs to neither side is refused with false by set_position but with an
  // exception by get_position. Callers have to handle both forms.
  EXPECT_FALSE(op.set_position(std::string("other"), kMetres, {1, 1, 1}));
  EXPECT_THROW(op.get_position(operation_position("other", -1, kMetres)), undefined_result);
  // Input of another definition without a provider: invalid input naming what was expected.
  try {
    operation_position other("other", -1, kMetres);
    op.forward(other);
    FAIL() << "no error";
  } catch (const invalid_input& e) {
    // The exception carries the unit flags the operation expected, so a caller can tell what to
    // supply without parsing the text.
    EXPECT_EQ(e.expected_flags, kMetres);
    EXPECT_STREQ(e.what(), "geo2::transform: operation not defined for the given input position");
  }
}

// The constructor already opens the files and reads their headers, so a bad file shows up there
// and not at the first shift. The message holds the path, which matters when an operation has two
// files.
TEST_F(Geo2ConstantGridTest, FilesThatCannotServeAreErrorsNamingThem) {
  const std::string missing = File("none.grd");
  try {
    grid_position_operation op(kMetres, 0, -1, "dsbb", {1, 1, 1}, 0.0, missing, m_y);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "cannot open " + missing + " for reading");
  }
  const std::string shortFile = File("short.grd");
  // Four bytes are enough to open the file and match its first characters, but the rest of the
  // header is absent, so the error is about reading and not about opening.
  Bytes().text("DSBB", 4).write(shortFile);
  try {
    grid_height_operation op(kMetres, 0, -1, "dsbb", {1, 1, 1}, 0.0, shortFile);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "cannot read from " + shortFile);
  }
  EXPECT_THROW(grid_height_operation(kMetres, 0, -1, "xyz", {1, 1, 1}, 0.0, m_h), std::runtime_error);
}

// NTv2 files with sub-files as GDAL writes them: a parent of constant shift, a child inside it
// of another constant shift.
class Geo2SubgridTest : public Geo2Test {
 protected:
  // Skipping here also skips the test body, so the tests below need not ask for gdal_translate
  // themselves.
  void SetUp() override {
    Geo2Test::SetUp();
    if (!HaveTool("gdal_translate")) GTEST_SKIP() << "GDAL's gdal_translate is not installed";
    NtSub parent;
    parent.name = "PARENT";
    parent.sLat = 180000;  // 50..52 N, 8..12 E
    parent.nLat = 187200;
    // NTv2 counts longitude positive to the west, so places east of Greenwich are negative: -43200
    // / 3600 is 12 E and -28800 / 3600 is 8 E. With a step of 1800 seconds the parent has 9
    // columns and 5 rows.
    parent.eLong = -43200;
    parent.wLong = -28800;
    parent.latInc = parent.longInc = 1800;
    parent.shift = [](int i, int j) { return std::make_pair(0.5f + 0.01f * i, -1.0f + 0.02f * j); };
    NtSub child = parent;
    child.name = "CHILD";
    // GDAL copies the source's own PARENT over the creation option: the source names it too.
    child.parent = "PARENT";
    child.sLat = 181800;  // 50.5..51 N, 9..10 E
    child.nLat = 183600;
    child.eLong = -36000;
    child.wLong = -32400;
    child.latInc = child.longInc = 900;
    // The child's latitude shift starts at 3.0 seconds, while the parent's stays between 0.50 and
    // 0.58. Using the wrong grid is therefore off by more than two seconds, far beyond the 1e-9
    // degree allowed.
    child.shift = [](int i, int j) { return std::make_pair(3.0f + 0.1f * i, 2.0f + 0.1f * j); };
    m_parent = File("parent.gsb");
    m_child = File("child.gsb");
    Ntv2File({parent}).write(m_parent);
    Ntv2File({child}).write(m_child);
  }
  // gdal_translate of the source as a sub-file named name under parent, new or appended.
  bool Translate(const std::string& source, const std::string& target, const std::string& name,
                 const std::string& parent, bool append) {
    const std::string command = "gdal_translate -q -of NTv2 " + std::string(append ? "-co APPEND_SUBDATASET=YES " : "") +
                                "-co SUB_NAME=" + name + " -co PARENT=" + parent + " '" + source + "' '" + target + "'";
    // The qualification is needed: inside a fixture a plain Run would find the member of
    // testing::Test before the helper function.
    return test::Run(command).has_value();
  }
  std::string m_parent, m_child;
};

TEST_F(Geo2SubgridTest, TheChildInsideItTheParentOnItsEdge) {
  if (!HaveTool("cct")) GTEST_SKIP() << "PROJ's cct is not installed";
  const std::string both = File("both.gsb");
  // The parent is written first to a new file and the child appended to it; the order matters,
  // because a child is attached to a parent that came before it.
  ASSERT_TRUE(Translate(m_parent, both, "PARENT", "NONE", false));
  ASSERT_TRUE(Translate(m_child, both, "CHILD", "PARENT", true));
  grid_position_operation op(kDegrees, 0, -1, "ntv2", {1, 1, 1}, 0.0, both);
  ASSERT_EQ(op.transforms().size(), 1u);
  ASSERT_EQ(op.transforms()[0]->children().size(), 1u);
  EXPECT_EQ(op.transforms()[0]->children()[0]->name(), "CHILD");
  // Children are counted as well, so one top-level transform with one child makes 2.
  EXPECT_EQ(op.transform_count(), 2u);
  const std::vector<LonLat> inside = {{9.3, 50.7}, {9.9, 50.95}, {9.01, 50.51}};
  const std::vector<LonLat> edge = {{9.0, 50.7}, {9.5, 51.0}, {10.0, 50.5}};
  const std::vector<LonLat> parentOnly = {{8.5, 51.5}, {11.7, 50.2}};
  const std::string pipelineBoth = "+proj=hgridshift +grids=" + both;
  const std::string pipelineParent = "+proj=hgridshift +grids=" + m_parent;
  // Fatal assertions need a function returning void, and in a lambda they leave only the lambda.
  // The pipeline is a parameter because points on the child's edge are compared with the parent
  // file alone.
  const auto check = [&](const std::vector<LonLat>& points, const std::string& pipeline) {
    const auto expected = Cct(pipeline, points, false, m_dir.Path().string());
    ASSERT_EQ(expected.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      SCOPED_TRACE(i);
      operation_position p({}, -1, kRadians);
      p.x = points[i].lon * kDeg;
      p.y = points[i].lat * kDeg;
      op.forward(p);
      EXPECT_NEAR(op.target().x / kDeg, expected[i].lon, 1e-9);
      EXPECT_NEAR(op.target().y / kDeg, expected[i].lat, 1e-9);
    }
  };
  {
    SCOPED_TRACE("inside the child: the child's shift, as cct");
    check(inside, pipelineBoth);
  }
  {
    SCOPED_TRACE("on the child's edge: the parent's shift (cct would take the child)");
    check(edge, pipelineParent);
  }
  {
    SCOPED_TRACE("in the parent only");
    check(parentOnly, pipelineBoth);
  }
}

TEST_F(Geo2SubgridTest, AChildBeforeItsParentIsTopLevelARepeatedNameIsNotAttached) {
  const std::string childFirst = File("child-first.gsb");
  ASSERT_TRUE(Translate(m_child, childFirst, "CHILD", "PARENT", false));
  ASSERT_TRUE(Translate(m_parent, childFirst, "PARENT", "NONE", true));
  grid_position_operation first(kDegrees, 0, -1, "ntv2", {1, 1, 1}, 0.0, childFirst);
  ASSERT_EQ(first.transforms().size(), 2u);
  EXPECT_EQ(first.transforms()[0]->name(), "CHILD");
  EXPECT_EQ(first.transforms()[1]->name(), "PARENT");
  // Although the child names PARENT, that name was unknown when the child was read. It stays at
  // top level and is not moved under the parent that follows.
  EXPECT_TRUE(first.transforms()[1]->children().empty());

  const std::string twice = File("twice.gsb");
  ASSERT_TRUE(Translate(m_parent, twice, "PARENT", "NONE", false));
  ASSERT_TRUE(Translate(m_child, twice, "CHILD", "PARENT", true));
  ASSERT_TRUE(Translate(m_child, twice, "CHILD", "PARENT", true));
  grid_position_operation repeated(kDegrees, 0, -1, "ntv2", {1, 1, 1}, 0.0, twice);
  // The loader counts the three sub-grids present in the file, while the operation keeps two
  // transforms, since the second CHILD under the same parent is dropped.
  EXPECT_EQ(repeated.loader().subgrid_count(), 3u);
  ASSERT_EQ(repeated.transforms().size(), 1u);
  EXPECT_EQ(repeated.transforms()[0]->children().size(), 1u);
  EXPECT_EQ(repeated.transform_count(), 2u);
}

TEST_F(Geo2SubgridTest, WindowedSubGridsFindPointsOutsideTheirWindow) {
  // With the smallest windows a point of the sub-grid outside the loaded window is still found
  // and the window moves to it.
  UseSettings({{"geoid_max_size_mb", "0"}});
  const std::string both = File("both.gsb");
  ASSERT_TRUE(Translate(m_parent, both, "PARENT", "NONE", false));
  ASSERT_TRUE(Translate(m_child, both, "CHILD", "PARENT", true));
  grid_position_operation windowed(kDegrees, 0, -1, "ntv2", {1, 1, 1}, 0.0, both);
  // The first operation keeps its zero budget after this reset, as the partial() checks below
  // confirm, so both kinds exist side by side in one process.
  UseSettings({});
  grid_position_operation whole(kDegrees, 0, -1, "ntv2", {1, 1, 1}, 0.0, both);
  ASSERT_TRUE(windowed.loader().partial());
  ASSERT_FALSE(whole.loader().partial());
  for (const LonLat& p : std::vector<LonLat>{{8.1, 50.1}, {11.9, 51.9}, {9.3, 50.7}, {8.2, 51.8}, {11.5, 50.3}}) {
    operation_position q({}, -1, kRadians);
    q.x = p.lon * kDeg;
    q.y = p.lat * kDeg;
    windowed.forward(q);
    whole.forward(q);
    EXPECT_EQ(windowed.target().set_flags, kPresent);
    EXPECT_NEAR(windowed.target().x, whole.target().x, 1e-15);
    EXPECT_NEAR(windowed.target().y, whole.target().y, 1e-15);
  }
  // The parent is 9 nodes wide and a window holds 5, so 8.1 E and 11.9 E cannot share one. The
  // points alternate between west and east to make the window move again and again.
  EXPECT_GE(windowed.window_reads(), 4u);
}

TEST_F(Geo2OperationsTest, TwoThreadsBuildAndShiftAtOnce) {
  // Two chart datums converting on two threads (the display and an export): the settings, the
  // loader registry and the transform lookup are made and used by both from a cold start.
  if (!HaveProjGrid("BETA2007.gsb") || !HaveProjGrid("ntf_r93.gsb")) GTEST_SKIP() << "proj-data is not installed";
  grid_position_operation reference(kDegrees, 0, -1, "ntv2", {1, 1, 1}, 0.0, ProjGrid("BETA2007.gsb"));
  reference.forward(Radians(10.0, 50.0));
  const double expected = reference.target().x;
  for (int round = 0; round < 5; ++round) {
    // Clears the shared state, so that in each round the threads meet it unprepared and race to
    // build it, not just to read it.
    Reset();
    std::vector<std::thread> threads;
    // One counter per thread, so no lock is needed: each thread writes to its own element, and the
    // vector is read only after the joins.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([t, expected, &wrong] {
        grid_position_operation op(kDegrees, 0, -1, "ntv2", {1, 1, 1}, 0.0,
                                   ProjGrid(t % 2 ? "ntf_r93.gsb" : "BETA2007.gsb"));
        for (int i = 0; i < 2000; ++i) {
          op.forward(Radians(t % 2 ? 2.0 : 10.0, t % 2 ? 46.0 : 50.0));
          // Even threads must match the single-threaded result bit for bit. Odd threads work on
          // another grid at the same time and are there to disturb; their results are not
          // compared.
          if (t % 2 == 0 && op.target().x != expected) ++wrong[static_cast<std::size_t>(t)];
        }
      });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
  }
}

}  // namespace
}  // namespace Vyk::geo2::test
