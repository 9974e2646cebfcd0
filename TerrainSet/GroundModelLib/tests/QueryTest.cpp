// Interpolated depths, inside tests, corners, polygon fill, the plane, cross sections, copies.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "CrossSection.h"
#include "GridFixture.h"
#include "TempFolder.h"
#include "TestNames.h"
#include "UserInterface.h"

using namespace GridTest;

namespace {

// Cell centres lie at half units, so (1.5, 1.5) is the centre of cell (1, 1) and gets its depth
// alone. At (2.0, 1.5) the point is midway between two centres: (10 + 20) / 2 = 15.
TEST(Interpolation, BilinearAtCentreIsTheCellAndHalfwayIsTheMean) {
  auto g = Scratch(4, 4);
  SetDepth(*g, 1, 1, 10.0);
  SetDepth(*g, 2, 1, 20.0);
  SetDepth(*g, 1, 2, 30.0);
  SetDepth(*g, 2, 2, 40.0);
  double d = 0;
  ASSERT_TRUE(g->GetDepthLocalInterpolated(1.5, 1.5, d, CDTM::INTERPOLATION_BILINEAR));
  EXPECT_NEAR(d, 10.0, 1e-9);
  ASSERT_TRUE(g->GetDepthLocalInterpolated(2.0, 1.5, d, CDTM::INTERPOLATION_BILINEAR));
  EXPECT_NEAR(d, 15.0, 1e-9);
  // Quarter of the way in both directions: weights 9/16, 3/16, 3/16, 1/16.
  ASSERT_TRUE(g->GetDepthLocalInterpolated(1.75, 1.75, d, CDTM::INTERPOLATION_BILINEAR));
  // The point is a quarter of a cell from the centre of (1, 1), so that cell weighs 0.75 * 0.75 =
  // 9/16. The sum is 280 / 16 = 17.5.
  EXPECT_NEAR(d, (9 * 10 + 3 * 20 + 3 * 30 + 1 * 40) / 16.0, 1e-9);
  ASSERT_TRUE(g->GetDepthLocalInterpolated(2.9, 2.9, d, CDTM::INTERPOLATION_DEEPEST));
  EXPECT_NEAR(d, 40.0, 1e-9);
  // All four cells around (1.9, 1.9) are set, yet this mode takes the cell the point lies in, (1,
  // 1), and not the nearest higher ones.
  ASSERT_TRUE(g->GetDepthLocalInterpolated(1.9, 1.9, d, CDTM::INTERPOLATION_FIRST_SET));
  EXPECT_NEAR(d, 10.0, 1e-9);
}

struct SFallbackCase {
  const char* name;
  double x, y;        // own cell (1, 1) or its neighbour (2, 1) set, as `ownSet` says
  bool ownSet;
  bool expected;
  double depth;
};

// Found by the test framework through the namespace of its argument, so it has to stay beside the
// struct. It prints the case name where the framework would otherwise dump raw bytes.
void PrintTo(const SFallbackCase& c, std::ostream* os) { *os << c.name; }

class BilinearFallback : public ::testing::TestWithParam<SFallbackCase> {};

TEST_P(BilinearFallback, WeightsDecide) {
  const auto& c = GetParam();
  auto g = Scratch(4, 4);
  SetDepth(*g, c.ownSet ? 1 : 2, 1, 7.0);
  // The start value of -1 is one no case expects, so it shows that a failed lookup leaves the
  // caller's variable alone.
  double d = -1;
  EXPECT_EQ(g->GetDepthLocalInterpolated(c.x, c.y, d, CDTM::INTERPOLATION_BILINEAR), c.expected);
  if (c.expected) EXPECT_NEAR(d, c.depth, 1e-9);
  else EXPECT_EQ(d, -1);
}

// The weights of the one set cell are, in order, 0.9 * 0.9 = 0.81, 0.55 * 0.55 = 0.3025, 0.495 * 1
// = 0.495 and 0.05 * 0.55 = 0.0275. Where a depth is given it is the full 7.0, not 7.0 scaled by
// the weight, so empty neighbours don't pull the result towards zero.
const SFallbackCase kFallbackCases[] = {
    {"own cell near its centre", 1.6, 1.6, true, true, 7.0},
    {"own cell near a corner falls back to its depth", 1.95, 1.95, true, true, 7.0},
    {"only the neighbour set, heavy enough", 1.995, 1.5, false, true, 7.0},
    {"only the neighbour set, too light", 1.55, 1.95, false, false, 0},
};
INSTANTIATE_TEST_SUITE_P(Cases, BilinearFallback, ::testing::ValuesIn(kFallbackCases), Vyk::Test::NameOfCase());

TEST(Interpolation, DeepestStartsAtMinusOneHundredThousandAndNoneOnEmptyCellFails) {
  auto g = std::make_unique<CDTM>(nullptr, Gridpt(0, 0, 0), 2ul, 2ul, 1.0, 1.0, 0.0, 0);
  g->SetMinMaxDepth(-300000, -200000, 10, 0);
  for (unsigned x = 0; x < 2; ++x)
    for (unsigned y = 0; y < 2; ++y) SetDepth(*g, x, y, -250000 - 10.0 * x);
  double d = 0;
  ASSERT_TRUE(g->GetDepthLocalInterpolated(1.0, 1.0, d, CDTM::INTERPOLATION_DEEPEST));
  EXPECT_EQ(d, -100000.0);
  auto e = Scratch(3, 3);
  // Without interpolation the cell under the point must itself be set; the same call succeeds once
  // (1, 1) has a depth.
  EXPECT_FALSE(e->GetDepth(Gridpt(1.5, 1.5, 0), d, CDTM::INTERPOLATION_NONE));
  SetDepth(*e, 1, 1, 3.0);
  EXPECT_TRUE(e->GetDepth(Gridpt(1.5, 1.5, 0), d, CDTM::INTERPOLATION_NONE));
  EXPECT_NEAR(d, 3.0, 1e-9);
  EXPECT_FALSE(e->GetDepth(Gridpt(-0.5, 1.5, 0), d, CDTM::INTERPOLATION_NONE));
  // Comparisons with NaN are false, so a range test written as "below or above the limits" would
  // let it through. The lookup must still report failure.
  EXPECT_FALSE(e->GetDepthLocalInterpolated(NAN, 1.0, d, CDTM::INTERPOLATION_BILINEAR));
}

TEST(Geometry, SameSizesCornersAndInside) {
  struct SCase {
    const char* name;
    double e0, cell, rotation;
    unsigned long columns;
    bool same;
  };
  // The origin has a tolerance: 5e-7 passes and 2e-6 doesn't. Cell size and rotation are held
  // tighter, as a difference of 1e-7 is already enough to make the grids differ.
  const SCase cases[] = {
      {"identical", 100, 1.0, 30, 10, true},
      {"origins 5e-7 apart", 100.0000005, 1.0, 30, 10, true},
      {"origins 2e-6 apart", 100.000002, 1.0, 30, 10, false},
      {"cell sizes 1.0 and 1.0000001", 100, 1.0000001, 30, 10, false},
      {"rotation differs", 100, 1.0, 30.0000001, 10, false},
      {"columns differ", 100, 1.0, 30, 11, false},
  };
  auto a = Scratch(10, 5, 1.0, 100, 200, 30);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto b = Scratch(c.columns, 5, c.cell, c.e0, 200, c.rotation);
    EXPECT_EQ(a->HasSameSizes(*b), c.same);
  }
  auto g = Scratch(130, 70, 2.0, 1000, 2000, 0);
  Gridpt corners[4];
  g->GetCorners(corners);
  // The corners run anticlockwise from the origin. The grid is 130 * 2 = 260 m wide and 70 * 2 =
  // 140 m high.
  const double expected[4][2] = {{1000, 2000}, {1260, 2000}, {1260, 2140}, {1000, 2140}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(corners[i].x, expected[i][0]);
    EXPECT_DOUBLE_EQ(corners[i].y, expected[i][1]);
  }
  g->GetCorners(2, 1, corners);  // the last block: columns 128..130, rows 64..70
  // Block (2, 1) starts at column 2 * 64 = 128 and row 64, so at 1000 + 256 and 2000 + 128. Its
  // far corner stops at the grid's edge, not at a full block of 64 cells.
  EXPECT_DOUBLE_EQ(corners[0].x, 1256);
  EXPECT_DOUBLE_EQ(corners[0].y, 2128);
  EXPECT_DOUBLE_EQ(corners[2].x, 1260);
  EXPECT_DOUBLE_EQ(corners[2].y, 2140);
  EXPECT_TRUE(g->IsInside(Gridpt(1000, 2000, 0)));
  // The low edges belong to the grid and the high edges don't: E = 1260 would be column 130, one
  // past the last.
  EXPECT_FALSE(g->IsInside(Gridpt(1260, 2000, 0)));
  EXPECT_FALSE(g->IsInside(Gridpt(999.99, 2000, 0)));
}

