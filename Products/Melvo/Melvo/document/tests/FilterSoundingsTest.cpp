// Spot-sounding generation: the spacing table, sector codes and the pattern table as cases, the
// phase runs' rules (spacing, margins, golden and rejected soundings), qualification and the
// move of shallow marks, and a whole filter run.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "FilterFactory.h"
#include "FilterSoundings.h"
#include "MelvoData.h"
#include "MelvoOptions.h"
#include "MelvoPointBuffer.h"
#include "ScopedRegistryFolder.h"
#include "SmartReader.h"
#include "SpotSoundingCache.h"
#include "TempFolder.h"
#include "VYKGrid.h"
#include "VYKGridLevelWriter.h"
#include "ZLD.h"
#include "ZLDIterator.h"

using namespace Vyk;
using namespace Vyk::Melvo::Filters;
using VYK::ZLD2::CZLDIterator;
using VYK::ZLD2::SZLDSounding;

namespace {

TEST(SpotSpacing, TableInterpolationAndEmptyMap) {
  spacing_map empty;
  try {
    empty(1.0);
    ADD_FAILURE();
  } catch (const empty_error& e) {
    EXPECT_STREQ(e.what(), "cannot query empty interpolate_map");
  }
  const auto s = SpacingTable(1.0);
  struct Case {
    double z, d;
  };
  for (const Case c : {Case{-500, 500}, Case{-400, 500}, Case{-350, 450}, Case{-75, 100}, Case{-50, 50},
                       Case{-10, 50}, Case{75, 100}, Case{1000, 500}}) {
    SCOPED_TRACE(c.z);
    EXPECT_DOUBLE_EQ(s(c.z), c.d);
  }
  // Phase 1: 10 m shallower than 50 m, 30 m at 100 m depth.
  const auto p1 = SpacingTable(0.2);
  EXPECT_DOUBLE_EQ(p1(-30), 10.0);
  EXPECT_DOUBLE_EQ(p1(-100), 30.0);
}

TEST(SpotSectors, SectorOfNeighbours) {
  struct Case {
    double qx, qy;
    int sector;
  };
  // atan2(P - Q): a neighbour to the west is at angle 0 -> sector 4; east -> 0 (8 mod 8).
  for (const Case c : {Case{-10, 0, 4}, Case{10, 0, 0}, Case{0, -10, 6}, Case{0, 10, 2}, Case{-10, -10, 5},
                       Case{10, 10, 1}, Case{10, -10, 7}, Case{-10, 10, 3}}) {
    SCOPED_TRACE(testing::Message() << c.qx << "," << c.qy);
    EXPECT_EQ(SectorOf(0, 0, c.qx, c.qy), c.sector);
  }
}

TEST(SpotSectors, SectorCodes) {
  auto sector = [](double lo, double hi, double mean) {
    sSector s;
    s.smallest = lo;
    s.largest = hi;
    s.weights = 2.0;
    s.weighted = 2.0 * mean;
    return s;
  };
  // z = -16: relief needs 0.25 * 4 = 1 m; level within 0.01 r (r = 20: 0.2 m).
  EXPECT_EQ(SectorCode(sSector{}, -16, 20), 0);                       // empty
  EXPECT_EQ(SectorCode(sector(-17, -16.1, -16.5), -16, 20), 0);       // 0.9 m relief
  EXPECT_EQ(SectorCode(sector(-18, -17, -17.5), -16, 20), 1);         // spot above
  EXPECT_EQ(SectorCode(sector(-16, -14, -15), -16, 20), 2);           // spot below
  EXPECT_EQ(SectorCode(sector(-17, -15, -16.15), -16, 20), 3);        // level
}

TEST(SpotSectors, PatternTable) {
  struct Case {
    int codes[8];
    int cls;
    uint16_t bits;
  };
  const Case cases[] = {
      {{1, 1, 1, 1, 2, 2, 2, 2}, 0, 0},
      {{2, 2, 1, 1, 1, 1, 2, 2}, 0, 0},  // a rotation
      {{2, 2, 2, 2, 2, 2, 2, 2}, 1, 0x0400},
      {{1, 1, 1, 1, 1, 1, 1, 1}, 2, 0x0800},
      {{1, 1, 2, 2, 1, 1, 2, 2}, 3, 0x2000},
      {{3, 2, 3, 1, 1, 1, 1, 1}, 4, 0x2800},
      {{3, 1, 3, 2, 2, 2, 2, 2}, 5, 0x2400},
      {{0, 0, 0, 0, 0, 0, 0, 0}, -1, 0},
      {{1, 0, 0, 0, 2, 0, 0, 0}, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls);
    float score;
    EXPECT_EQ(ClassifySectors(c.codes, score), c.cls);
    EXPECT_EQ(ClassBits(ClassifySectors(c.codes, score)), c.bits);
  }
}

std::vector<sTinVertex> Seabed(int count, unsigned seed, double size, double depth) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0.0, size);
  std::vector<sTinVertex> v;
  for (int i = 0; i < count; ++i) {
    const double x = u(rng), y = u(rng);
    v.push_back({x, y, -depth + 2.0 * std::sin(x / 20.0) * std::cos(y / 15.0), 0, i / 60000,
                 static_cast<uint16_t>(i % 60000)});
  }
  return v;
}

