// Two behaviours that the section and iterator code does not have yet; the tests are disabled
// until it does (run them with --gtest_also_run_disabled_tests).

#include <gtest/gtest.h>

#include "ZLD.h"
#include "ZLDIterator.h"
#include "ZLDSection.h"
#include "ZLDTestSupport.h"

using namespace VYK::ZLD2;
using namespace ZLDTest;

// Every section whose soundings are loaded is in the section cache, so no more than its limit
// stay in memory: also the full sections that adding a sounding loads on its way to a child.
TEST(ZLDSectionCache, SectionsLoadedWhileAddingCountAgainstTheLimit) {
  CTempFolder dir;
  const std::string path = dir.File("full.zld");
  {
    CZLD model;
    ASSERT_TRUE(model.Create(path, 5000.0, 10));
    for (int c = 0; c < 6; ++c)
      for (int i = 0; i < 10; ++i) ASSERT_TRUE(model.AddSounding(c * 5000.0 + 10 + i, 10, -1, 0));
  }
  CZLD model;
  ASSERT_TRUE(model.Open(path, false));
  model.SetCacheLimit(2);
  // Each root is full: the sounding goes to a new child, the root is loaded on the way.
  for (int c = 0; c < 6; ++c) ASSERT_TRUE(model.AddSounding(c * 5000.0 + 4000, 4000, -1, 0));
  int loaded = 0;
  for (const auto& s : model.GetIndex().ById())
    if (s && s->IsLoaded()) ++loaded;
  EXPECT_LE(loaded, 2);
  EXPECT_EQ(loaded, model.GetCachedSectionCount());
}

// An area of fewer than three points has no inside: a pass over it returns nothing (its
// sections are listed, every sounding fails the containment test).
TEST(ZLDIteratorArea, PolygonOfFewerThanThreePointsContainsNothing) {
  CTempFolder dir;
  CZLD model;
  ASSERT_TRUE(model.Create(dir.File("two.zld")));
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(model.AddSounding(100.0 + i, 100.0 + i, -1, 0));
  CRealPolygon line;
  line.AddPoint(0, 0);
  line.AddPoint(1000, 1000);
  CZLDIterator it(model);
  it.SetPolygon(line, false);
  SZLDSounding s;
  EXPECT_FALSE(it.First(s));
  EXPECT_EQ(it.GetReturnedCount(), 0);
}