TEST(Plane, ThroughThreePointsWhicheverPivotWorks) {
  struct SCase {
    const char* name;
    Gridpt p1, p2, p3;
    double a, b, c;
  };
  // H = 2E - 3N + 5, with pivots that make the first test degenerate.
  auto h = [](double e, double n) { return 2 * e - 3 * n + 5; };
  const SCase cases[] = {
      {"general", Gridpt(0, 0, h(0, 0)), Gridpt(1, 0, h(1, 0)), Gridpt(0, 1, h(0, 1)), 2, -3, 5},
      {"vertical first edge", Gridpt(3, 1, h(3, 1)), Gridpt(3, 4, h(3, 4)), Gridpt(7, 2, h(7, 2)), 2, -3, 5},
      {"first two points equal", Gridpt(1, 1, h(1, 1)), Gridpt(1, 1, h(1, 1)), Gridpt(4, 2, h(4, 2)), 0, 0, 0},
      {"collinear", Gridpt(0, 0, 1), Gridpt(1, 1, 2), Gridpt(2, 2, 3), 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Face3D f(c.p1, c.p2, c.p3);
    EXPECT_NEAR(f.a, c.a, 1e-9);
    EXPECT_NEAR(f.b, c.b, 1e-9);
    // The constant is compared just for the cases with a slope, so its value for degenerate input
    // is left open.
    if (c.a != 0 || c.b != 0) { EXPECT_NEAR(f.c, c.c, 1e-9); }
  }
  Gridpt p(10, 20, 0);
  Face3D(Gridpt(0, 0, h(0, 0)), Gridpt(1, 0, h(1, 0)), Gridpt(0, 1, h(0, 1))).GetHeight(p);
  // GetHeight puts its answer in the z of the point passed in: 2 * 10 - 3 * 20 + 5 = -35.
  EXPECT_NEAR(p.z, h(10, 20), 1e-9);
}

TEST(PolygonFill, TriangleOfEqualHeightsFillsCoveredCellsOnly) {
  auto g = Scratch(10, 10);
  // Polygon points carry heights, positive upwards, while cells hold depths, so height 1 must come
  // back as depth -1.
  const Gridpt tri[3] = {Gridpt(0, 0, 1), Gridpt(10, 0, 1), Gridpt(0, 10, 1)};
  bool ok = true;
  g->Add(tri, 3, &ok, CGPM::UPD_OVERWRITE, 0);
  for (unsigned x = 0; x < 10; ++x)
    for (unsigned y = 0; y < 10; ++y) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      // Rounding may put a centre lying exactly on the edge on either side, so no result is
      // demanded there. Cell (5, 4), with its centre at (5.5, 4.5), is one of these.
      if (x + y + 1 == 10) continue;  // centres on the hypotenuse itself
      double d = 0;
      const bool inside = x + y + 1 < 10;  // centre (x + .5, y + .5) below the hypotenuse
      EXPECT_EQ(g->GetDepthLocal(x, y, d), inside);
      if (inside) { EXPECT_NEAR(d, -1.0, 1e-9); }
    }
  // A sloping plane: cells take the plane's height at their centres.
  auto s = Scratch(8, 8, 2.0, 100, 100);
  const Gridpt square[4] = {Gridpt(100, 100, 0), Gridpt(116, 100, -16), Gridpt(116, 116, -16),
                            Gridpt(100, 116, 0)};
  s->Add(square, 4, &ok, CGPM::UPD_OVERWRITE, 1);
  double d = 0;
  ASSERT_TRUE(s->GetDepthLocal(3, 5, d));
  EXPECT_NEAR(d, 7.0, 1e-9);  // centre E = 107: H = -(107 - 100)
  // One point is the point Add, two points do nothing.
  auto one = Scratch(4, 4);
  const Gridpt p[2] = {Gridpt(2.5, 1.5, -4), Gridpt(0.5, 0.5, -9)};
  // The count decides, not the contents: the first point alone sets cell (2, 1) further down, but
  // passed as one of two it leaves no trace.
  one->Add(p, 2, &ok, CGPM::UPD_OVERWRITE, 0);
  EXPECT_FALSE(one->GetDepthLocal(2, 1, d));
  EXPECT_FALSE(one->GetDepthLocal(0, 0, d));
  one->Add(p, 1, &ok, CGPM::UPD_OVERWRITE, 0);
  ASSERT_TRUE(one->GetDepthLocal(2, 1, d));
  EXPECT_NEAR(d, 4.0, 1e-9);
}

