/*
 * Checks the helpers that the symbol procedures build on: reading attributes and value lists,
 * finding the depth area under a point, finding the least depth around a feature, and collecting
 * features that share a node or an edge. Most tests build a small cell, finish it and then query
 * it. Least depth searches take the cell from the registry, so the test must make it current
 * first. The registry and the search indexes outlive a test, so the fixture clears both before and
 * after. The indexed point search is also compared with a plain walk over the edge table written
 * here.
 */
#include "FeatureHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "EdgeExtracter.h"
#include "RingGeometry.h"
#include "S52CellBuilder.h"
#include "SymbolizationRegistry.h"

namespace Vyk {
namespace {

using Test::CellBuilder;
using Test::Square;

constexpr uint32_t DEPARE = 42, DRGARE = 46, LNDARE = 71, DEPCNT = 43, BOYLAT = 17, LIGHTS = 75;
constexpr int DRVAL1 = 87;

// The registry holds a pointer to the settings member, so a test can change a setting and see its
// effect at once. TearDown has to drop that pointer before the fixture is destroyed.
class FeatureHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& registry = SymbolizationRegistry::Instance();
    registry.Reset();
    registry.SetSettings(&settings);
    // Cells are local to each test and may reuse an address, so an index kept from an earlier test
    // could answer for the wrong cell.
    ResetFeatureIndexes();
  }
  void TearDown() override {
    SymbolizationRegistry::Instance().Reset();
    ResetFeatureIndexes();
  }
  CKernelSettings settings;
};

// One shared value is enough, wherever it stands: {7, 1} and {1, 7} both meet the table {1, 2}
// through the 1. An empty list meets nothing. The two table widths must give the same answers.
TEST_F(FeatureHelpersTest, ValueListsAreTestedByMembershipWhateverTheirOrder) {
  const int32_t table[] = {1, 2};
  const int16_t shortTable[] = {1, 2};
  struct Case {
    AttributeList list;
    bool meets;
  };
  for (const Case& c : {Case{{7, 1}, true}, Case{{1, 7}, true}, Case{{}, false}, Case{{3, 7}, false}, Case{{2}, true}}) {
    SCOPED_TRACE(::testing::PrintToString(c.list));
    EXPECT_EQ(ListIntersectsTable(c.list.begin(), c.list.end(), std::begin(table), std::end(table)), c.meets);
    EXPECT_EQ(ListIntersectsShortTable(c.list.begin(), c.list.end(), std::begin(shortTable), std::end(shortTable)),
              c.meets);
  }
  const AttributeList list{14, 1, 14};
  EXPECT_TRUE(ListContains(list, 1));
  EXPECT_FALSE(ListContains(list, 2));
  EXPECT_EQ(FindInList(list, 14), list.begin());
  // Sorted as a copy, since the list itself is still needed in its stored order for the text
  // below.
  AttributeList sorted = list;
  SortValueList(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (AttributeList{1, 14, 14}));
  // Starts non-empty to show that formatting replaces the text instead of appending to it. An
  // empty list still succeeds and leaves an empty text.
  std::string text = "x";
  EXPECT_TRUE(FormatValueList(list, text));
  EXPECT_EQ(text, "14,1,14");
  EXPECT_TRUE(FormatValueList({}, text));
  EXPECT_EQ(text, "");
}

// A reader accepts just its own alternative: the integer at 6 does not read as a float, and the
// unknown value at 2 reads neither as a list nor as an integer. NaN and infinity are floats but
// read as absent, so callers need no test of their own for them.
TEST_F(FeatureHelpersTest, AttributesOfAnotherAlternativeOrNotFiniteReadAsAbsent) {
  S57::CArea area;
  area.attributes[1] = AttributeList{3};
  area.attributes[2] = UnknownValue{};
  area.attributes[3] = std::numeric_limits<float>::quiet_NaN();
  area.attributes[4] = std::numeric_limits<float>::infinity();
  area.attributes[5] = 2.5f;
  area.attributes[6] = int32_t{7};
  EXPECT_NE(ReadListAttribute(area, 1), nullptr);
  EXPECT_EQ(ReadListAttribute(area, 2), nullptr);
  EXPECT_EQ(ReadListAttribute(area, 9), nullptr);
  EXPECT_FALSE(ReadFloatAttribute(area, 3));
  EXPECT_FALSE(ReadFloatAttribute(area, 4));
  EXPECT_FALSE(ReadFloatAttribute(area, 6));
  EXPECT_EQ(ReadFloatAttribute(area, 5), 2.5f);
  EXPECT_EQ(ReadIntAttribute(area, 6), 7);
  EXPECT_FALSE(ReadIntAttribute(area, 2));
}

