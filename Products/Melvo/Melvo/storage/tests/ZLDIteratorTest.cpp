// Sounding iterators and the point splitter.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <set>

#include "ZLD.h"
#include "ZLDIterator.h"
#include "ZLDPointSplitter.h"
#include "ZLDSection.h"
#include "ZLDTestSupport.h"

using namespace VYK::ZLD2;
using namespace ZLDTest;

namespace {

CRealPolygon Rect(double x1, double y1, double x2, double y2) {
  CRealPolygon p;
  p.SetRect(x1, y1, x2, y2);
  return p;
}

std::vector<SZLDSounding> Collect(CZLDBaseIterator& it) {
  std::vector<SZLDSounding> out;
  SZLDSounding s;
  for (bool more = it.First(s); more; more = it.Next(s)) out.push_back(s);
  return out;
}

// Root (0, 0) filled with 5000 soundings in its lower-left quarter, then `extra` soundings in
// the upper-right quarter (a child); a second root at column 1 with 10 soundings, made after the
// root (0, 0) but before its child.
struct QuadModel {
  CTempFolder dir;
  CZLD model;
  explicit QuadModel(int extra = 20) {
    EXPECT_TRUE(model.Create(dir.File("quad.zld")));
    for (int i = 0; i < 5000; ++i) EXPECT_TRUE(model.AddSounding(10 + (i % 100) * 20.0, 10 + (i / 100) * 20.0, -i, 0));
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(model.AddSounding(5100 + i, 100, -1, 0));
    for (int i = 0; i < extra; ++i) EXPECT_TRUE(model.AddSounding(3000 + i * 10.0, 3000 + i * 10.0, -2, 0));
  }
};

class CRecordingProgress : public IProgress {
 public:
  bool Update(ProgressInfo info) override {
    fractions.push_back(info.fraction);
    status = info.status;
    return fractions.size() < stopAfter;
  }
  std::vector<double> fractions;
  std::string status;
  std::size_t stopAfter = SIZE_MAX;
};

}  // namespace

TEST(ZLDIterator, EmptyModelHasNothingToVisit) {
  CTempFolder dir;
  CZLD model;
  ASSERT_TRUE(model.Create(dir.File("empty.zld")));
  CZLDIterator it(model);
  SZLDSounding s;
  EXPECT_FALSE(it.First(s));
  EXPECT_FALSE(it.Next(s));
  EXPECT_EQ(it.GetTotal(), 0);
  it.SetRectangle(CRealRectPosUp(0, 100, 100, 0), false);
  EXPECT_FALSE(it.First(s));
  EXPECT_EQ(it.GetTotal(), 0);
}

// A whole pass visits every sounding once, section by section in the order of their blocks in
// the file: the root (0, 0), the root at column 1, then the child made last.
TEST(ZLDIterator, WholeModelInFileOrder) {
  QuadModel m;
  CZLDIterator it(m.model);
  const std::vector<SZLDSounding> all = Collect(it);
  ASSERT_EQ(all.size(), 5030u);
  EXPECT_EQ(it.GetTotal(), 5030);
  EXPECT_DOUBLE_EQ(it.GetProgress(), 1.0);
  const auto& sections = it.GetSections();
  ASSERT_EQ(sections.size(), 3u);
  for (std::size_t i = 1; i < sections.size(); ++i) EXPECT_LT(sections[i - 1]->BlockOffset(), sections[i]->BlockOffset());
  EXPECT_EQ(sections[0]->Id(), 0);
  EXPECT_EQ(sections[1]->Id(), 1);
  EXPECT_EQ(sections[2]->Id(), 2);
  EXPECT_EQ(sections[2]->Parent(), sections[0]);
  std::set<std::pair<int, int>> seen;
  for (const auto& s : all) EXPECT_TRUE(seen.insert({s.sectionId, s.index}).second);
  EXPECT_EQ(all[5009].sectionId, 1);
  EXPECT_EQ(all[5010].sectionId, 2);
  EXPECT_EQ(all[5010].index, 0);
}