TEST(SpotPhase, PhaseOneSpacingAndMarks) {
  for (const double depth : {30.0, 100.0}) {
    SCOPED_TRACE(depth);
    const auto spacing = SpacingTable(0.2);
    const double r = spacing(-depth);  // 10 m at 30 m depth (up to +-2 m relief: still 10), 30 m at 100 m
    auto v = Seabed(6000, 4, 300.0, depth);
    v[17].flags |= 0x0001;  // never read in practice; the worker takes what it gets
    int64_t accepted = 0;
    const CRealRectPosUp rect(0, 300, 300, 0);
    const auto changes = CZLDSoundingDecimationHelper::Rectangle(v, rect, rect, 0.0, 1, spacing, sSpotSettings{}, accepted);
    // Each spot lies at least the spacing from the corners around it when it is taken; later
    // flips can bring other spots closer, never near each other.
    std::vector<const sTinVertex*> spots;
    for (const auto& c : changes)
      if (c.flags & 0x0200) spots.push_back(&v[static_cast<std::size_t>(c.sectionId) * 60000 + c.index]);
    EXPECT_GT(spots.size(), 20u);
    for (std::size_t i = 0; i < spots.size(); ++i)
      for (std::size_t j = i + 1; j < spots.size(); ++j)
        ASSERT_GE(std::hypot(spots[i]->x - spots[j]->x, spots[i]->y - spots[j]->y), 0.5 * std::min(spacing(spots[i]->z), spacing(spots[j]->z)))
            << i << " " << j;
    // Sorted by section, then index.
    for (std::size_t i = 1; i < changes.size(); ++i) {
      if (!(changes[i].flags & 0x0800) && !(changes[i - 1].flags & 0x0800)) {
        EXPECT_TRUE(changes[i - 1].sectionId < changes[i].sectionId ||
                    (changes[i - 1].sectionId == changes[i].sectionId && changes[i - 1].index < changes[i].index));
      }
    }
    (void)r;
  }
}

TEST(SpotPhase, PhaseMustBeOneOrTwo) {
  VYK::ZLD2::CZLD model;
  const auto spacing = SpacingTable(1.0);
  CZLDSoundingDecimationHelper helper(model, spacing, sSpotSettings{});
  try {
    helper.Run(std::vector<CRealRectPosUp>{}, 3);
    ADD_FAILURE();
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "Phase must be 1 or 2");
  }
}

// --- over a model -------------------------------------------------------------------------------