TEST_F(FeatureHelpersTest, LineInstructionsAndScaledPoints) {
  const auto segments = MakeInstructionList(LineDashed, 8, 2, 255);
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_EQ(segments[0], (CLineSegment(1, 8, 2, 255)));
  EXPECT_TRUE(segments[0].name.empty());
  struct IntPoint {
    int32_t x, y;
  };
  // The products are 10.5 and -10.5 and the results 10 and -10. Rounding down would give -11 for
  // the second, and rounding halves away from zero would give 11 and -11.
  const IntPoint p = ScalePoint(IntPoint{7, -7}, 1.5);
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, -10);
}

// Two DEPARE squares sharing the edge x = 1: a point in each finds its own, whichever of the
// two the cell lists first.
TEST_F(FeatureHelpersTest, DepthAreaAtPointFindsTheAreaOnTheRaySideWhicheverUsesTheSharedEdgeFirst) {
  // Both creation orders are tried because the shared edge lists its users in some order, and the
  // result must depend on the side of the edge and not on that order.
  for (bool leftFirst : {true, false}) {
    SCOPED_TRACE(leftFirst ? "left first" : "right first");
    CellBuilder b;
    S57::CArea* left = nullptr;
    S57::CArea* right = nullptr;
    if (leftFirst) {
      left = &b.Polygon(DEPARE, {Square(0, 0, 1)});
      right = &b.Polygon(DEPARE, {Square(1, 0, 1)});
    } else {
      right = &b.Polygon(DEPARE, {Square(1, 0, 1)});
      left = &b.Polygon(DEPARE, {Square(0, 0, 1)});
    }
    const S57::CCell& cell = b.Finish();
    EXPECT_EQ(FindDepthAreaAtPoint(cell, {0.5, 0.5}), left);
    // The nearest edge to the left is the shared one at x = 1, used by both areas, so the search
    // has to choose the one on the point's side.
    EXPECT_EQ(FindDepthAreaAtPoint(cell, {1.5, 0.5}), right);
    EXPECT_EQ(FindDepthAreaAtPoint(cell, {1.5, 0.25}), right);
    EXPECT_EQ(FindDepthAreaAtPoint(cell, {-0.5, 0.5}), nullptr) << "left of every depth edge";
    EXPECT_EQ(FindDepthAreaAtPoint(cell, {0.5, 3.0}), nullptr);
  }
}

// A cell changed where it lies (as a cell reloaded at the same address is): until its
// symbolisation starts again the searches keep the index they built; from the start on they see
// the cell as it is.
TEST_F(FeatureHelpersTest, CellStartForgetsWhatTheIndexHeldOfTheCell) {
  CellBuilder b, other;
  auto& area = b.Polygon(DEPARE, {Square(10, 0, 1)});
  other.Polygon(DEPARE, {Square(0, 0, 1)});
  S57::CCell& cell = b.Finish();
  S57::CCell& second = other.Finish();
  const Cad::Point point{0.5, 0.5};
  EXPECT_EQ(FindDepthAreaAtPoint(cell, point), nullptr) << "the area lies east of the point";
  // Moves the square from x = 10..11 to 0..1, so it now covers the point while the index still
  // holds the old position.
  for (auto& [id, node] : cell.connectedNodes) node.x -= 10;
  EXPECT_EQ(FindDepthAreaAtPoint(cell, point), nullptr) << "the index built before still answers";
  // Another cell's start leaves this cell's index alone; its own start drops it.
  S52StartCell(second);
  EXPECT_EQ(FindDepthAreaAtPoint(cell, point), nullptr);
  // Starting this cell drops its index, and the next search builds a new one from the moved nodes.
  S52StartCell(cell);
  EXPECT_EQ(FindDepthAreaAtPoint(cell, point), &area);
}