// Children are visited only when their square overlaps the area; the root always is.
TEST(ZLDIterator, ChildrenOnlyWhenTheyOverlapTheArea) {
  struct Case {
    const char* name;
    CRealPolygon area;
    std::vector<int> sections;
  };
  const Case cases[] = {
      {"lower left only", Rect(0, 0, 500, 500), {0}},
      {"touches the child", Rect(2000, 2000, 2500, 2500), {0, 2}},
      {"inside the child", Rect(3000, 3000, 3100, 3100), {0, 2}},
      {"the other root", Rect(5050, 50, 5200, 150), {1}},
      {"everything", Rect(-1, -1, 6000, 6000), {0, 1, 2}},
  };
  QuadModel m;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CZLDIterator it(m.model);
    it.SetPolygon(c.area, false);
    SZLDSounding s;
    it.First(s);
    std::vector<int> ids;
    for (CZLDSection* section : it.GetSections()) ids.push_back(section->Id());
    EXPECT_EQ(ids, c.sections);
  }
}

// Excluded sections are left out of the pass unread; their children are still walked.
TEST(ZLDIterator, ExcludedSectionsAreLeftOutButTheirChildrenWalked) {
  struct Case {
    const char* name;
    std::set<int> excluded;
    std::vector<int> sections;
    std::size_t soundings;
  };
  const Case cases[] = {
      {"none", {}, {0, 1, 2}, 5030},
      {"the child", {2}, {0, 1}, 5010},
      {"the root of the child", {0}, {1, 2}, 30},
      {"all", {0, 1, 2}, {}, 0},
  };
  QuadModel m;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CZLDIterator it(m.model);
    int asked = 0;
    it.SetSectionExclusion([&](const CZLDSection& section) {
      ++asked;
      return c.excluded.count(section.Id()) > 0;
    });
    const std::vector<SZLDSounding> all = Collect(it);
    EXPECT_EQ(all.size(), c.soundings);
    EXPECT_EQ(asked, 3);
    std::vector<int> ids;
    for (CZLDSection* section : it.GetSections()) ids.push_back(section->Id());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, c.sections);
    for (const SZLDSounding& s : all) EXPECT_EQ(c.excluded.count(s.sectionId), 0u);
  }
}

TEST(ZLDIterator, AreaFiltersSoundingsUnlessSectionsOnly) {
  QuadModel m;
  CZLDIterator it(m.model);
  it.SetRectangle(CRealRectPosUp(0, 100, 100, 0), false);
  const std::vector<SZLDSounding> inside = Collect(it);
  // Grid points at 10, 30, 50, 70, 90 in x and y: 25 of them; the left and bottom boundaries
  // belong to the area, so exactly these.
  EXPECT_EQ(inside.size(), 25u);
  for (const auto& s : inside) EXPECT_TRUE(s.x >= 0 && s.x < 100 && s.y >= 0 && s.y < 100);
  EXPECT_EQ(it.GetTotal(), 25);

  CZLDIterator sections(m.model);
  sections.SetRectangle(CRealRectPosUp(0, 100, 100, 0), true);
  EXPECT_EQ(Collect(sections).size(), 5000u);  // every sounding of the root
}

// An outer ring and an inner ring joined by a doubled edge: the inner square is a hole.
TEST(ZLDIterator, PolygonWithAHole) {
  QuadModel m;
  CRealPolygon ring;
  for (auto [x, y] : {std::pair{0, 0}, {200, 0}, {200, 200}, {0, 200}, {0, 0}, {60, 60}, {60, 140}, {140, 140}, {140, 60}, {60, 60}})
    ring.AddPoint(x, y);
  CZLDIterator it(m.model);
  it.SetPolygon(ring, false);
  const std::vector<SZLDSounding> got = Collect(it);
  // 10 x 10 grid points in [0, 200)^2, minus the 4 x 4 at 70..130 inside the hole.
  EXPECT_EQ(got.size(), 100u - 16u);
  for (const auto& s : got) EXPECT_FALSE(s.x > 60 && s.x < 140 && s.y > 60 && s.y < 140) << s.x << " " << s.y;
  EXPECT_EQ(it.GetTotal(), 84);
}