struct SpotFixture : ::testing::Test {
  Vyk::Test::CTempFolder folder;
  Vyk::Registry::CScopedRegistryFolder registry;
  std::unique_ptr<CMelvoPointBuffer> buffer = std::make_unique<CMelvoPointBuffer>(16);
  CBasicFilterDocument document;
  CVYKGrid zoom, counts;

  VYK::ZLD2::CZLD& Model() { return buffer->Data().Model(); }
  void SetUp() override {
    auto options = std::make_unique<CMelvoOptions>();
    options->ViewMaxPointCount = 40000;
    CMelvoOptions::ReplaceInstance(std::move(options));
    CSpotSoundingCache::ResetInstance();
    ASSERT_TRUE(Model().Create(folder.File("spots.zld")));
  }
  void TearDown() override {
    CMelvoOptions::ReplaceInstance(nullptr);
    CSpotSoundingCache::ResetInstance();
  }
  void Grids() {
    ASSERT_TRUE(Model().EndImport());
    ASSERT_TRUE(zoom.Create(folder.File("spots.zlg"), 1.0, 0));
    ASSERT_TRUE(zoom.SetOrigin(0, 0, false));
    ASSERT_TRUE(zoom.AddLayer("SURVEYDATA", {0, 1, 2}));
    ASSERT_TRUE(counts.Create(folder.File("spots.zlc"), 4.0, 0));
    ASSERT_TRUE(counts.AddLayer("COUNTDATA", {0, 1}));
    CVYKGridLevelWriter w(counts, 0);
    CZLDIterator it(Model());
    SZLDSounding s;
    for (bool more = it.First(s); more; more = it.Next(s)) w.Add(s.x, s.y, {0.0, 0, 0});
    ASSERT_TRUE(w.Finish());
    document.zoomGrid = &zoom;
    document.countGrid = &counts;
    document.surveyPath = Model().GetPath();
  }
  bool RunPass(FilterSoundings& filter) {
    SmartReader reader(buffer.get());
    reader.SetDocument(&document);
    reader.SetAreaKind(kAreaEntireSurvey);
    reader.SetMode(filter.GetModeFlags());
    EXPECT_TRUE(reader.Prepare());
    filter.Attach(&reader);
    FilterPoint p;
    EXPECT_FALSE(filter.Next(p));
    const bool finished = filter.Finish();
    reader.Commit();
    return finished;
  }
};

TEST_F(SpotFixture, OneRectangleRunsPhaseOneWithoutMargin) {
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 40; ++j) ASSERT_TRUE(Model().AddSounding(i * 2.0 + 0.5, j * 2.0 + 0.5, -20.0 - 0.01 * i, 0));
  Grids();
  const auto spacing = SpacingTable(0.2);
  sSpotSettings settings;
  settings.maxPoints = 1000000;
  CZLDSoundingDecimationHelper helper(Model(), spacing, settings);
  ASSERT_TRUE(helper.Run(counts, 1));
  ASSERT_EQ(helper.GetMargins().size(), 1u);
  EXPECT_EQ(helper.GetMargins()[0], 0.0);
  EXPECT_GT(helper.GetAccepted(), 0);
  settings.maxPoints = 1600;  // four rectangles or more: margins from the spacing, at least 12 m
  CZLDSoundingDecimationHelper split(Model(), spacing, settings);
  ASSERT_TRUE(split.Run(counts, 1));
  ASSERT_GT(split.GetMargins().size(), 1u);
  for (const double m : split.GetMargins()) EXPECT_DOUBLE_EQ(m, 1.2 * 10.0);
}