TEST(CrossSection, OutsideToOutsideIsClippedAndMeasuredFromTheUnclippedStart) {
  // 11 x 11 cells of 2 m: grid points 0..10 each way on [0, 20] m.
  auto g = Scratch(11, 11, 2.0);
  for (unsigned x = 0; x < 11; ++x)
    for (unsigned y = 0; y < 11; ++y) SetDepth(*g, x, y, x + 0.5);
  double *dist = nullptr, *depth = nullptr;
  int n = 0;
  // From E = -10 to E = 40 along N = 11 (grid y = 5.5): clipped to x in [0, 10].
  g->GetCrossSection(Gridpt(-10, 11, 0), Gridpt(40, 11, 0), &dist, &depth, &n, CDTM::INTERPOLATION_FIRST_SET);
  // The samples lie where the line crosses whole grid columns, x = 0 to 10. Distances still count
  // from E = -10, so the first is 10 m and the last 30 m.
  ASSERT_EQ(n, 11);
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(dist[i], 10 + 2 * i, 1e-9);  // grid x = i at E = 2i, 10 m from the start
    EXPECT_NEAR(depth[i], i + 0.5, 1e-9);
  }
  // GetCrossSection hands over two arrays made with new[], which the caller must free before
  // reusing the pointers for the next call.
  delete[] dist;
  delete[] depth;
  // Entirely outside: nothing.
  g->GetCrossSection(Gridpt(-10, -10, 0), Gridpt(-5, 30, 0), &dist, &depth, &n, CDTM::INTERPOLATION_FIRST_SET);
  EXPECT_EQ(n, 0);
  // An empty result sets both pointers to null, so the freed addresses from the previous call
  // don't remain in them.
  EXPECT_EQ(dist, nullptr);
  EXPECT_EQ(depth, nullptr);
  // Inside one cell: at most one sample at distance 0.
  g->GetCrossSection(Gridpt(4.2, 4.2, 0), Gridpt(5.8, 5.0, 0), &dist, &depth, &n, CDTM::INTERPOLATION_FIRST_SET);
  // In grid units the line runs from (2.1, 2.1) to (2.9, 2.5) and crosses no whole column or row,
  // which leaves the start as the single sample.
  ASSERT_EQ(n, 1);
  EXPECT_EQ(dist[0], 0);
  delete[] dist;
  delete[] depth;
}