// A grid large enough for the cell's edge index to have many buckets: every point finds the
// square it lies in, also from the far right of the grid and outside it.
TEST_F(FeatureHelpersTest, DepthAreaAtPointOverALargeGridFindsTheSquareUnderEveryPoint) {
  constexpr int n = 40;
  CellBuilder b;
  std::vector<const S57::CFeature*> squares;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) squares.push_back(&b.Polygon(DEPARE, {Square(j, i, 1)}));
  const S57::CCell& cell = b.Finish();
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      // Alternates between 0.25 and 0.75 across the square, so points near both vertical edges are
      // tried. The height i + 0.5 keeps the ray away from vertices.
      const double x = j + 0.25 + 0.5 * ((i + j) % 2);
      const double y = i + 0.5;
      // Squares were added row by row, so the one in row i and column j has index i * n + j.
      ASSERT_EQ(FindDepthAreaAtPoint(cell, {x, y}), squares[static_cast<std::size_t>(i * n + j)]) << x << " " << y;
    }
  // Right of the grid the ray meets the last column's east edges, whose area lies to their left.
  EXPECT_EQ(FindDepthAreaAtPoint(cell, {n + 5.0, 7.5}), squares[static_cast<std::size_t>(7 * n + n - 1)]);
  EXPECT_EQ(FindDepthAreaAtPoint(cell, {-1.0, 7.5}), nullptr);
  EXPECT_EQ(FindDepthAreaAtPoint(cell, {5.5, n + 1.0}), nullptr);
}

// The ray walk over the whole edge table in table order, without any index: what the indexed
// search must reproduce, ties on shared vertices and points on edges included.
const S57::CFeature* RayOverTheTable(const S57::CCell& cell, Cad::Point p) {
  double bestX = -std::numeric_limits<double>::max();
  const S57::EdgeRecord* chosen = nullptr;
  bool upward = false;
  for (const auto& [id, edge] : cell.edges) {
    // Edges lacking a node have no complete line to intersect and are passed over.
    if (!edge.startNode || !edge.endNode) continue;
    if (FindFirstDepthArea(edge.users.begin(), edge.users.end()) == edge.users.end()) continue;
    // An edge stores its inner points apart from its end nodes, so the full line is put together
    // as start node, points, end node.
    std::vector<Cad::Point> line{{edge.startNode->x, edge.startNode->y}};
    line.insert(line.end(), edge.points.begin(), edge.points.end());
    line.push_back({edge.endNode->x, edge.endNode->y});
    for (std::size_t s = 0; s + 1 < line.size(); ++s) {
      const auto hit = Cad::IntersectWithHorizontal(line[s], line[s + 1], p.y);
      // A hit on the start of a later segment was already seen as the end of the one before.
      // Skipping it keeps the direction taken from the earlier segment.
      if (!hit.found || (s > 0 && hit.x == line[s].x && p.y == line[s].y)) continue;
      // Both comparisons are strict. An edge running exactly through the point is not a hit, and
      // of two edges hit at the same x the one earlier in the table stays chosen. The indexed
      // search has to settle ties in the same way.
      if (hit.x < p.x && hit.x > bestX) {
        bestX = hit.x;
        chosen = &edge;
        upward = line[s + 1].y > line[s].y;
      }
    }
  }
  if (!chosen) return nullptr;
  auto first = FindFirstDepthArea(chosen->users.begin(), chosen->users.end());
  // With no further user after the first depth area there is nothing to choose between, so no side
  // is tested.
  if (first + 1 == chosen->users.end()) return *first;
  const auto* own = static_cast<const S57::CArea*>(*first)->FindEdgeReference(chosen);
  // Going up with orientation 1, or down with orientation 2, means that the first area lies on the
  // point's side of the edge. Otherwise the next depth area among the users is the answer, or null
  // if there is none.
  if ((upward && own->orientation == 1) || (!upward && own->orientation == 2)) return *first;
  auto next = FindFirstDepthArea(first + 1, chosen->users.end());
  return next == chosen->users.end() ? nullptr : *next;
}

// A grid with gaps and two depth classes, crossed by a triangle, gives many edges with one user,
// with two users, and with corners shared by several squares. Every sample point must give the
// same feature by both methods.
TEST_F(FeatureHelpersTest, IndexedRayMatchesTheWalkOverTheTableOnVerticesAndEdges) {
  constexpr int n = 24;
  CellBuilder b;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if ((i * 5 + j * 3) % 7 != 0) b.Polygon((i + j) % 5 ? DEPARE : DRGARE, {Square(j, i, 1)});
  b.Polygon(DEPARE, {{{3.5, 3.5}, {9, 20}, {20.25, 9}}});  // crosses many squares diagonally
  const S57::CCell& cell = b.Finish();
  int found = 0;
  // Steps of 0.25 and 0.5 are exact in binary, so the samples land precisely on grid lines and
  // corners, where ties occur.
  for (double y = -0.5; y <= n + 0.5; y += 0.25)
    for (double x = -0.5; x <= n + 0.5; x += 0.5) {
      const S57::CFeature* expected = RayOverTheTable(cell, {x, y});
      ASSERT_EQ(FindDepthAreaAtPoint(cell, {x, y}), expected) << x << " " << y;
      found += expected != nullptr;
    }
  // Guards against a comparison that passes because both searches find nothing. The loops try 101
  // * 51 = 5151 points.
  EXPECT_GT(found, 1000);
}