TEST_F(SpotFixture, ShallowMarkMovesToTheHighestReachableSounding) {
  // A chain rising eastward, 8 m apart: 10 m searches reach the top at x = 40; beyond a 15 m gap
  // a higher sounding is out of reach; a rejected higher one close by is never a target.
  const double xs[] = {0, 8, 16, 24, 32, 40};
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(Model().AddSounding(100 + xs[i], 100, -20.0 + i * 0.1, i == 0 ? 0x0A00 : 0));
  ASSERT_TRUE(Model().AddSounding(155, 100, -10.0, 0));
  ASSERT_TRUE(Model().AddSounding(101, 101, -5.0, 0x0001));
  ASSERT_TRUE(Model().FlushBlocks());
  CZLDIterator it(Model());
  SZLDSounding start, best;
  ASSERT_TRUE(it.First(start));
  while (start.flags != 0x0A00) ASSERT_TRUE(it.Next(start));
  ASSERT_TRUE(FindShoalest(Model(), start, best));
  EXPECT_NEAR(best.x, 140, 1e-5);
  EXPECT_NEAR(best.height, -19.5, 0.006);
}

TEST_F(SpotFixture, UnconfirmedShallowMarkWithinTheDepthLimitStaysAShallowMark) {
  // Flat seabed: no sector has relief, so no class; inside the depth limit (z > -50) the mark
  // keeps 0x0A00, beyond it loses the class.
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j) ASSERT_TRUE(Model().AddSounding(i * 3.0, j * 3.0, -20.0, 0));
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j) ASSERT_TRUE(Model().AddSounding(200 + i * 3.0, j * 3.0, -80.0, 0));
  ASSERT_TRUE(Model().FlushBlocks());
  const auto spacing = SpacingTable(1.0);
  EXPECT_EQ(QualifySpotSounding(Model(), 30, 30, -20.0, 0x0A00, spacing, -50.0), 0x0A00);
  EXPECT_EQ(QualifySpotSounding(Model(), 230, 30, -80.0, 0x0A00, spacing, -50.0), 0x0200);
  EXPECT_EQ(QualifySpotSounding(Model(), 30, 30, -20.0, 0x1200, spacing, -50.0), 0x1200);
}

TEST_F(SpotFixture, FilterRunKeepsGoldenAndNeverMarksRejected) {
  std::mt19937 rng(2);
  std::uniform_real_distribution<double> u(0.0, 200.0);
  for (int i = 0; i < 8000; ++i) {
    const double x = u(rng), y = u(rng);
    const int32_t flags = i % 50 == 0 ? 0x0001 : (i == 7 ? 0x1A00 : (i == 8 ? 0x1200 : 0));
    ASSERT_TRUE(Model().AddSounding(x, y, -30.0 + 3.0 * std::sin(x / 25.0) * std::cos(y / 30.0), flags));
  }
  Grids();
  auto filter = CreateFilter(kFilterSoundings);
  auto* spots = dynamic_cast<FilterSoundings*>(filter.get());
  ASSERT_TRUE(spots);
  EXPECT_TRUE(spots->SetParameter(1, nullptr, 0, false));  // the decimation's ids are ignored
  const double five = 5.0;
  EXPECT_TRUE(spots->SetParameter(5, &five, 8, false));
  EXPECT_FALSE(spots->SetParameter(7, &five, 8, false));
  EXPECT_FALSE(spots->SetParameter(4, &five, 4, false));
  EXPECT_EQ(spots->GetMinimumDistance(), 5.0);
  ASSERT_TRUE(RunPass(*spots));
  int marked = 0, golden = 0;
  CZLDIterator it(Model());
  SZLDSounding s;
  for (bool more = it.First(s); more; more = it.Next(s)) {
    if (s.flags & 0x0001) {
      EXPECT_FALSE(s.flags & 0x0200);
    }
    if (s.flags & 0x1000) {
      ++golden;
      EXPECT_TRUE(s.flags & 0x0200);
    }
    marked += (s.flags & 0x0200) != 0;
  }
  EXPECT_EQ(golden, 2);
  EXPECT_GT(marked, 10);
  EXPECT_EQ(static_cast<int>(CSpotSoundingCache::Instance().Records().size()), marked);
}

}  // namespace