TEST(ZLDIterator, FilterHookSkipsAndEnds) {
  struct CSkipAll : CZLDIteratorFilter {
    int Accept(double*, double*, double*, double*, double*, double*, int32_t*, int32_t*, int32_t*, uint16_t*, int32_t,
               int) override {
      return 1;
    }
  };
  struct CEndAtThird : CZLDIteratorFilter {
    int calls = 0;
    int Accept(double*, double*, double*, double* height, double*, double*, int32_t*, int32_t*, int32_t*, uint16_t*,
               int32_t, int) override {
      *height = 99.0;  // the caller receives what the filter leaves
      return ++calls == 3 ? 2 : 0;
    }
  };
  QuadModel m;
  CSkipAll skip;
  CZLDIterator a(m.model);
  a.SetFilter(&skip);
  SZLDSounding s;
  EXPECT_FALSE(a.First(s));

  CEndAtThird end;
  CZLDIterator b(m.model);
  b.SetFilter(&end);
  const std::vector<SZLDSounding> got = Collect(b);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].height, 99.0);
  EXPECT_FALSE(b.Next(s));
}

TEST(ZLDIterator, TotalUsesTheModelCountWhenTheAreaIsTheModel) {
  QuadModel m;
  double minX, minY, maxX, maxY;
  m.model.GetExtents(minX, minY, maxX, maxY);
  CZLDIterator near(m.model);
  near.SetRectangle(CRealRectPosUp(minX + 9.5, maxY, maxX, minY), false);
  EXPECT_EQ(near.GetTotal(), m.model.GetSoundingCount());
  CZLDIterator far(m.model);
  far.SetRectangle(CRealRectPosUp(minX + 10.5, maxY, maxX, minY), false);
  EXPECT_EQ(far.GetTotal(), static_cast<int64_t>(Collect(far).size()));
  EXPECT_LT(far.GetTotal(), m.model.GetSoundingCount());
}

