#include <gtest/gtest.h>

#include <vector>

#include "CellFixture.h"
#include "FeatureGeometry.h"

namespace Vyk::S57 {
namespace {

using Points = std::vector<Cad::Point>;
using Test::AddEdge;
using Test::AddNode;
using Test::Ref;

// Nodes A (0,0) and B (3,0); edge 1 from A to B through P (1,1) and Q (2,1); node C (5,5) and
// edge 2 from C to A; nodes D, E for edges 3 (D-E) and 4 (E-D), a ring of two edges.
class FeatureGeometry : public ::testing::Test {
 protected:
  void SetUp() override {
    AddNode(cell.connectedNodes, 1, 0, 0);  // A
    AddNode(cell.connectedNodes, 2, 3, 0);  // B
    AddNode(cell.connectedNodes, 3, 5, 5);  // C
    AddNode(cell.connectedNodes, 4, 8, 8);  // D
    AddNode(cell.connectedNodes, 5, 9, 8);  // E
    AddEdge(cell, 1, 1, 2, {{1, 1}, {2, 1}});
    AddEdge(cell, 2, 3, 1);
    AddEdge(cell, 3, 4, 5, {{8.5, 7}});
    AddEdge(cell, 4, 5, 4);
    AddEdge(cell, 5, 1, 0);
  }
  CCell cell;
};

TEST_F(FeatureGeometry, LinePointsFollowOrientation) {
  struct Case {
    const char* name;
    EdgeReferences references;
    bool ok;
    Points points;
  };
  const Case cases[] = {
      {"no references", {}, true, {}},
      {"forward", {Ref(cell, 1)}, true, {{0, 0}, {1, 1}, {2, 1}, {3, 0}}},
      {"reversed", {Ref(cell, 1, false)}, true, {{3, 0}, {2, 1}, {1, 1}, {0, 0}}},
      {"chained", {Ref(cell, 2), Ref(cell, 1)}, true, {{5, 5}, {0, 0}, {1, 1}, {2, 1}, {3, 0}}},
      {"chained reversed", {Ref(cell, 1, false), Ref(cell, 2, false)}, true, {{3, 0}, {2, 1}, {1, 1}, {0, 0}, {5, 5}}},
      // B is not C: the points of the first edge stay.
      {"break", {Ref(cell, 1), Ref(cell, 2)}, false, {{0, 0}, {1, 1}, {2, 1}}},
      {"missing final node", {Ref(cell, 5)}, false, {{0, 0}}},
      {"missing first node", {Ref(cell, 5, false)}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLine line;
    line.edges = c.references;
    Cad::CLine primitive;
    primitive.points = {{-1, -1}};  // appended to, never replaced
    EXPECT_EQ(BuildLinePoints(line, primitive), c.ok);
    Points expected{{-1, -1}};
    expected.insert(expected.end(), c.points.begin(), c.points.end());
    EXPECT_EQ(primitive.points, expected);
  }
}

TEST_F(FeatureGeometry, RingPointsDoNotRepeatTheFirstPointAndCheckChainingOnly) {
  CArea area;
  area.rings = {{Ref(cell, 3), Ref(cell, 4)}, {Ref(cell, 2), Ref(cell, 1)}};
  Cad::CPolygon polygon;
  EXPECT_TRUE(BuildAreaRingPoints(area, polygon, 0));
  EXPECT_EQ(polygon.points, (Points{{8, 8}, {8.5, 7}, {9, 8}}));
  // C to A to B does not return to C, yet it chains: the walk succeeds.
  Points open;
  EXPECT_TRUE(BuildAreaRingPoints(area, open, 1));
  EXPECT_EQ(open, (Points{{5, 5}, {0, 0}, {1, 1}, {2, 1}}));

  Points none;
  EXPECT_FALSE(BuildAreaRingPoints(area, none, 2));
  EXPECT_FALSE(BuildAreaRingPoints(area, none, 99));
  EXPECT_TRUE(none.empty());
}

TEST_F(FeatureGeometry, CadAreaKeepsEmptyRingsAndReportsBrokenOnes) {
  CArea area;
  area.rings = {{Ref(cell, 3), Ref(cell, 4)}, {}, {Ref(cell, 1), Ref(cell, 2)}};
  Cad::CArea target;
  target.rings = {{{7, 7}}};
  EXPECT_FALSE(BuildCadArea(area, target));
  ASSERT_EQ(target.rings.size(), 3u);
  EXPECT_EQ(target.rings[0], (Points{{8, 8}, {8.5, 7}, {9, 8}}));
  EXPECT_TRUE(target.rings[1].empty());
  EXPECT_EQ(target.rings[2], (Points{{0, 0}, {1, 1}, {2, 1}}));

  CArea noRings;
  EXPECT_TRUE(BuildCadArea(noRings, target));
  EXPECT_TRUE(target.rings.empty());
}

TEST_F(FeatureGeometry, CadPolygonSkipsLaterEmptyRingsAndMarksHoles) {
  CArea area;
  area.rings = {{Ref(cell, 3), Ref(cell, 4)}, {}, {Ref(cell, 4, false), Ref(cell, 3, false)}};
  Cad::CAreaSet target;
  target.rings.push_back({{{1, 1}}, false, false});
  EXPECT_TRUE(BuildCadPolygon(area, target));
  ASSERT_EQ(target.rings.size(), 2u);
  EXPECT_FALSE(target.rings[0].hole);
  EXPECT_TRUE(target.rings[1].hole);
  EXPECT_EQ(target.rings[1].points, (Points{{8, 8}, {9, 8}, {8.5, 7}}));

  // An empty first ring is still taken.
  CArea emptyFirst;
  emptyFirst.rings = {{}, {}, {Ref(cell, 3), Ref(cell, 4)}};
  EXPECT_TRUE(BuildCadPolygon(emptyFirst, target));
  ASSERT_EQ(target.rings.size(), 2u);
  EXPECT_TRUE(target.rings[0].points.empty());
  EXPECT_TRUE(target.rings[1].hole);

  CArea broken;
  broken.rings = {{Ref(cell, 1), Ref(cell, 3)}};
  EXPECT_FALSE(BuildCadPolygon(broken, target));
  EXPECT_EQ(target.rings.size(), 1u);
}

}  // namespace
}  // namespace Vyk::S57
