/*
 * Builds small cells by hand, runs the whole repair on them once, and compares the resulting
 * nodes, rings, chains and features, and the exact list of posted notices, with expected values.
 * The fixtures for lines and areas extend a common one that holds the cell builder and the notice
 * recorder, and their SetUp lays out the nodes and edges that the tests then arrange into
 * features. Node number 0 stands for a missing node, and a negative edge number for a reference
 * walked backwards. Features are read after the repair through references taken before it, which
 * works because the cell owns them by pointer.
 */
#include "FeatureRepair.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TopologyBuilder.h"

namespace Vyk {
namespace {

using Test::Ids;
using Test::NotificationRecorder;
using Test::TopologyBuilder;
using testing::ElementsAre;
using V = std::vector<int>;

// GoogleTest makes a fresh fixture for each test, so records and notices never carry over from one
// test or parameter to the next.
struct RepairFixture : testing::Test {
  TopologyBuilder topology;
  NotificationRecorder notes;
};

TEST_F(RepairFixture, MissingStartNodeTakesANearNodeOrANewOne) {
  topology.Node(12, 1.0, 1.0);
  topology.Node(40, 5.0, 5.0);
  // First interior point 3e-4 from node 12: squared distance 9e-8, within 1e-7.
  topology.Edge(7, 0, 40, {{1.0003, 1.0}, {3.0, 3.0}});
  // No node near (2, 2): node 41 is made there.
  topology.Edge(8, 40, 0, {{4.0, 4.0}, {2.0, 2.0}});
  FixCellGeometry(topology.cell);

  // Edge 7 now points at the existing node 12 itself, so the comparison is by address and not by
  // position.
  EXPECT_EQ(topology.cell.edges.at(7).startNode, &topology.cell.connectedNodes.at(12));
  // The new identifier is one above the highest connected node: 40 + 1 = 41.
  ASSERT_TRUE(topology.cell.connectedNodes.count(41));
  const auto& made = topology.cell.connectedNodes.at(41);
  EXPECT_EQ(topology.cell.edges.at(8).endNode, &made);
  EXPECT_EQ(made.x, 2.0);
  EXPECT_EQ(made.y, 2.0);
  EXPECT_EQ(made.kind, S57::NodeConnected);
  EXPECT_EQ(made.recordVersion, 1);
  EXPECT_TRUE(made.attributes.empty());
  // A notice is due whether the gap was closed with an existing node or with a new one; its
  // argument is the edge.
  EXPECT_THAT(notes.posted, ElementsAre("TABRIN_EDGE_NO_STARTNODE 7", "TABRIN_EDGE_NO_ENDNODE 8"));
  EXPECT_TRUE(topology.cell.geometryRepaired);
}

TEST_F(RepairFixture, FarNodeIsNotTaken) {
  topology.Node(12, 1.0, 1.0);
  // Squared distance 1.21e-7: just outside.
  topology.Edge(7, 0, 12, {{1.00035, 1.0}, {3.0, 3.0}});
  FixCellGeometry(topology.cell);
  // With node 12 out of reach a node is made, numbered 12 + 1 = 13, even though it lies almost on
  // top of node 12.
  EXPECT_EQ(topology.cell.edges.at(7).startNode, &topology.cell.connectedNodes.at(13));
}

// A missing node can only be placed from an interior point, so edge 2, which has none, cannot be
// mended. Edge 3 has both nodes but no extent. Both must vanish from the cell and from the
// references of the line and the area.
TEST_F(RepairFixture, UnmendableEdgeLeavesEveryFeature) {
  topology.Node(1, 0, 0);
  topology.Node(2, 1, 0);
  topology.Edge(1, 1, 2);
  topology.Edge(2, 2, 0);  // no interior points, no end node
  topology.Edge(3, 1, 1);  // degenerate: start is end, no points
  auto& line = topology.Line(10, {{1}, {2}});
  auto& area = topology.Area(11, {{{2}}, {{3}, {1}}});
  FixCellGeometry(topology.cell);
  EXPECT_FALSE(topology.cell.edges.count(2));
  EXPECT_FALSE(topology.cell.edges.count(3));
  EXPECT_EQ(Ids(line.edges), V{1});
  // The ring of edge 2 went; the second ring kept edge 1, which cannot close: the area is emptied.
  EXPECT_TRUE(area.rings.empty());
  // Edge notices come first because the spatial records are mended before the features are
  // visited. The line posts nothing: the edge it has left is already a chain.
  EXPECT_THAT(notes.posted, ElementsAre("TABRIN_EDGE_WAS_REMOVED 2", "TABRIN_EDGE_WAS_REMOVED 3",
                                        "TABRIN_AREA_FEATURE_INCORRECT_GEOMETRY 11"));
}

// A path 1 -> 2 -> 3 -> 4, an edge 3 -> 1 and a separate edge 5 -> 6.
struct LineFixture : RepairFixture {
  // Node n lies at (n, 0), so edges 1, 2 and 3 form a path from x = 1 to x = 4, while edge 9
  // shares no node with it.
  void SetUp() override {
    for (uint32_t n = 1; n <= 6; ++n) topology.Node(n, n, 0);
    topology.Edge(1, 1, 2);
    topology.Edge(2, 2, 3);
    topology.Edge(3, 3, 4);
    topology.Edge(9, 5, 6);
    topology.Edge(4, 3, 1);  // closes 1 -> 2 -> 3 into a ring
  }
};

// One order of references before and after the repair; reported tells whether the repair must post
// a notice, which it does only when the order changes.
struct LineCase {
  const char* name;
  std::vector<int> in;
  std::vector<int> out;
  bool reported;
};

class LineOrder : public LineFixture, public testing::WithParamInterface<LineCase> {};

TEST_P(LineOrder, ChainsTheEdges) {
  auto line = std::make_unique<S57::CLine>();
  line->recordId = 5;
  for (int id : GetParam().in) line->edges.push_back(topology.Reference({id}));
  // The reference is taken before the pointer is moved into the cell; afterwards line is null, but
  // the object stays where it was.
  auto& placed = *line;
  topology.cell.children.push_back(std::move(line));
  FixCellGeometry(topology.cell);
  EXPECT_EQ(Ids(placed.edges), GetParam().out);
  EXPECT_TRUE(placed.assembled);
  EXPECT_EQ(!notes.posted.empty(), GetParam().reported);
}

// MiddleFirst shows growth at both ends: 2 (2 to 3) is followed by 3 (3 to 4), and 1 (1 to 2) has
// to go in front. The two closed cases are valid chains as given, for example 4 (3 to 1), 1 (1 to
// 2), 2 (2 to 3), so their starting edge must be kept.
INSTANTIATE_TEST_SUITE_P(Lines, LineOrder,
                         testing::Values(LineCase{"InOrder", {1, 2, 3}, {1, 2, 3}, false},
                                         LineCase{"TwoSwapped", {2, 1}, {1, 2}, true},
                                         LineCase{"SuccessorFurtherOn", {1, 3, 2}, {1, 2, 3}, true},
                                         LineCase{"AllBackwards", {3, 2, 1}, {1, 2, 3}, true},
                                         LineCase{"MiddleFirst", {2, 3, 1}, {1, 2, 3}, true},
                                         LineCase{"ClosedRingFromTheMiddle", {4, 1, 2}, {4, 1, 2}, false},
                                         LineCase{"ClosedRingShuffled", {2, 4, 1}, {2, 4, 1}, false},
                                         LineCase{"ReversedReferences", {-3, -2, -1}, {-3, -2, -1}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineFixture, DisconnectedLineIsSplitIntoANewFeature) {
  auto& line = topology.Line(5, {{1}, {9}});
  line.attributes[116] = std::string("name");
  // The area without rings raises the highest feature identifier to 8 and posts no notice of its
  // own.
  topology.Area(8, {});
  FixCellGeometry(topology.cell);
  ASSERT_EQ(topology.cell.children.size(), 3u);
  EXPECT_EQ(Ids(line.edges), V{1});
  const auto* added = dynamic_cast<const S57::CLine*>(topology.cell.children.back().get());
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->recordId, 9u);  // one above the highest identifier, 8
  EXPECT_EQ(Ids(added->edges), V{9});
  EXPECT_EQ(added->attributes, line.attributes);
  EXPECT_TRUE(added->assembled);
  EXPECT_THAT(notes.posted, ElementsAre("TABRIN_LINE_FEATURE_FIXED_GEOMETRY 5", "TABRIN_FEATURE_INSERTED 9"));
  EXPECT_EQ(notes.kinds[1], NotificationReading);
}

// The first split leaves edge 9 and edge 10 together in one new feature, which is itself in two
// pieces and must be split again. The identifiers run on from 5, so the last feature gets 7.
TEST_F(LineFixture, ThreeDisconnectedPiecesMakeTwoNewFeaturesInTurn) {
  topology.Node(7, 10, 0);
  topology.Node(8, 11, 0);
  topology.Edge(10, 7, 8);
  topology.Line(5, {{1}, {9}, {10}});
  FixCellGeometry(topology.cell);
  ASSERT_EQ(topology.cell.children.size(), 3u);
  EXPECT_EQ(Ids(static_cast<const S57::CLine&>(*topology.cell.children[1]).edges), V{9});
  EXPECT_EQ(Ids(static_cast<const S57::CLine&>(*topology.cell.children[2]).edges), V{10});
  EXPECT_EQ(topology.cell.children[2]->recordId, 7u);
}

// Squares in chart coordinates (x east, y north). Outer: nodes 1 (0,0) 2 (0,10) 3 (10,10)
// 4 (10,0); edges 1: 1-2, 2: 2-3, 3: 3-4, 4: 4-1 run clockwise. Hole: nodes 5 (4,4) 6 (4,6)
// 7 (6,6); edges 5: 5-6, 6: 6-7, 7: 7-5 run clockwise.
struct AreaFixture : RepairFixture {
  // The hole's edges are clockwise on purpose, the wrong way for a hole: a correct one is written
  // -7, -6, -5. Edge 8 starts and ends at node 8 but has interior points, so it is a full ring and
  // not a degenerate edge.
  void SetUp() override {
    topology.Node(1, 0, 0);
    topology.Node(2, 0, 10);
    topology.Node(3, 10, 10);
    topology.Node(4, 10, 0);
    topology.Edge(1, 1, 2);
    topology.Edge(2, 2, 3);
    topology.Edge(3, 3, 4);
    topology.Edge(4, 4, 1);
    topology.Node(5, 4, 4);
    topology.Node(6, 4, 6);
    topology.Node(7, 6, 6);
    topology.Edge(5, 5, 6);
    topology.Edge(6, 6, 7);
    topology.Edge(7, 7, 5);
    topology.Node(8, 20, 20);
    topology.Edge(8, 8, 8, {{21, 20}, {21, 21}});  // a closed edge running anticlockwise
  }
  static constexpr int32_t I = S57::UsageInterior;
};

TEST_F(AreaFixture, AnticlockwiseExteriorIsReversedAndReported) {
  auto& area = topology.Area(20, {{{-1}, {-4}, {-3}, {-2}}});
  FixCellGeometry(topology.cell);
  ASSERT_EQ(area.rings.size(), 1u);
  // Turning a ring reverses both the order and the sign of its references: -1, -4, -3, -2 read
  // from the back gives 2, 3, 4, 1.
  EXPECT_EQ(Ids(area.rings[0]), (V{2, 3, 4, 1}));
  EXPECT_THAT(notes.posted, ElementsAre("TABRIN_AREA_FEATURE_FIXED_GEOMETRY 20"));
}

TEST_F(AreaFixture, SingleClosedEdgeIsFlippedWithoutReport) {
  auto& area = topology.Area(20, {{{8}}});
  FixCellGeometry(topology.cell);
  EXPECT_EQ(Ids(area.rings[0]), V{-8});
  EXPECT_TRUE(notes.posted.empty());
}

TEST_F(AreaFixture, OpenExteriorEmptiesTheArea) {
  // The chain runs from node 1 to node 4 and edge 4 is missing. The area keeps its place in the
  // cell, with no rings and the assembled flag set.
  auto& area = topology.Area(20, {{{1}, {2}, {3}}});
  FixCellGeometry(topology.cell);
  EXPECT_TRUE(area.rings.empty());
  EXPECT_TRUE(area.assembled);
  EXPECT_THAT(notes.posted, ElementsAre("TABRIN_AREA_FEATURE_INCORRECT_GEOMETRY 20"));
}

TEST_F(AreaFixture, CorrectAreaWithHoleIsLeftAlone) {
  auto& area = topology.Area(20, {{{1}, {2}, {3}, {4}}, {{-7, I}, {-6, I}, {-5, I}}});
  FixCellGeometry(topology.cell);
  EXPECT_EQ(Ids(area.rings[0]), (V{1, 2, 3, 4}));
  EXPECT_EQ(Ids(area.rings[1]), (V{-7, -6, -5}));
  EXPECT_TRUE(notes.posted.empty());
}

// The usage mark, not the position, tells which ring an edge belongs to. The interior references
// 6, 5, 7 chain to 6, 7, 5, which is clockwise, so the ring is turned to -5, -7, -6.
TEST_F(AreaFixture, MisplacedAndClockwiseHoleIsMovedAndTurned) {
  // The hole's edges sit in the exterior ring, clockwise and out of order.
  auto& area = topology.Area(20, {{{1}, {6, I}, {2}, {3}, {5, I}, {4}, {7, I}}});
  FixCellGeometry(topology.cell);
  ASSERT_EQ(area.rings.size(), 2u);
  EXPECT_EQ(Ids(area.rings[0]), (V{1, 2, 3, 4}));
  EXPECT_EQ(Ids(area.rings[1]), (V{-5, -7, -6}));
  EXPECT_THAT(notes.posted, ElementsAre("TABRIN_AREA_FEATURE_FIXED_GEOMETRY 20"));
}

// Four edge ends meet at node 5, those of edges 5, 7, 11 and 13, so the single interior ring has
// to become two. The test fixes the total of six edges but not which hole comes first.
TEST_F(AreaFixture, HolesSharingANodeAreCutApart) {
  // Second hole 5 (4,4) - 9 (2,4) - 10 (2,2) - 5, touching the first at node 5.
  topology.Node(9, 2, 4);
  topology.Node(10, 2, 2);
  topology.Edge(11, 5, 9);
  topology.Edge(12, 9, 10);
  topology.Edge(13, 10, 5);
  auto& area = topology.Area(20, {{{1}, {2}, {3}, {4}}, {{5, I}, {6, I}, {7, I}, {11, I}, {12, I}, {13, I}}});
  FixCellGeometry(topology.cell);
  ASSERT_EQ(area.rings.size(), 3u);
  EXPECT_FALSE(HasNodeOfDegreeAboveTwo(area.rings[1]));
  EXPECT_FALSE(HasNodeOfDegreeAboveTwo(area.rings[2]));
  EXPECT_EQ(area.rings[1].size() + area.rings[2].size(), 6u);
}

TEST_F(AreaFixture, PointWithoutNodeIsRemoved) {
  topology.Point(30, &topology.cell.connectedNodes.at(1));
  topology.Point(31, nullptr);
  FixCellGeometry(topology.cell);
  ASSERT_EQ(topology.cell.children.size(), 1u);
  EXPECT_EQ(topology.cell.children[0]->recordId, 30u);
  EXPECT_THAT(notes.posted, ElementsAre("TABRIN_POINT_FEATURE_NO_GEOMETRY 31"));
}

// The flag alone stops the repair: the anticlockwise exterior and the point without a node would
// both be changed otherwise.
TEST_F(AreaFixture, RepairedCellIsNotTouchedAgain) {
  auto& area = topology.Area(20, {{{-1}, {-4}, {-3}, {-2}}});
  topology.Point(31, nullptr);
  topology.cell.geometryRepaired = true;
  FixCellGeometry(topology.cell);
  EXPECT_EQ(Ids(area.rings[0]), (V{-1, -4, -3, -2}));
  EXPECT_EQ(topology.cell.children.size(), 2u);
  EXPECT_TRUE(notes.posted.empty());
}

// Edge 5 belongs to no feature; it stays in the cell with an empty user list.
TEST_F(AreaFixture, EdgeUsersAreCrossReferencedAfterTheRepair) {
  topology.Area(20, {{{1}, {2}, {3}, {4}}});
  FixCellGeometry(topology.cell);
  EXPECT_EQ(topology.cell.edges.at(1).users.size(), 1u);
  EXPECT_TRUE(topology.cell.edges.at(5).users.empty());
}

// Node 1 touches edges 1 and 2, which makes two; edge 3 would push it past the limit if it
// counted. Adding edge 4, from node 3 to node 1, makes three real edges there.
TEST(NodeDegree, DegenerateEdgesDoNotCount) {
  TopologyBuilder topology;
  topology.Node(1, 0, 0);
  topology.Node(2, 1, 0);
  topology.Node(3, 2, 0);
  topology.Edge(1, 1, 2);
  topology.Edge(2, 1, 3);
  topology.Edge(3, 1, 1);
  topology.Edge(4, 3, 1);
  S57::EdgeReferences three = {topology.Reference({1}), topology.Reference({2}), topology.Reference({3})};
  EXPECT_FALSE(HasNodeOfDegreeAboveTwo(three));
  three.push_back(topology.Reference({4}));
  EXPECT_TRUE(HasNodeOfDegreeAboveTwo(three));
}

}  // namespace
}  // namespace Vyk