TEST(CrossSection, DiagonalGivesTwoSamplesAtZeroAndObjectKeepsMaximum) {
  auto g = Scratch(6, 6);
  for (unsigned x = 0; x < 6; ++x)
    for (unsigned y = 0; y < 6; ++y) SetDepth(*g, x, y, 10.0 + x + y);
  CCrossSection section;
  Gridpt from(0.5, 0.5, 0), to(4.5, 4.5, 0);
  section.Initialize(g.get(), from, to, CDTM::INTERPOLATION_FIRST_SET);
  // Each direction gives five samples. On the diagonal they fall in pairs at the same distance, so
  // the start appears twice and the order below is checked as not falling, rather than as strictly
  // rising.
  ASSERT_EQ(section.GetNrOfElements(), 10);  // x and y samples at every step, merged
  EXPECT_EQ(section.GetDistances()[0], 0);
  EXPECT_EQ(section.GetDistances()[1], 0);
  for (int i = 1; i < section.GetNrOfElements(); ++i) EXPECT_GE(section.GetDistances()[i], section.GetDistances()[i - 1]);
  // The deepest cell on the line is (4, 4), where it ends: 10 + 4 + 4 = 18.
  EXPECT_NEAR(section.GetMaxDepth(), 18.0, 1e-9);
  ASSERT_NE(section.GetPointArray(), nullptr);
  CCrossSection none;
  // A null grid gives an empty section and no failure.
  none.Initialize(nullptr, from, to, CDTM::INTERPOLATION_FIRST_SET);
  EXPECT_EQ(none.GetNrOfElements(), 0);
}

class Copies : public ::testing::Test {
 protected:
  Vyk::Test::CTempFolder m_dir{"dtmcopies"};
};