// Least depth and touching over the same large grid: a line across many squares meets the
// shallowest of them; a point finds its own square.
TEST_F(FeatureHelpersTest, LeastDepthOverALargeGrid) {
  constexpr int n = 40;
  CellBuilder b;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      b.Polygon(DEPARE, {Square(j, i, 1)}).attributes[DRVAL1] = static_cast<float>(5 + (i * 7 + j * 3) % 40);
  auto& line = b.Line(DEPCNT, {{10.25, 10.5}, {14.5, 12.5}});
  auto& point = b.Point(BOYLAT, {30.5, 20.5});
  const S57::CCell& cell = b.Finish();
  // FindLeastDepth receives only the feature and takes the cell to search from the registry.
  SymbolizationRegistry::Instance().SetCurrentCell(&cell);
  float least = 1000;
  for (int i = 10; i <= 12; ++i)
    for (int j = 10; j <= 14; ++j) {
      // Squares the segment from (10.25, 10.5) to (14.5, 12.5) passes through.
      const double yAtLeft = 10.5 + (j - 10.25) * 2.0 / 4.25, yAtRight = 10.5 + (j + 1 - 10.25) * 2.0 / 4.25;
      const double lo = std::max(10.5, std::min(yAtLeft, yAtRight)), hi = std::min(12.5, std::max(yAtLeft, yAtRight));
      // Skips squares the line does not meet. In column 13 it rises from about 11.79 to 12.26, so
      // rows 11 and 12 remain and row 10 is skipped.
      if (j + 1 < 10.25 || j > 14.5 || hi < i || lo > i + 1) continue;
      least = std::min(least, static_cast<float>(5 + (i * 7 + j * 3) % 40));
    }
  const LeastDepth d = FindLeastDepth(line);
  EXPECT_TRUE(d.found);
  // The shallowest square met is row 12, column 13: 84 + 39 = 123, which leaves 3 after division
  // by 40 and gives a depth of 8.
  EXPECT_EQ(d.depth, least);
  // The point lies in row 20, column 30: 230 leaves 30, so the depth is 35.
  EXPECT_EQ(FindLeastDepth(point).depth, static_cast<float>(5 + (20 * 7 + 30 * 3) % 40));
}

// The nearest edge to the left of (1.5, 1.5) belongs to the BOYLAT square, and that of (3.5, 1.5)
// to the DEPCNT line. Both must be ignored in favour of the large square's edge at x = 0.
TEST_F(FeatureHelpersTest, DepthAreaAtPointIgnoresNonDepthClassesLinesAndEdgesWithoutNodes) {
  CellBuilder b;
  b.Polygon(DEPARE, {Square(0, 0, 4)});
  b.Polygon(BOYLAT, {Square(1, 1, 1)});  // not a depth class
  b.Line(DEPCNT, {{3, 0}, {3, 4}});
  auto& area = b.Polygon(DEPARE, {Square(10, 0, 1)});
  area.rings[0][0].edge->startNode = nullptr;  // an unrepaired cell
  const S57::CCell& cell = b.Finish();
  const S57::CFeature* outer = cell.children[0].get();
  EXPECT_EQ(FindDepthAreaAtPoint(cell, {1.5, 1.5}), outer);
  EXPECT_EQ(FindDepthAreaAtPoint(cell, {3.5, 1.5}), outer);
  // Checks just that a missing node does not stop the search; the result is left open.
  EXPECT_NO_THROW(FindDepthAreaAtPoint(cell, {10.5, 0.5}));
}

