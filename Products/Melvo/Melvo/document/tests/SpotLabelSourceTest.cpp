// What the document hands the spot-sounding layer: the cache's records in order, their labels,
// and no position while the zoom grid has no conversion.

#include <gtest/gtest.h>

#include "GridManager.h"
#include "SpotLabelSource.h"
#include "SpotSoundingCache.h"

namespace {

struct SpotLabelSourceTest : ::testing::Test {
  SpotLabelSourceTest() { CSpotSoundingCache::ResetInstance(); }
  ~SpotLabelSourceTest() override { CSpotSoundingCache::ResetInstance(); }
  Vyk::DisplayManagers::CGridManager grid;
  Vyk::CSpotLabelSource source{grid};
};

TEST_F(SpotLabelSourceTest, RecordsAndLabels) {
  EXPECT_EQ(source.SpotCount(), 0u);
  CSpotSoundingCache::Instance().Add(10.5, 20.25, 12.34, 0x3600);
  CSpotSoundingCache::Instance().Add(1, 2, -5.06, 0x0200);
  ASSERT_EQ(source.SpotCount(), 2u);
  const Vyk::sSpotLabelSounding first = source.Spot(0);
  EXPECT_EQ(first.x, 10.5);
  EXPECT_EQ(first.y, 20.25);
  EXPECT_EQ(first.z, 12.34f);
  EXPECT_EQ(first.flags, 0x3600);
  // The depth as stored (a float) rounded up to a tenth and negated.
  EXPECT_EQ(source.SpotLabel(first.z, first.flags), "-12.4 v");
  EXPECT_EQ(source.SpotLabel(12.34f, 0x0200), "-12.4");
  EXPECT_EQ(source.SpotLabel(source.Spot(1).z, source.Spot(1).flags), "5.0");
}

TEST_F(SpotLabelSourceTest, NoPositionWithoutAGridConversion) {
  double latitude = 7, longitude = 8;
  EXPECT_FALSE(source.GridToGeographic(1, 2, latitude, longitude));
  EXPECT_EQ(latitude, 7);
  EXPECT_EQ(longitude, 8);
}

}  // namespace
