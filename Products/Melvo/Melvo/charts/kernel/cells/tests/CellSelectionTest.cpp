// The selection of the cells a view draws and the band areas, on hand-made known cells whose
// coverages are boxes (areas worked out by hand), and the device form of band areas.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CellSelection.h"
#include "CellTestSupport.h"
#include "TestNames.h"

namespace Vyk {
namespace {

using CellTest::AbsArea;
using CellTest::Box;
using CellTest::BoxArea;
using CellTest::DifferenceArea;
using Iterator = S57::CCellManager::iterator;

class SelectionTest : public ::testing::Test {
 protected:
  void SetUp() override { DisplayManagers::CQUsageSettings::Release(); }
  void TearDown() override { DisplayManagers::CQUsageSettings::Release(); }

  // A known cell with a prepared coverage (nothing to load).
  Iterator Add(int32_t usage, int32_t scale, const Cad::CAreaSet& coverage, const std::string& name) {
    const Iterator cell = m_manager.AppendEmptyCell();
    CellTest::SetHeader(*cell, usage, scale, {0, 0, 0, 0});
    cell->Header()[64005] = name;
    cell->coverage = coverage;
    cell->coveragePrepared = true;
    return cell;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const Iterator& it : m_result) names.push_back(std::get<std::string>(it->Header().Get(64005)));
    return names;
  }
  void Collect(const CCellPredicate& predicate) {
    CollectVisibleCells(m_manager, m_view, predicate, m_result, m_bands);
  }
  void ExpectBand(uint32_t band, const Cad::CAreaSet& expected) {
    SCOPED_TRACE("band " + std::to_string(band));
    ASSERT_TRUE(m_bands.contains(band));
    EXPECT_LT(DifferenceArea(m_bands.at(band), expected), 1e-9);
  }