// The shallow square (5) and the deep one (20) meet at x = 2, and a DRGARE of depth 3 stands
// apart. The point in the DRGARE finds no depth, because that class does not count here, and
// neither does the line lying exactly on the shared edge.
TEST_F(FeatureHelpersTest, LeastDepthOnlyFromDepareAndNotAlongDepthAreaEdges) {
  CellBuilder b;
  auto& shallow = b.Polygon(DEPARE, {Square(0, 0, 2)});
  shallow.attributes[DRVAL1] = 5.0f;
  auto& deep = b.Polygon(DEPARE, {Square(2, 0, 2)});
  deep.attributes[DRVAL1] = 20.0f;
  b.Polygon(DRGARE, {Square(10, 0, 2)}).attributes[DRVAL1] = 3.0f;
  auto& inDredged = b.Point(BOYLAT, {11, 1});
  auto& inShallow = b.Point(BOYLAT, {1, 1});
  auto& along = b.Line(DEPCNT, {{2, 0}, {2, 2}});  // on the shared edge
  auto& across = b.Line(DEPCNT, {{1, 1}, {3, 1}});  // crosses both
  auto& inside = b.Polygon(LIGHTS, {Square(2.5, 0.5, 1)});
  const S57::CCell& cell = b.Finish();
  SymbolizationRegistry::Instance().SetCurrentCell(&cell);

  EXPECT_FALSE(FindLeastDepth(inDredged).found);
  LeastDepth d = FindLeastDepth(inShallow);
  EXPECT_TRUE(d.found);
  EXPECT_EQ(d.depth, 5.0f);
  EXPECT_FALSE(FindLeastDepth(along).found);
  d = FindLeastDepth(across);
  EXPECT_TRUE(d.found);
  // The line passes through both squares, and the smaller of 5 and 20 is taken.
  EXPECT_EQ(d.depth, 5.0f);
  d = FindLeastDepth(inside);
  EXPECT_TRUE(d.found);
  EXPECT_EQ(d.depth, 20.0f);

  // The crossing line is not limited to its least depth here: touching the deep square is enough,
  // although it also meets the shallow one.
  EXPECT_TRUE(TouchesDeepDepthArea(across));
  EXPECT_TRUE(TouchesDeepDepthArea(inside));
  EXPECT_FALSE(TouchesDeepDepthArea(inShallow));
  // Both depths, 5 and 20, are now below the safety contour, so neither square is deep any more.
  settings.m_dSafetyContour = 30.0f;
  EXPECT_FALSE(TouchesDeepDepthArea(inside));
  EXPECT_FALSE(TouchesDeepOrDryArea(across));
}

// The two cells cover the same place with different depths. The further cell's 12 is returned
// although the current cell holds a shallower 3, so the order of cells decides and not the lowest
// value. With the coverage outline off, the current cell answers.
TEST_F(FeatureHelpersTest, CoverageOutlineSearchesFurtherCellsFirst) {
  CellBuilder further;
  further.Polygon(DEPARE, {Square(0, 0, 2)}).attributes[DRVAL1] = 12.0f;
  CellBuilder current;
  current.Polygon(DEPARE, {Square(0, 0, 2)}).attributes[DRVAL1] = 3.0f;
  auto& point = current.Point(BOYLAT, {1, 1});
  further.Finish();
  current.Finish();
  auto& registry = SymbolizationRegistry::Instance();
  registry.SetCurrentCell(&current.cell);
  // The further cell has to be listed in the registry to take part in the search; the current one
  // is set separately.
  registry.cells = {&further.cell};
  EXPECT_EQ(FindLeastDepth(point).depth, 12.0f) << "a hit in a further cell skips the current cell";
  settings.m_bShowCoverageOutline = false;
  EXPECT_EQ(FindLeastDepth(point).depth, 3.0f);
}

// Separates three tests that are easily confused. Land passes as a depth area and as deep or dry,
// but not as deep. A NaN depth passes neither depth test. A DEPARE drawn as a line fails in spite
// of its depth of 50, because area geometry is required.
TEST_F(FeatureHelpersTest, DeepOrDryAreas) {
  CellBuilder b;
  auto& land = b.Polygon(LNDARE, {Square(0, 0, 1)});
  auto& at = b.Polygon(DEPARE, {Square(2, 0, 1)});
  at.attributes[DRVAL1] = 9.9995f;  // within the 0.001 allowance
  auto& nan = b.Polygon(DEPARE, {Square(4, 0, 1)});
  nan.attributes[DRVAL1] = std::numeric_limits<float>::quiet_NaN();
  auto& line = b.Line(DEPARE, {{0, 5}, {1, 5}});
  line.attributes[DRVAL1] = 50.0f;
  b.Finish();
  EXPECT_TRUE(IsDeepOrDryArea(land));
  EXPECT_FALSE(IsDeepDepthArea(land));
  EXPECT_TRUE(IsDeepOrDryArea(at));
  EXPECT_TRUE(IsDeepDepthArea(at));
  EXPECT_FALSE(IsDeepOrDryArea(nan));
  EXPECT_FALSE(IsDeepDepthArea(line));
  EXPECT_TRUE(IsDepthArea(&land));
  EXPECT_FALSE(IsDepthArea(&line));
}

