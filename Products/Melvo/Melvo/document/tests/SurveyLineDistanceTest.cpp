// Distances along a survey line, as the KVD data model places pings and fixes with them.

#include <gtest/gtest.h>

#include "SurveyLine.h"

TEST(SurveyLineDistance, ChainageOfTheProjectionOnTheNearestSection) {
  CSurveyLine empty;
  EXPECT_EQ(empty.GetDistanceAlong(5.0, 5.0), 0.0);
  EXPECT_EQ(CSurveyLine::GetVersion(), 4);

  CSurveyLine line;
  const std::vector<CSection> sections = {
      CSection(0, 0, 0, 100, 0, 0, 0.0, 0.0, 100.0, 0, 0, false, false),
      CSection(100, 0, 0, 100, 100, 0, 0.0, 100.0, 200.0, 0, 0, false, false)};
  ASSERT_EQ(line.SetSections(sections), 2);
  EXPECT_NEAR(line.GetDistanceAlong(50.0, 5.0), 50.0, 1e-9);
  EXPECT_NEAR(line.GetDistanceAlong(103.0, 40.0), 140.0, 1e-9);
  EXPECT_NEAR(line.GetDistanceAlong(103.0, 40.0), 140.0, 1e-9);  // repeated point
  EXPECT_NEAR(line.GetDistanceAlong(20.0, -3.0), 20.0, 1e-9);
}