  S57::CCellManager m_manager;
  Cad::CAreaSet m_view = BoxArea({0, 0, 10, 10});
  std::vector<Iterator> m_result;
  BandAreas m_bands;
};

Cad::CAreaSet Minus(const Cad::CAreaSet& a, const Cad::CAreaSet& b) {
  Cad::CAreaSet r;
  Cad::CombineAreaSets(Cad::AreaSetDifference, a, b, r, false);
  return r;
}

TEST_F(SelectionTest, NoCellOverlapsTheViewLeavesEverythingEmpty) {
  Add(3, 50000, BoxArea({20, 20, 30, 30}), "far");
  Collect(CDrawAllCells());
  EXPECT_TRUE(m_result.empty());
  EXPECT_TRUE(m_bands.empty());
}

TEST_F(SelectionTest, HarbourInsideApproachClaimsFirstAndTheBandsKeepWhatWasLeft) {
  const auto approach = BoxArea({0, 0, 6, 10});
  const auto harbour = BoxArea({2, 2, 4, 4});
  Add(4, 50000, approach, "approach");
  Add(5, 20000, harbour, "harbour");
  Collect(CDrawAllCells());
  EXPECT_EQ(Names(), (std::vector<std::string>{"harbour", "approach"}));
  ExpectBand(7, m_view);
  ExpectBand(6, m_view);
  ExpectBand(5, m_view);
  ExpectBand(4, Minus(m_view, harbour));
  for (uint32_t band : {3u, 2u, 1u, 0u}) ExpectBand(band, BoxArea({6, 0, 10, 10}));
}

TEST_F(SelectionTest, ABandWithoutCellsGetsTheAreaOfTheBandAboveIt) {
  const auto coastal = BoxArea({0, 0, 6, 10});
  const auto harbour = BoxArea({2, 2, 4, 4});
  Add(3, 50000, coastal, "coastal");
  Add(5, 20000, harbour, "harbour");
  Collect(CDrawAllCells());
  EXPECT_EQ(Names(), (std::vector<std::string>{"harbour", "coastal"}));
  ExpectBand(5, m_view);
  ExpectBand(4, m_view);
  ExpectBand(3, Minus(m_view, harbour));
  ExpectBand(2, BoxArea({6, 0, 10, 10}));
}

TEST_F(SelectionTest, RangeAndDecodedUsagesAreDrawnAndHideNothing) {
  Add(3, 50000, BoxArea({0, 0, 6, 10}), "coastal");
  Add(103, 50000, m_view, "usage 103");
  Add(152, 50000, m_view, "range 152");
  Collect(CDrawAllCells());
  EXPECT_EQ(Names(), (std::vector<std::string>{"range 152", "usage 103", "coastal"}));
  ExpectBand(3, m_view);
  ExpectBand(0, BoxArea({6, 0, 10, 10}));
}

// A negative usage is ordered last and drawn without coverage; it closes no bands, so the
// coastal cell keeps its band and the selection ends at once.
TEST_F(SelectionTest, ANegativeUsageDrawnLastClosesNoBands) {
  Add(3, 50000, BoxArea({0, 0, 6, 10}), "coastal");
  Add(-5, 50000, m_view, "negative");
  Collect(CDrawAllCells());
  EXPECT_EQ(Names(), (std::vector<std::string>{"coastal", "negative"}));
  ExpectBand(3, m_view);
  ExpectBand(2, BoxArea({6, 0, 10, 10}));
  ExpectBand(0, BoxArea({6, 0, 10, 10}));
  EXPECT_EQ(m_bands.size(), 8u);
}

TEST_F(SelectionTest, AHeaderThatIsNotAnIntegerIsReadAsMissingAndNeverThrows) {
  const Iterator text = Add(0, 50000, m_view, "text usage");
  text->Header()[64004] = std::string("harbour");
  text->Header()[64105] = 1.5f;
  const Iterator missing = Add(0, 50000, m_view, "no usage");
  missing->Header().erase(64004);
  CDrawCellByCompilationScaleAndCoverage predicate(0);
  EXPECT_NO_THROW(Collect(predicate));
  // Both are usage 0 (key 999, band 0): drawn, hiding nothing; the missing one got its 0.
  EXPECT_EQ(Names(), (std::vector<std::string>{"text usage", "no usage"}));
  EXPECT_EQ(std::get<int32_t>(missing->Header().Get(64004)), 0);
  ExpectBand(0, m_view);
}

// The view 100 x 100; an accepted coastal cell (usage 3) covers it but for a hole; a cell the
// predicate rejects (compiled at 1:1000) covers the hole.
struct HoleCase {
  std::string name;
  double holeTop;   // the hole is (50, 50) to (52, holeTop): 10 or 10.5 of the view's 10000
  int32_t usage;    // of the filler: 6 (not the lowest key), 1 (the lowest)
  int32_t profile;  // PRSP of the filler
  bool filled;
};

void PrintTo(const HoleCase& c, std::ostream* out) { *out << c.name; }

class HoleFilling : public SelectionTest, public ::testing::WithParamInterface<HoleCase> {};

TEST_P(HoleFilling, RejectedCellsFillOnlyHolesOfAThousandthUnlessLowest) {
  m_view = BoxArea({0, 0, 100, 100});
  Cad::CAreaSet coastal = BoxArea({0, 0, 100, 100});
  Cad::Ring hole = BoxArea({50, 50, 52, GetParam().holeTop}).rings[0];
  hole.hole = true;
  coastal.rings.push_back(hole);
  const auto filler = BoxArea({49, 49, 53, 56});
  Add(GetParam().usage, 1000, filler, "filler")->Header()[64011] = GetParam().profile;
  Add(3, 50000, coastal, "coastal");
  Collect(CDrawCellByCompilationScaleAndCoverage(30000));
  const auto holeArea = BoxArea({50, 50, 52, GetParam().holeTop});
  ExpectBand(3, GetParam().filled && GetParam().usage == 6 ? Minus(m_view, filler) : m_view);
  if (GetParam().filled) {
    EXPECT_EQ(Names(), (std::vector<std::string>{"coastal", "filler"}));
    // The filler's band gains the hole; every band below loses the filler's coverage.
    ExpectBand(0, Cad::CAreaSet());
    if (GetParam().usage == 6) {
      ExpectBand(6, m_view);
      ExpectBand(5, Minus(m_view, filler));
      ExpectBand(2, Cad::CAreaSet());
    } else {
      ExpectBand(1, holeArea);
    }
  } else {
    EXPECT_EQ(Names(), (std::vector<std::string>{"coastal"}));
    for (uint32_t band : {2u, 1u, 0u}) ExpectBand(band, holeArea);
  }
}

const HoleCase kHoles[] = {
    {"hole of a thousandth is filled", 55.0, 6, 1, true},
    {"hole above a thousandth is not", 55.25, 6, 1, false},
    {"lowest key fills any hole", 55.25, 1, 1, true},
    {"product 200 never fills", 55.0, 1, 200, false},
};

INSTANTIATE_TEST_SUITE_P(Table, HoleFilling, ::testing::ValuesIn(kHoles), Vyk::Test::NameOfCase());

TEST_F(SelectionTest, PredicatesThatIgnoreCoverageFillNoHole) {
  Add(3, 50000, BoxArea({0, 0, 6, 10}), "coastal");
  Add(6, 1000, BoxArea({6, 0, 10, 10}), "berthing");
  DisplayManagers::Impl::CDrawCellsOfUsage predicate(3);
  Collect(predicate);
  EXPECT_EQ(Names(), (std::vector<std::string>{"coastal"}));
  ExpectBand(0, BoxArea({6, 0, 10, 10}));
}

// The device form: pixels = 10 x chart units, y flipped, clipped to a 1000 x 1000 screen.
Cad::Point ToDevice(const Cad::Point& p) { return {p.x * 10, 1000 - p.y * 10}; }

double MaxOutside(const Cad::CAreaSet& set, double x0, double y0, double x1, double y1) {
  double worst = 0;
  for (const auto& ring : set.rings)
    for (const auto& p : ring.points)
      worst = std::max({worst, x0 - p.x, p.x - x1, y0 - p.y, p.y - y1});
  return worst;
}

TEST(BandAreaDevice, ShrinksByATenthDropsSmallOrOutsideRingsAndCapsTheShift) {
  const auto clip = BoxArea({0, 0, 1000, 1000});
  // 10 x 10 px: kept, every edge 0.1 px inward.
  const auto kept = BandAreaToDevice(ToDevice, clip, BoxArea({10, 10, 11, 11}));
  ASSERT_EQ(kept.rings.size(), 1u);
  EXPECT_NEAR(std::fabs(Cad::RingArea(kept.rings[0].points)), 9.8 * 9.8, 1e-9);
  EXPECT_LT(MaxOutside(kept, 100.1 - 1e-9, 889.1 - 1e-9, 109.9 + 1e-9, 899.9 + 1e-9), 1e-12);
  // 4 x 4 px: below 20 square pixels.
  EXPECT_TRUE(BandAreaToDevice(ToDevice, clip, BoxArea({10, 10, 10.4, 10.4})).rings.empty());
  // Outside the clip.
  EXPECT_TRUE(BandAreaToDevice(ToDevice, clip, BoxArea({200, 200, 210, 210})).rings.empty());
  // A ring folded onto itself collapses.
  Cad::CAreaSet folded;
  folded.rings.push_back({{{10, 10}, {30, 10}, {20, 10}}, false, false});
  EXPECT_TRUE(BandAreaToDevice(ToDevice, clip, folded).rings.empty());
  // A sliver of 200 x 10 px: the sharp corner's shift is held to 1 px.
  Cad::CAreaSet sliver;
  sliver.rings.push_back({{{10, 50}, {30, 50}, {10, 51}}, false, false});
  const auto thin = BandAreaToDevice(ToDevice, clip, sliver);
  ASSERT_EQ(thin.rings.size(), 1u);
  EXPECT_LE(MaxOutside(thin, 100, 490, 300, 500), 1e-9);
  double tip = 0;
  for (const auto& p : thin.rings[0].points) tip = std::max(tip, p.x);
  EXPECT_GE(tip, 299.0 - 1e-9);
}

TEST(BandAreaDevice, EveryBandInAscendingOrderAndAnEmptyOneStaysEmpty) {
  BandAreas bands;
  bands[0] = Cad::CAreaSet();
  bands[4] = BoxArea({10, 10, 20, 20});
  bands[5] = BoxArea({150, 150, 160, 160});
  ConvertBandAreasToDevice(ToDevice, BoxArea({0, 0, 1000, 1000}), bands);
  EXPECT_TRUE(bands[0].rings.empty());
  ASSERT_EQ(bands[4].rings.size(), 1u);
  EXPECT_NEAR(std::fabs(Cad::RingArea(bands[4].rings[0].points)), 99.8 * 99.8, 1e-6);
  EXPECT_TRUE(bands[5].rings.empty());
}

}  // namespace
}  // namespace Vyk