// The computed total matches what a pass returns, for random polygons over several levels.
TEST(ZLDIterator, TotalMatchesThePass) {
  CTempFolder dir;
  CZLD model;
  ASSERT_TRUE(model.Create(dir.File("random.zld")));
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(0.0, 10000.0);
  std::normal_distribution<double> cluster(1200.0, 300.0);
  for (int i = 0; i < 40000; ++i) ASSERT_TRUE(model.AddSounding(i % 2 ? u(rng) : cluster(rng), i % 2 ? u(rng) : cluster(rng), -1, 0));
  EXPECT_GE(model.GetDeepestLevel(), 2);
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    CRealPolygon p;
    const double cx = u(rng), cy = u(rng);
    for (int v = 0; v < 7; ++v) {
      const double a = v * 2 * 3.14159265 / 7, r = 500 + u(rng) / 4;
      p.AddPoint(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    CZLDIterator it(model);
    it.SetPolygon(p, false);
    const int64_t total = it.GetTotal();
    EXPECT_EQ(total, static_cast<int64_t>(Collect(it).size()));
  }
}

TEST(ZLDIterator, ReportsProgressAndStopsWhenAsked) {
  QuadModel m;
  CRecordingProgress progress;
  CZLDIterator it(m.model);
  it.SetProgress(&progress, "Reading");
  EXPECT_EQ(Collect(it).size(), 5030u);
  ASSERT_FALSE(progress.fractions.empty());
  EXPECT_LE(progress.fractions.size(), 101u);
  EXPECT_DOUBLE_EQ(progress.fractions.back(), 1.0);
  EXPECT_TRUE(std::is_sorted(progress.fractions.begin(), progress.fractions.end()));
  EXPECT_EQ(progress.status, "Reading");

  CRecordingProgress stop;
  stop.stopAfter = 10;
  CZLDIterator halted(m.model);
  halted.SetProgress(&stop);
  const std::size_t n = Collect(halted).size();
  EXPECT_LT(n, 5030u);
  EXPECT_EQ(stop.fractions.size(), 10u);
}

// The short form of First and Next hands out the same soundings.
TEST(ZLDIterator, ShortFormAgrees) {
  QuadModel m(3);
  CZLDIterator it(m.model);
  const std::vector<SZLDSounding> all = Collect(it);
  CZLDIteratorQ q(m.model);
  double x, y, h;
  int32_t ping, beam, attribute, section;
  uint16_t flags;
  int index;
  std::size_t i = 0;
  for (bool more = q.First(x, y, h, ping, beam, attribute, flags, section, index); more;
       more = q.Next(x, y, h, ping, beam, attribute, flags, section, index), ++i) {
    ASSERT_LT(i, all.size());
    EXPECT_EQ(x, all[i].x);
    EXPECT_EQ(h, all[i].height);
    EXPECT_EQ(section, all[i].sectionId);
    EXPECT_EQ(index, all[i].index);
  }
  EXPECT_EQ(i, all.size());
}

TEST(ZLDPointSplitter, LeafSizes) {
  struct Case {
    int points, group;
    std::vector<std::size_t> leaves;
  };
  const Case cases[] = {{450, 100, {112, 113, 112, 113}}, {150, 100, {150}}, {199, 100, {199}}, {200, 100, {100, 100}},
                        {0, 100, {0}},                    {5, 0, {1, 1, 1, 1, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.points) + " / " + std::to_string(c.group));
    CTempFolder dir;
    CZLD model;
    ASSERT_TRUE(model.Create(dir.File("split.zld")));
    for (int i = 0; i < c.points; ++i) ASSERT_TRUE(model.AddSounding(10 + (i % 30) * 7.0, 10 + (i / 30) * 3.0, -1, 0));
    ZLDPointSplitter splitter(model);
    splitter.Run(CRealRectPosUp(0, 1000, 1000, 0), c.group, false);
    std::vector<std::size_t> sizes;
    for (std::size_t i = 0; i < splitter.GetLeafCount(); ++i) sizes.push_back(splitter.GetLeaf(i).size());
    EXPECT_EQ(sizes, c.leaves);
    EXPECT_EQ(splitter.GetPointsInLeaves(), c.points);
  }
}

// Wide areas are cut along x, tall ones along y, at the first point of the second half.
TEST(ZLDPointSplitter, CutsAlongTheLongerSide) {
  CTempFolder dir;
  CZLD model;
  ASSERT_TRUE(model.Create(dir.File("split.zld")));
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(model.AddSounding(1 + i, 1 + (39 - i), -1, 0));
  struct Case {
    CRealRectPosUp area;
    bool alongX;
  };
  const Case cases[] = {{CRealRectPosUp(0, 50, 100, 0), true}, {CRealRectPosUp(0, 100, 50, 0), false}};
  for (const Case& c : cases) {
    // Gathered with the area itself, or with a far larger square: the cuts follow the area.
    for (bool wide : {false, true}) {
      SCOPED_TRACE(std::string(c.alongX ? "wide" : "tall") + (wide ? ", gathered wider" : ""));
      ZLDPointSplitter splitter(model);
      if (wide)
        splitter.Run(CRealRectPosUp(-100, 300, 300, -100), c.area, 10, false);
      else
        splitter.Run(c.area, 10, false);
      ASSERT_EQ(splitter.GetLeafCount(), 4u);
      // The first cut halves the points along the longer side: leaves 0 and 1 hold the lower 20.
      for (std::size_t leaf = 0; leaf < 4; ++leaf)
        for (const ZLDPoint& p : splitter.GetLeaf(leaf)) {
          const double v = c.alongX ? p.x : p.y;
          if (leaf < 2) EXPECT_LT(v, 20.5);
          else EXPECT_GT(v, 20.5);
        }
    }
  }
}

TEST(ZLDPointSplitter, SkipsFlaggedPointsAndAsksTheAcceptor) {
  struct CEvenOnly : ZLDPointAcceptor {
    bool Accept(const ZLDPoint& p) override { return p.index % 2 == 0; }
  };
  CTempFolder dir;
  CZLD model;
  ASSERT_TRUE(model.Create(dir.File("split.zld")));
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(model.AddSounding(1 + i, 1, -1, i < 5 ? 1 : 0));
  ZLDPointSplitter all(model);
  all.Gather(CRealRectPosUp(0, 10, 100, 0), 100, false);
  EXPECT_EQ(all.GetGatheredCount(), 20u);
  ZLDPointSplitter unflagged(model);
  unflagged.Gather(CRealRectPosUp(0, 10, 100, 0), 100, true);
  EXPECT_EQ(unflagged.GetGatheredCount(), 15u);
  CEvenOnly even;
  ZLDPointSplitter accepted(model, &even);
  accepted.Run(CRealRectPosUp(0, 10, 100, 0), 100, true);
  EXPECT_EQ(accepted.GetPointsInLeaves(), 7);  // 6, 8, ..., 18
}
