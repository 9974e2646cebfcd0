#include <gtest/gtest.h>

#include <cstdlib>

#include "ChartManagers.h"

using namespace Vyk::DisplayManagers;

TEST(ChartKernel, ChartFolderComesFromTheEnvironmentAndManagersTakeLayers) {
  ::setenv("VYK_TABRIN2_DATA", "/charts/bnx", 1);
  CTabrinData::ResetInstance();
  CTabrinManager chart;
  EXPECT_EQ(CTabrinData::Instance().GetChartFolder(), "/charts/bnx");
  ::unsetenv("VYK_TABRIN2_DATA");
  CTabrinData::ResetInstance();
  EXPECT_EQ(CTabrinData::Instance().GetChartFolder(), "");
  CFeatureManager feature;
  EXPECT_TRUE(feature.SetLevel(4));
  EXPECT_EQ(feature.Level(), 4);
  EXPECT_STREQ(chart.KindName(), "chart");
}
