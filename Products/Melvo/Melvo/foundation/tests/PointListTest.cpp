// The point list that keeps the points on the edges of its bounding box.

#include <gtest/gtest.h>

#include "PointList.h"

using Vyk::PointList;

TEST(PointList, KeepsOnlyPointsOnTheBoxEdges) {
  PointList list;
  EXPECT_EQ(list.MinX(), 1.7976931348623157e308);
  EXPECT_EQ(list.MaxY(), -1.7976931348623157e308);
  list.Add(0, 0, 1);
  list.Add(10, 10, 2);
  list.Add(5, 5, 3);  // strictly inside: dropped at once
  ASSERT_EQ(list.Size(), 2u);
  list.Add(5, 10, 4);  // on the top edge: kept
  EXPECT_EQ(list.Size(), 3u);
  list.Add(-1, 20, 5);  // the box grows; (5, 10) is now strictly inside, (10, 10) on the right edge
  ASSERT_EQ(list.Size(), 3u);
  EXPECT_EQ(list.Points()[1].flag, 2);
  EXPECT_EQ(list.MinX(), -1.0);
  EXPECT_EQ(list.MaxY(), 20.0);
  EXPECT_TRUE(list.IsInside(0.5, 1.0));
  EXPECT_FALSE(list.IsInside(-1.0, 1.0));

  double x, y;
  EXPECT_TRUE(list.FirstWithFlag(5, x, y));
  EXPECT_EQ(x, -1.0);
  EXPECT_FALSE(list.FirstWithFlag(3, x, y));
  std::size_t a, b;
  ASSERT_TRUE(list.FarthestPair(a, b));
  EXPECT_EQ(a, 0u);  // (0, 0) and (-1, 20)
  EXPECT_EQ(b, 2u);

  PointList copy;
  copy.Append(list);
  EXPECT_TRUE(Vyk::KVD2::BoxEqual(copy, list));
  copy.Add(10, 20, 2);  // on the corner: box unchanged, list longer
  EXPECT_FALSE(Vyk::KVD2::BoxEqual(copy, list));
  list.Clear();
  EXPECT_TRUE(Vyk::KVD2::BoxEqual(list, PointList()));
  EXPECT_FALSE(list.FarthestPair(a, b));
}

TEST(PointList, FarthestPairTakesTheLastOfEqualPairs) {
  PointList square;
  square.Add(0, 0, 0);
  square.Add(1, 1, 0);
  square.Add(0, 1, 0);
  square.Add(1, 0, 0);
  std::size_t a, b;
  ASSERT_TRUE(square.FarthestPair(a, b));
  EXPECT_EQ(a, 2u);  // both diagonals tie; (0, 1)-(1, 0) comes last
  EXPECT_EQ(b, 3u);
}