TEST_F(FeatureHelpersTest, CollectionsOverNodesEdgesAndClasses) {
  CellBuilder b;
  auto& buoy = b.Point(BOYLAT, {1, 1});
  auto& light = b.Point(LIGHTS, {1, 1});
  b.Point(LIGHTS, {2, 2});
  auto& a = b.Polygon(DEPARE, {Square(0, 0, 1)});
  auto& c = b.Polygon(DEPARE, {Square(1, 0, 1)});
  auto& d = b.Polygon(DRGARE, {Square(0, 1, 1)});
  const S57::CCell& cell = b.Finish();

  FeatureList here;
  CollectCoLocatedPoints(cell, buoy, here);
  // The feature itself is part of the result, so callers that look for others must skip it. The
  // light at (2, 2) is left out.
  EXPECT_EQ(here, (FeatureList{&buoy, &light}));
  EXPECT_EQ(CountFeaturesOfClass(here, LIGHTS), 1);
  EXPECT_EQ(*FindFirstFeatureOfClasses(here.begin(), here.end(), {LIGHTS, 99}), &light);

  FeatureList neighbours;
  CollectEdgeNeighbours(a, DEPARE, neighbours);
  // The area itself is not listed, although it uses the shared edges too. The DRGARE touching its
  // upper side is left out by the class filter.
  EXPECT_EQ(neighbours, (FeatureList{&c}));
  neighbours.clear();
  CollectEdgeNeighbours(a, DRGARE, neighbours);
  EXPECT_EQ(neighbours, (FeatureList{&d}));

  FeatureList depareas;
  S57::CollectFeaturesOfClass(cell, DEPARE, depareas);
  EXPECT_EQ(depareas, (FeatureList{&a, &c}));
  std::set<const S57::EdgeRecord*> edges;
  EXPECT_EQ(S57::ExtractEdges(a, edges).size(), 4u);
  // The set is added to and not cleared: 4 edges from the first square and 4 from the second, less
  // the shared one, make 7.
  EXPECT_EQ(S57::ExtractEdges(c, edges).size(), 7u);
  const S57::EdgeExtent e = EdgeExtents(EdgeList(edges.begin(), edges.end()));
  EXPECT_EQ(e.xMin, 0);
  EXPECT_EQ(e.xMax, 2);
  EXPECT_EQ(e.yMax, 1);
}

// Slots are kept in name order, so adding RESARE02 moves WRECKS02 from index 0 to 1. An index
// fetched before a registration must not be used after it.
TEST_F(FeatureHelpersTest, ProcedureSlotInsertsAnEmptyEntryInNameOrder) {
  auto& registry = SymbolizationRegistry::Instance();
  SymbolizationProcedure& slot = registry.ProcedureSlot("WRECKS02");
  EXPECT_EQ(slot, nullptr);
  registry.ProcedureSlot("RESARE02") = [](const S57::CFeature&, CPresentation&) {};
  EXPECT_EQ(registry.IndexOf("RESARE02"), 0);
  EXPECT_EQ(registry.IndexOf("WRECKS02"), 1);
}

// The outer ring runs from 0 to 4 and the hole from 1 to 3. A point within the hole is outside the
// area, but points on either boundary, such as (1, 2) and (0, 2), count as inside. With no rings
// at all nothing is inside.
TEST_F(FeatureHelpersTest, PointInAreaRingsCountsHoleBoundariesInside) {
  const std::vector<std::vector<Cad::Point>> rings = {Square(0, 0, 4), Square(1, 1, 2)};
  EXPECT_TRUE(PointInAreaRings({0.5, 0.5}, rings, false, false));
  EXPECT_FALSE(PointInAreaRings({2, 2}, rings, false, false));
  EXPECT_TRUE(PointInAreaRings({1, 2}, rings, false, false));
  EXPECT_TRUE(PointInAreaRings({0, 2}, rings, false, false));
  EXPECT_FALSE(PointInAreaRings({5, 2}, rings, false, false));
  EXPECT_FALSE(PointInAreaRings({1, 1}, {}, false, false));
}

}  // namespace
}  // namespace Vyk