TEST_F(Copies, InMemoryCopyKeepsCodingAndCellsAndIsWrittenCompressedWhenDeleted) {
  const std::string source = m_dir.File("source.mtr"), target = m_dir.File("copy.mtr");
  {
    // 70 columns pass the block width of 64, so the copy has to handle a second, partial block.
    CDTM g(source.c_str(), Gridpt(5, 6, 0), 70ul, 3ul, 0.5, 0.25, 12.0, 0);
    g.SetMinMaxDepth(-20, 20, 0.001, 0);
    for (unsigned x = 0; x < 70; x += 3) SetDepth(g, x, x % 3, x * 0.1);
    Vyk::Test::WriteBytes(target, {'o', 'l', 'd'});
    CDTM* copy = g.CopyInMemory(target.c_str());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->HasSameSizes(g));
    EXPECT_EQ(Vyk::Test::ReadBytes(target), (std::vector<uint8_t>{'o', 'l', 'd'}));  // not deleted up front
    // Codes are compared, not depths, so cells without a depth are checked as well.
    for (unsigned x = 0; x < 70; ++x)
      for (unsigned y = 0; y < 3; ++y) ASSERT_EQ(CodeAt(*copy, x, y), CodeAt(g, x, y));
    // The caller owns the copy, and deleting it is what writes the target file over the old bytes.
    delete copy;
  }
  CDTM reread(target.c_str());
  EXPECT_TRUE(reread.IsCompressed());
  double mn = 0, mx = 0, iv = 0;
  reread.Coder().GetMinMaxDepth(mn, mx, iv);
  EXPECT_EQ(iv, 0.001);
  double d = 0;
  // Column 69 is the last one set, in row 0 since 69 % 3 = 0, and it lies in the second block. Its
  // depth is 69 * 0.1 = 6.9.
  ASSERT_TRUE(reread.GetDepthLocal(69, 0, d));
  EXPECT_NEAR(d, 6.9, 1e-9);
}

TEST_F(Copies, PlainCopyIsTheSameImageAndAFailedCopyLeavesTheOldFile) {
  const std::string source = m_dir.File("source.mtr"), target = m_dir.File("plain.mtr");
  {
    CDTM g(source.c_str(), Gridpt(5, 6, 0), 65ul, 66ul, 1.0, 1.0, 0.0, 0);
    g.SetMinMaxDepth(-20, 20, 0.001, 0);
    // 65 x 66 cells need two blocks each way. Row 65 - x stays between 1 and 65, so every cell set
    // lies inside the grid.
    for (unsigned x = 0; x < 65; x += 4) SetDepth(g, x, 65 - x, x * 0.1);
    Vyk::Test::WriteBytes(target, {'o', 'l', 'd'});
    EXPECT_EQ(g.Copy(target.c_str(), 0, 0), 1);
    // Brings the source file up to date with the cells set in memory, as both files are compared
    // byte for byte below.
    g.FlushViewOfFile();
  }
  EXPECT_EQ(Vyk::Test::ReadBytes(target), Vyk::Test::ReadBytes(source));
  // Only the target left in the folder beside the source: no temporary file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.Path()), {}), 2);
  CDTM g(source.c_str());
  const std::string missing = m_dir.File("no-such-folder/plain.mtr");
  // The target's folder doesn't exist, so the copy can't be created. The error must name the path,
  // and nothing may appear there.
  EXPECT_NE(Thrown([&] { g.Copy(missing.c_str(), 0, 0); }).find("no-such-folder"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(Copies, GridThatCannotBeSavedWhenDestroyedIsShownNamingTheFile) {
  Vyk::Ui::CRecordingUserInterface sink;
  // The sink is installed before the grid is made, so it is still in place when the grid's
  // destructor reports.
  Vyk::Ui::CScopedUserInterface scope(sink);
  const std::string file = m_dir.File("gone/grid.mtr");
  {
    // The folder "gone" doesn't exist, yet creating the grid and setting a cell must succeed. The
    // failure comes when the destructor saves, and since an exception shouldn't leave a
    // destructor, it is shown as an error message.
    CDTM g(file.c_str(), Gridpt(0, 0, 0), 4ul, 4ul, 1.0, 1.0, 0.0, 1);
    SetDepth(g, 1, 1, 2.0);
  }
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_NE(sink.Messages()[0].text.find(file), std::string::npos);
  EXPECT_EQ(sink.Messages()[0].kind, Vyk::Ui::MessageKind::Error);
  // A grid saved without trouble says nothing.
  sink.Clear();
  {
    CDTM g(m_dir.File("fine.mtr").c_str(), Gridpt(0, 0, 0), 4ul, 4ul, 1.0, 1.0, 0.0, 1);
    SetDepth(g, 1, 1, 2.0);
  }
  EXPECT_TRUE(sink.Messages().empty());
}

}  // namespace
